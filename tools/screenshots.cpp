// SPDX-License-Identifier: GPL-3.0-or-later
// Takes a screenshot of the whole screen with the main window as it opens, or after a full
// round: the name typed and eighteen right answers, the lamp lit. Run on a desktop with a
// window manager, in a folder holding the seven sounds (tools/make-screenshots.sh does both).
//   screenshots start|round SHOT.png

#include "app/DesktopPlatform.h"
#include "app/Operations.h"
#include "app/Services.h"
#include "platform/DesktopServices.h"
#include "ui/Forms.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTextStream>

#include <cstdio>

namespace {

// Runs the event loop for ms, so the window manager and the painting catch up.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void playARound()
{
    SetText(Form1->Widget<TEdit>("mittnamn"), QStringLiteral("LISA"));
    auto *e1 = Form1->Widget<TEdit>("e1");
    auto *e2 = Form1->Widget<TEdit>("e2");
    auto *e3 = Form1->Widget<TEdit>("e3");
    for (int i = 0; i < 18; ++i) {
        Form1->knappnyttClick();
        SetText(e3, QString::number(GetText(e1).toInt() + GetText(e2).toInt()));
        Form1->knappkollaClick();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareDesktopPlatform();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 || (args[1] != "start" && args[1] != "round")) {
        std::fputs("usage: screenshots start|round SHOT.png\n", stderr);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Vovedad +"));
    CreateForms(DesktopServices());
    Show(Form1);
    // Framed and in its corner; the window manager takes a moment.
    settle(1500);
    if (args[1] == "round") {
        playARound();
        settle(300); // well before the hand-over, three seconds after the last answer
    }
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(args[2]);
    DestroyForms();
    return saved ? 0 : 1;
}
