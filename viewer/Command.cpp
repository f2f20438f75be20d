// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Command.h"

#include "viewer/Csv.h"
#include "viewer/Records.h"
#include "viewer/Source.h"
#include "viewer/Texts.h"

namespace {

void Say(std::FILE *err, const QString &text)
{
    std::fprintf(err, "vovedad-resultat: %s\n", text.toLocal8Bit().constData());
}

} // namespace

// Reads from left to right, and help, version or an error ends it at once, so what comes first
// decides: --help before an unknown option still gives help.
TCommand ParseCommand(const QStringList &arguments)
{
    TCommand command;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            command.action = TCommand::Action::Help;
            return command;
        }
        if (a == QLatin1String("--version")) {
            command.action = TCommand::Action::Version;
            return command;
        }
        if (a == QLatin1String("--csv")) {
            if (i + 1 >= arguments.size()) {
                command.action = TCommand::Action::Wrong;
                command.problem = QStringLiteral("--csv behöver en fil att skriva till");
                return command;
            }
            command.action = TCommand::Action::Csv;
            // The ++i steps over the file name so that the loop does not read it again. Whatever
            // follows --csv is taken, even a text that begins with a dash.
            command.out = arguments[++i];
        } else if (a == QLatin1String("--")) {
            // What follows -- is taken as file names, even with a leading dash.
            files += arguments.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // A lone dash does not come here; it counts as a file name.
            command.action = TCommand::Action::Wrong;
            command.problem = QStringLiteral("okänt val %1").arg(a);
            return command;
        } else {
            files += a;
        }
    }
    // Checked after the loop, so it also overrides a --csv found on the way.
    if (files.size() > 1) {
        command.action = TCommand::Action::Wrong;
        command.problem = QStringLiteral("bara en resultatfil åt gången");
        return command;
    }
    if (!files.isEmpty())
        command.file = files.first();
    return command;
}

QString UsageText()
{
    return QStringLiteral("Användning: vovedad-resultat [FIL]\n"
                          "       vovedad-resultat --csv UT [FIL]\n"
                          "\n"
                          "Visar resultaten från Vovedad + (FIL, annars %1).\n"
                          "--csv UT skriver alla spel som CSV till UT utan att öppna något "
                          "fönster.\n")
        .arg(DefaultResultsPath());
}

// A TViewError from reading, parsing or saving ends here as its message and exit code 1; other
// exceptions pass through. Skipped lines are told before the save and do not change the code,
// which stays 0 if the save succeeds.
int RunCsv(const TCommand &command, std::FILE *err)
{
    const QString source = command.file.isEmpty() ? DefaultResultsPath() : command.file;
    try {
        const TRecords records = TRecords::Read(ReadResultsFile(source));
        if (records.SkippedLines() > 0)
            Say(err,
                QStringLiteral("%1: %2").arg(source, SkippedLinesText(records.SkippedLines())));
        SaveCsv(records, command.out, source);
    } catch (const TViewError &error) {
        Say(err, error.Message());
        return 1;
    }
    return 0;
}
