// SPDX-License-Identifier: GPL-3.0-or-later
// The windows on a 2560 x 1600 X11 desktop under each scale setting a desktop or a user may
// give: Qt's own (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS), which the game sets aside, and the
// desktop's density (Xft.dpi), which it follows. Run through tests/on-desktop.sh.

#include "app/DesktopPlatform.h"
#include "app/Operations.h"
#include "app/Screen.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

namespace {

// The design's client areas: on a screen the width rules do not list, such as 2560 x 1600, the
// main window keeps them at 96 dpi, and the information window is never fitted.
const QSize MainClient(792, 554);
const QSize InfoClient(427, 282);

// The desktop's density as the X server holds it (Xft.dpi), 96 where none is set.
int desktopDpi()
{
    QProcess xprop;
    xprop.start("xprop", { "-root", "RESOURCE_MANAGER" });
    xprop.waitForFinished(5000);
    const QRegularExpressionMatch dpi
        = QRegularExpression(QStringLiteral(R"(Xft\.dpi:(?:\s|\\t)*(\d+))"))
              .match(QString::fromLocal8Bit(xprop.readAll()));
    return dpi.hasMatch() ? dpi.captured(1).toInt() : 96;
}

// A widget's size in the screen's own pixels, whatever Qt makes of them.
QSizeF onScreen(const QWidget *widget)
{
    return QSizeF(widget->size()) * widget->window()->windowHandle()->devicePixelRatio();
}

QString text(QSizeF size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

class TstDesktopScale : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> m_fixture;

private slots:
    void init()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_fixture = std::make_unique<UiFixture>();
        m_fixture->writeResults(QByteArray());
        TServices services = m_fixture->services();
        services.screen = DesktopScreen();
        CreateForms(services);
        Show(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup() { m_fixture.reset(); }

    void windowsKeepTheirProportionsAndCorner()
    {
        Show(Form3);
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        QTRY_VERIFY(Form1->frameGeometry().size() != Form1->size());
        QTRY_COMPARE(Form1->frameGeometry().topLeft(), QPoint(0, 0));

        const QSizeF main = onScreen(Form1->Client());
        const QSizeF info = onScreen(Form3->Client());
        qInfo("Xft.dpi %d: main %s, information %s", desktopDpi(), qPrintable(text(main)),
            qPrintable(text(info)));
        // The information window beside the main one as at scale 1, within 3 %.
        const qreal across
            = (info.width() / main.width()) / (qreal(InfoClient.width()) / MainClient.width());
        const qreal down
            = (info.height() / main.height()) / (qreal(InfoClient.height()) / MainClient.height());
        QVERIFY2(std::abs(across - 1) <= 0.03, qPrintable(QString::number(across)));
        QVERIFY2(std::abs(down - 1) <= 0.03, qPrintable(QString::number(down)));
        // Both as large as the desktop's density makes them: the design size at 96 dpi, twice
        // that at 192.
        const qreal grown = desktopDpi() / 96.0;
        QVERIFY2(std::abs(main.width() / (MainClient.width() * grown) - 1) <= 0.03,
            qPrintable(text(main)));
        QVERIFY2(std::abs(info.width() / (InfoClient.width() * grown) - 1) <= 0.03,
            qPrintable(text(info)));
    }
};

int main(int argc, char *argv[])
{
    PrepareDesktopPlatform();
    QApplication app(argc, argv);
    TstDesktopScale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopscale.moc"
