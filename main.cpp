// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopPlatform.h"
#include "app/Endings.h"
#include "app/Operations.h"
#include "app/Reporter.h"
#include "app/Services.h"
#include "app/SwedishToolkit.h"
#include "assets/Pictures.h"
#include "platform/DesktopServices.h"
#include "results/Parked.h"
#include "ui/Forms.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char *argv[])
{
    PrepareDesktopPlatform();
    // The game answers the session manager itself, as the toolkit's client cannot tell a
    // checkpoint from a logout.
    const QByteArray sessionManager = qgetenv("SESSION_MANAGER");
    qunsetenv("SESSION_MANAGER");
    // Reading the desktop's font configuration is a good part of the way to the first frame,
    // and nothing needs it before the first window measures its texts: it is read beside the
    // toolkit's own start-up, once the environment it reads is settled.
    std::jthread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vovedad +"));
    // The desktop puts the windows with the menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(VOVEDAD_APP_ID));
    if (!LoadSwedishToolkitTexts(app))
        std::fputs("Qt's Swedish texts (qt_sv.qm, package qt6-translations-l10n) are missing: "
                   "menus and buttons of the toolkit stay in English.\n",
            stderr);
    QApplication::setWindowIcon(QIcon(Pictures::iconPath()));
    // The launcher's own errors (no game folder), shown on the display when no terminal shows
    // its words.
    if (argc == 3 && std::strcmp(argv[1], "--report-error") == 0) {
        TMessageBoxReporter().ErrorBox(QString::fromLocal8Bit(argv[2]));
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);

    const TServices services = DesktopServices();
    // The windows' creation reads the results file; the memory for a long one is made ready
    // meanwhile.
    services.results.PrepareLoad();
    const TParkedRecords parked(TParkedRecords::DefaultDir());
    for (const QString &stranded : parked.Stranded())
        std::fprintf(stderr,
            "Vovedad +: a record parked in %s waits for its game folder, which is gone: %s\n",
            qPrintable(parked.Dir()), qPrintable(QFileInfo(stranded).path()));
    fontConfiguration.join();
    try {
        CreateForms(services);
    } catch (const std::exception &error) {
        services.reporter->StartupReport(StartupReportText(error,
            QFileInfo(QString::fromLocal8Bit(argv[0])).fileName(), __builtin_return_address(0)));
        DestroyForms();
        return 1;
    }
    Show(Form1);
    int code = 0;
    {
        // Signals, a logout and the loss of the display end the game as "Avsluta" does.
        const TEndings endings([](TEnding how) { return Form1->EndGame(how); },
            [] { return Form1->Asking(); }, sessionManager);
        code = QApplication::exec();
    }
    // The record is written and the loop has ended: the window goes at once, before the sound
    // players wait for the output to close.
    Form1->hide();
    DestroyForms();
    return code;
}
