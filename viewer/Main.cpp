// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Pictures.h"
#include "viewer/Command.h"
#include "viewer/Source.h"
#include "viewer/ToolkitTexts.h"
#include "viewer/ViewerWindow.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStringList>

#include <cstdio>

// Turns the command line into one action and its exit code. Help and version print to stdout and
// return 0, a usage error goes to stderr with 2, and CSV export returns what RunCsv() gives. Only
// the window action leaves the switch and starts the Qt application.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QFile::decodeName(argv[i]);
    const TCommand command = ParseCommand(arguments);
    switch (command.action) {
    case TCommand::Action::Help:
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return 0;
    case TCommand::Action::Version:
        std::puts("vovedad-resultat " VOVEDAD_VERSION);
        return 0;
    case TCommand::Action::Wrong:
        std::fprintf(stderr, "vovedad-resultat: %s\n\n%s",
            command.problem.toLocal8Bit().constData(), UsageText().toLocal8Bit().constData());
        return 2;
    case TCommand::Action::Csv:
        // No window and no display: for scripts and for machines without a desktop.
        return RunCsv(command, stderr);
    case TCommand::Action::Window:
        break;
    }

    // Created this late because QApplication needs a display, which the actions above do without.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vovedad + resultat"));
    QApplication::setApplicationVersion(QStringLiteral(VOVEDAD_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(VIEWER_APP_ID));
    QApplication::setWindowIcon(QIcon(Pictures::iconPath()));
    // Loaded before the window exists, so that texts looked up while it is built are already
    // Swedish.
    LoadViewerToolkitTexts(app);
    TViewerWindow window;
    window.Open(command.file.isEmpty() ? DefaultResultsPath() : command.file);
    window.show();
    return QApplication::exec();
}
