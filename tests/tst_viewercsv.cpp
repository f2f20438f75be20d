// SPDX-License-Identifier: GPL-3.0-or-later
// vovedad-resultat --csv as a script runs it, its output read back by Python's csv module.
#include "tests/GameResultsFile.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using Rows = QList<QStringList>;

namespace {

// How one run of the viewer ended. The -1 stands for no exit code at all, so a run that never
// finished can't pass for 0, 1 or 2, the codes the tests compare with.
struct TRun
{
    int code = -1;
    QString err;
};

// Runs the viewer with --csv put before the arguments and waits for it to end. Each environment
// setting is a "NAME=value" string laid over the inherited environment, so the child still finds
// what it needs to start.
TRun RunCsv(const QStringList &arguments, const QStringList &environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Split at the first '=' alone: "A=b=c" sets A to "b=c". A setting replaces an inherited
    // variable of the same name.
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VIEWER_BINARY), QStringList { "--csv" } + arguments);
    // Also false when the program could not be started. The default TRun then has code -1 and no
    // text, and a child still running is killed with the QProcess.
    if (!process.waitForFinished(30000))
        return {};
    // After a crash exitCode() means nothing, so the way the process ended is asked first.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardError()) };
}

/// The rows of a CSV file as Python's csv module reads it with ';' between fields, or with
/// `calc` as LibreOffice Calc's text import splits it by default: at tab, comma and semicolon
/// alike outside quotes (what a teacher's double click on the file gives).
Rows ParsedRows(const QString &path, bool calc = false)
{
    const QString python = QStandardPaths::findExecutable("python3");
    QProcess process;
    process.start(python,
        { "-c",
            "import csv, json, sys\n"
            "def calc(text):\n"
            "    rows, row, field, quoted, i = [], [], '', False, 0\n"
            "    while i < len(text):\n"
            "        c = text[i]\n"
            "        if quoted:\n"
            "            if c == '\"' and text[i + 1:i + 2] == '\"':\n"
            "                field, i = field + c, i + 1\n"
            "            elif c == '\"':\n"
            "                quoted = False\n"
            "            else:\n"
            "                field += c\n"
            "        elif c == '\"' and field == '':\n"
            "            quoted = True\n"
            "        elif c in ';,\\t':\n"
            "            row, field = row + [field], ''\n"
            "        elif c == '\\n':\n"
            "            rows, row, field = rows + [row + [field]], [], ''\n"
            "        elif c != '\\r':\n"
            "            field += c\n"
            "        i += 1\n"
            "    return rows\n"
            "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
            "    if sys.argv[2] == 'calc':\n"
            "        print(json.dumps(calc(f.read())))\n"
            "    else:\n"
            "        print(json.dumps(list(csv.reader(f, delimiter=';', strict=True))))\n",
            path, calc ? "calc" : "csv" });
    // The outcome isn't checked here: if Python fails or prints nothing, the JSON is empty, no
    // rows come back and the caller's comparison with FixtureRows fails.
    process.waitForFinished(30000);
    Rows rows;
    const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput());
    for (const QJsonValue &row : json.array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields += field.toString();
        rows += fields;
    }
    return rows;
}

// A file that can't be opened gives no bytes, which never equals the non-empty Fixture, so a
// results file that vanished fails the comparison too.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content, without text mode, so CR LF and LF reach the disk as given. A failed
// check marks the test as failed but returns only from this helper; the caller runs on.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Four games, one name with the separator and quotes, one with a comma, one stray line, LF-only
// line ends at the end; Windows-1252 throughout.
const QByteArray Fixture(
    "2026-12-22\r\nResultat f\xF6r: LISA\r\nAntal R\xE4tt: 18   Antal Fel: 2\r\n"
    " \r\n"
    "12/22/26\r\nResultat f\xF6r: \xC5SA, \xD6\r\nAntal R\xE4tt: 3   Antal Fel: "
    "11\r\n \r\n"
    "--- klass 2B ---\r\n"
    "22.12.2026\r\nResultat f\xF6r: \"BOSSE\"; LI\r\nAntal R\xE4tt: 0   Antal "
    "Fel: 0\r\n \r\n"
    "2026-12-23\nResultat f\xF6r: \nAntal R\xE4tt: 7   Antal Fel: 1\n \n");

// What Fixture must turn into: the heads, then one row per game in file order. Dates keep the form
// they were written in, the empty name stays an empty field, and the "klass 2B" line gives no row.
const Rows FixtureRows {
    { "Datum", "Namn", "Rätt", "Fel" },
    { "2026-12-22", "LISA", "18", "2" },
    { "12/22/26", "ÅSA, Ö", "3", "11" },
    { "22.12.2026", "\"BOSSE\"; LI", "0", "0" },
    { "2026-12-23", "", "7", "1" },
};

} // namespace

class TstViewerCsv : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void theRecordsAreWrittenAsASpreadsheetReadsThem();
    void withoutAFileTheGameFoldersResultsAreWritten();
    void aFileThatCannotBeReadIsAnErrorAndWritesNothing_data();
    void aFileThatCannotBeReadIsAnErrorAndWritesNothing();
    void theResultsFileItselfIsNeverWritten();
    void anOutputThatCannotBeWrittenIsAnError();
    void aWrongCommandLineIsRefusedWithTheUsage_data();
    void aWrongCommandLineIsRefusedWithTheUsage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_results;
};

// Runs before every test and every data row, so each starts with a folder holding nothing but a
// fresh Res.zub. Assigning the new folder deletes the one before.
void TstViewerCsv::init()
{
    // A skip here skips the test about to run; without Python, ParsedRows would return no rows and
    // the failure would look like the viewer's.
    if (QStandardPaths::findExecutable("python3").isEmpty())
        QSKIP("python3 (deps/test.txt) is needed to read the CSV back");
    m_dir = std::make_unique<QTemporaryDir>();
    m_results = m_dir->filePath("Res.zub");
    Write(m_results, Fixture);
}

void TstViewerCsv::theRecordsAreWrittenAsASpreadsheetReadsThem()
{
    const QString out = m_dir->filePath("resultat.csv");
    const TRun run = RunCsv({ out, m_results });
    QCOMPARE(run.code, 0);
    // The stray line is told, and the export goes on.
    QVERIFY2(run.err.contains("1 rad kunde inte läsas"), qPrintable(run.err));
    // Both readings must agree. "ÅSA, Ö" splits in two in the calc reading unless it is quoted,
    // and "BOSSE" with its semicolon needs its inner quotes doubled for either reading.
    QCOMPARE(ParsedRows(out), FixtureRows);
    QCOMPARE(ParsedRows(out, true), FixtureRows);
    const QByteArray csv = Bytes(out);
    // The literal is split after the mark because D is a hexadecimal digit: joined, \xBF would
    // swallow the start of "Datum".
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                           "Datum;Namn;R\xC3\xA4tt;Fel\r\n"));
    // Five CR LF and five LF for the head and four games: each LF belongs to a CR LF, although the
    // last game in the source has LF alone.
    QCOMPARE(csv.count("\r\n"), FixtureRows.size());
    QCOMPARE(csv.count('\n'), FixtureRows.size());
    QCOMPARE(Bytes(m_results), Fixture);
}

void TstViewerCsv::withoutAFileTheGameFoldersResultsAreWritten()
{
    QVERIFY(QDir(m_dir->path()).mkpath("data/vovedad"));
    // Where the game started in that game folder writes, also when the build names a place.
    const TGameResultsFile results(m_dir->filePath("data/vovedad"));
    Write(results.path(), Fixture);
    const QString out = m_dir->filePath("resultat.csv");
    // Only the output is named, so the viewer must find the results itself, under vovedad in the
    // data folder that XDG_DATA_HOME gives.
    const TRun run = RunCsv({ out }, { "XDG_DATA_HOME=" + m_dir->filePath("data") });
    QCOMPARE(run.code, 0);
    QCOMPARE(ParsedRows(out), FixtureRows);
}

void TstViewerCsv::aFileThatCannotBeReadIsAnErrorAndWritesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << "saknas.zub"
                             << "finns inte";
    QTest::newRow("a folder") << "mapp"
                              << "ingen vanlig fil";
    QTest::newRow("a FIFO") << "fifo"
                            << "ingen vanlig fil";
}

void TstViewerCsv::aFileThatCannotBeReadIsAnErrorAndWritesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, why);
    QVERIFY(QDir(m_dir->path()).mkdir("mapp"));
    // Opening a FIFO to read blocks until something writes to it. A viewer that tried would hang
    // until RunCsv gives up, and the code would be -1, not 1.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath("fifo")).constData(), 0600), 0);
    const QString out = m_dir->filePath("resultat.csv");
    const TRun run = RunCsv({ out, m_dir->filePath(name) });
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(m_dir->filePath(name)) && run.err.contains(why), qPrintable(run.err));
    // Not even an empty output may be left behind, which a script could take for a result.
    QVERIFY(!QFile::exists(out));
}

void TstViewerCsv::theResultsFileItselfIsNeverWritten()
{
    // The link has another name but leads to the same file, so comparing path strings would not be
    // enough to protect the results.
    QVERIFY(QFile::link(m_results, m_dir->filePath("länk.csv")));
    for (const QString &out : { m_results, m_dir->filePath("länk.csv") }) {
        const TRun run = RunCsv({ out, m_results });
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("resultatfilen"), qPrintable(run.err));
        QCOMPARE(Bytes(m_results), Fixture);
    }
}

void TstViewerCsv::anOutputThatCannotBeWrittenIsAnError()
{
    // The folder is never made, so the output can't be created although the results are readable.
    const QString out = m_dir->filePath("saknad-mapp/resultat.csv");
    const TRun run = RunCsv({ out, m_results });
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(out), qPrintable(run.err));
}

void TstViewerCsv::aWrongCommandLineIsRefusedWithTheUsage_data()
{
    // The arguments come after the --csv that RunCsv adds, so the empty list runs the viewer with
    // --csv alone.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("no output") << QStringList {} << "--csv behöver en fil";
    QTest::newRow("two files") << QStringList { "ut.csv", "a.zub", "b.zub" }
                               << "bara en resultatfil";
    QTest::newRow("unknown option") << QStringList { "ut.csv", "--tyst" } << "okänt val --tyst";
}

void TstViewerCsv::aWrongCommandLineIsRefusedWithTheUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const TRun run = RunCsv(arguments);
    // A wrong command line gives 2, apart from the 1 of a file that can't be read or written, so a
    // script can tell them apart.
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains(why) && run.err.contains("Användning:"), qPrintable(run.err));
    QCOMPARE(Bytes(m_results), Fixture);
}

QTEST_GUILESS_MAIN(TstViewerCsv)
#include "tst_viewercsv.moc"
