// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Reporter.h"

#include <QApplication>
#include <QMessageBox>

#include <cxxabi.h>
#include <typeinfo>

namespace {

// Turns exceptions into text and shows it in modal boxes. Guard passes what it catches through
// ErrorBoxText to the reporter's ErrorBox, while StartupReportText adds the exception's type,
// found by kindOf. Open error boxes stay listed so that CloseBoxes can dismiss them while ErrorBox
// still waits in exec.
QString kindOf(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString kind = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    // The demangler allocates with malloc; after a failure this is null, which free accepts.
    std::free(demangled);
    return kind;
}

} // namespace

void TMessageBoxReporter::ErrorBox(const QString &text)
{
    // A modal box: the other windows wait, but timers keep ticking behind it.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vovedad +"), text, QMessageBox::Ok);
    m_open.push_back(&box);
    box.exec();
    m_open.removeAll(&box);
}

void TMessageBoxReporter::CloseBoxes()
{
    // reject only makes each exec return; ErrorBox unlists its box afterwards, so the list does
    // not change during this loop.
    for (const QPointer<QMessageBox> &box : m_open)
        if (box)
            box->reject();
}

void TMessageBoxReporter::StartupReport(const QString &text)
{
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Application Error"), text, QMessageBox::Ok);
    box.exec();
}

QString ErrorBoxText(const std::exception &error)
{
    return QString::fromUtf8(error.what()) + QLatin1Char('.');
}

QString StartupReportText(const std::exception &error, const QString &module, const void *address)
{
    QString message = QString::fromUtf8(error.what());
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    // Pads to at least eight hex digits: 0x4a2f10 gives 004A2F10, and longer addresses stay whole.
    const QString where
        = QStringLiteral("%1").arg(quintptr(address), 8, 16, QLatin1Char('0')).toUpper();
    // One arg call fills all four places at once, so a "%1" inside the message is left alone.
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4")
        .arg(kindOf(error), module, where, message);
}

bool Guard(IReporter &reporter, const std::function<void()> &handler)
{
    // An exception not derived from std::exception passes through to the caller.
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        reporter.ErrorBox(ErrorBoxText(error));
        return false;
    }
}
