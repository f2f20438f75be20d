#include "results/DateFormat.h"
#include "results/Errors.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"

#include <QtTest>

#include <memory>
#include <unistd.h>

using Lines = QList<QByteArray>;

namespace {

const QDate Friday(2001, 3, 9);

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList FolderEntries()
{
    return QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray Record(const QByteArray &name, int right, int wrong)
{
    return "3/9/01\r\nResultat f\xF6r: " + name + "\r\nAntal R\xE4tt: " + QByteArray::number(right)
        + "   Antal Fel: " + QByteArray::number(wrong) + "\r\n \r\n";
}

} // namespace

Q_DECLARE_METATYPE(FileStep)

class TestResultsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoRunsWriteEightLinesByteForByte();
    void runWithoutNameWritesNothingAfterTheSpace();
    void recordIsWindows1252();
    void missingFileAtExitIsCreated();
    void missingFileAtStartUpRaisesOpenError();
    void fileThatCannotBeOpenedAtExitRaisesOpenError();
    void failedLoadLeavesTheLinesAsTheyWere();
    void lineFeedOnlyFileIsWrittenBackWithCrLf();
    void lastLineWithoutEndingGainsOne();
    void lineFeedCarriageReturnGivesAnEmptyLine();
    void emptyFileHasNoLinesAndSavesEmpty();
    void byteZeroAndLongLineSurviveLoadAndSave();
    void failedSaveLeavesTheOldFileAsItWas_data();
    void failedSaveLeavesTheOldFileAsItWas();
    void closingAgainAfterAFailedSaveWritesTheRecordOnce();
    void saveKeepsTheFilePermissions();
    void readOnlyFileIsNotReplaced();

private:
    QString m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestResultsFile::init()
{
    m_home = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestResultsFile::cleanup()
{
    QDir::setCurrent(m_home);
    m_dir.reset();
}

void TestResultsFile::twoRunsWriteEightLinesByteForByte()
{
    const DateLocale english = DateLocale::English();
    AppendSummary(ResultsFileName, SummaryRecord(Friday, QStringLiteral("LISA"), 17, 3, english));
    AppendSummary(ResultsFileName, SummaryRecord(Friday, QStringLiteral("OLLE"), 0, 0, english));
    QCOMPARE(ReadAll(ResultsFileName), Record("LISA", 17, 3) + Record("OLLE", 0, 0));
    QCOMPARE(FolderEntries(), QStringList { "Res.zub" });

    TStrings list;
    list.LoadFromFile(ResultsFileName);
    QCOMPARE(list.Count(), 8);
    QCOMPARE(list[3], QByteArray(" "));
    QCOMPARE(list[7], QByteArray(" "));
}

void TestResultsFile::runWithoutNameWritesNothingAfterTheSpace()
{
    const Lines record = SummaryRecord(Friday, QString(), 2, 1, DateLocale::English());
    QCOMPARE(
        record, (Lines { "3/9/01", "Resultat f\xF6r: ", "Antal R\xE4tt: 2   Antal Fel: 1", " " }));
}

void TestResultsFile::recordIsWindows1252()
{
    DateLocale swedish = DateLocale::English();
    swedish.shortPicture = QStringLiteral("yyyy-MM-dd");
    const Lines record = SummaryRecord(Friday, QStringLiteral("ÅSA ÄNGÖ"), 12, 34, swedish);
    QCOMPARE(record.value(0), QByteArray("2001-03-09"));
    QCOMPARE(record.value(1), QByteArray("Resultat f\xF6r: \xC5SA \xC4NG\xD6"));
    QCOMPARE(record.value(2), QByteArray("Antal R\xE4tt: 12   Antal Fel: 34"));
}

void TestResultsFile::missingFileAtExitIsCreated()
{
    QVERIFY(!QFile::exists(ResultsFileName));
    AppendSummary(ResultsFileName,
        SummaryRecord(Friday, QStringLiteral("LISA"), 1, 2, DateLocale::English()));
    QCOMPARE(ReadAll(ResultsFileName), Record("LISA", 1, 2));
}

void TestResultsFile::missingFileAtStartUpRaisesOpenError()
{
    TStrings list;
    try {
        list.LoadFromFile(ResultsFileName);
        QFAIL("no error for a missing file");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
    }
    QVERIFY(!QFile::exists(ResultsFileName));
}

void TestResultsFile::fileThatCannotBeOpenedAtExitRaisesOpenError()
{
    // A folder in the file's place cannot be opened, not even by root.
    QVERIFY(QDir::current().mkdir(ResultsFileName));
    try {
        AppendSummary(
            ResultsFileName, SummaryRecord(Friday, QString(), 0, 0, DateLocale::English()));
        QFAIL("no error for a folder in the file's place");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
    }
    QVERIFY(QFileInfo(ResultsFileName).isDir());
}

void TestResultsFile::failedLoadLeavesTheLinesAsTheyWere()
{
    TStrings list;
    list.Add("kept");
    QVERIFY_THROWS_EXCEPTION(EFOpenError, list.LoadFromFile(ResultsFileName));
    QCOMPARE(list.Lines(), Lines { "kept" });
}

void TestResultsFile::lineFeedOnlyFileIsWrittenBackWithCrLf()
{
    WriteAll(
        ResultsFileName, "3/9/01\nResultat f\xF6r: LISA\nAntal R\xE4tt: 17   Antal Fel: 3\n \n");
    AppendSummary(ResultsFileName,
        SummaryRecord(Friday, QStringLiteral("OLLE"), 0, 0, DateLocale::English()));
    QCOMPARE(ReadAll(ResultsFileName), Record("LISA", 17, 3) + Record("OLLE", 0, 0));
}

void TestResultsFile::lastLineWithoutEndingGainsOne()
{
    WriteAll(ResultsFileName, "a\r\nb");
    TStrings list;
    list.LoadFromFile(ResultsFileName);
    list.SaveToFile(ResultsFileName);
    QCOMPARE(ReadAll(ResultsFileName), QByteArray("a\r\nb\r\n"));
}

void TestResultsFile::lineFeedCarriageReturnGivesAnEmptyLine()
{
    WriteAll(ResultsFileName, "a\n\rb");
    TStrings list;
    list.LoadFromFile(ResultsFileName);
    QCOMPARE(list.Lines(), (Lines { "a", "", "b" }));
    list.SaveToFile(ResultsFileName);
    QCOMPARE(ReadAll(ResultsFileName), QByteArray("a\r\n\r\nb\r\n"));
}

void TestResultsFile::emptyFileHasNoLinesAndSavesEmpty()
{
    WriteAll(ResultsFileName, QByteArray());
    TStrings list;
    list.Add("replaced");
    list.LoadFromFile(ResultsFileName);
    QCOMPARE(list.Count(), 0);
    WriteAll(ResultsFileName, "old\r\n");
    list.SaveToFile(ResultsFileName);
    QCOMPARE(ReadAll(ResultsFileName), QByteArray());
}

void TestResultsFile::byteZeroAndLongLineSurviveLoadAndSave()
{
    const QByteArray longLine(5000, 'L');
    const QByteArray old = QByteArray("x\0y\r\n\0\r\n", 8) + longLine + "\r\n";
    WriteAll(ResultsFileName, old);
    AppendSummary(ResultsFileName,
        SummaryRecord(Friday, QStringLiteral("LISA"), 1, 0, DateLocale::English()));
    QCOMPARE(ReadAll(ResultsFileName), old + Record("LISA", 1, 0));

    TStrings list;
    list.LoadFromFile(ResultsFileName);
    QCOMPARE(list.Count(), 7);
    QCOMPARE(list[0], QByteArray("x\0y", 3));
    QCOMPARE(list[2], longLine);
}

void TestResultsFile::failedSaveLeavesTheOldFileAsItWas_data()
{
    QTest::addColumn<FileStep>("step");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("message");
    const QString create = QStringLiteral("Cannot create file Res.zub");
    const QString write = QStringLiteral("Stream write error");
    const QList<std::pair<const char *, FileStep>> steps = {
        { "create temp", FileStep::CreateTemp },
        { "write", FileStep::Write },
        { "flush and sync", FileStep::FlushAndSync },
        { "rename", FileStep::Rename },
        { "sync folder", FileStep::SyncDir },
    };
    for (const auto &[name, step] : steps) {
        const QString message = step == FileStep::CreateTemp ? create : write;
        QTest::addRow("%s, old file", name) << step << true << message;
        QTest::addRow("%s, no file", name) << step << false << message;
    }
}

void TestResultsFile::failedSaveLeavesTheOldFileAsItWas()
{
    QFETCH(FileStep, step);
    QFETCH(bool, fileExists);
    QFETCH(QString, message);
    const QByteArray old = Record("LISA", 17, 3) + QByteArray("hand-edited\0line\n", 17);
    if (fileExists)
        WriteAll(ResultsFileName, old);

    TDiskFileSteps disk;
    TFailingFileSteps failing(disk, step);
    const Lines record = SummaryRecord(Friday, QStringLiteral("OLLE"), 0, 0, DateLocale::English());
    try {
        AppendSummary(ResultsFileName, record, failing);
        QFAIL("the failing step raised no error");
    } catch (const EFCreateError &e) {
        QCOMPARE(step, FileStep::CreateTemp);
        QCOMPARE(e.Message(), message);
    } catch (const EWriteError &e) {
        QVERIFY(step != FileStep::CreateTemp);
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(ReadAll(ResultsFileName), fileExists ? old : QByteArray("<missing>"));
    QCOMPARE(FolderEntries(), fileExists ? QStringList { "Res.zub" } : QStringList {});
}

void TestResultsFile::closingAgainAfterAFailedSaveWritesTheRecordOnce()
{
    WriteAll(ResultsFileName, Record("LISA", 17, 3));
    const Lines record = SummaryRecord(Friday, QStringLiteral("OLLE"), 4, 5, DateLocale::English());
    TDiskFileSteps disk;
    TFailingFileSteps failing(disk, FileStep::SyncDir);
    QVERIFY_THROWS_EXCEPTION(EWriteError, AppendSummary(ResultsFileName, record, failing));
    AppendSummary(ResultsFileName, record);
    QCOMPARE(ReadAll(ResultsFileName), Record("LISA", 17, 3) + Record("OLLE", 4, 5));
}

void TestResultsFile::saveKeepsTheFilePermissions()
{
    WriteAll(ResultsFileName, "old\r\n");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(ResultsFileName, permissions));
    const QFileDevice::Permissions before = QFile::permissions(ResultsFileName);
    AppendSummary(ResultsFileName, SummaryRecord(Friday, QString(), 0, 0, DateLocale::English()));
    QCOMPARE(QFile::permissions(ResultsFileName), before);
}

void TestResultsFile::readOnlyFileIsNotReplaced()
{
    if (::geteuid() == 0)
        QSKIP("root may write any file");
    WriteAll(ResultsFileName, "old\r\n");
    QVERIFY(QFile::setPermissions(ResultsFileName, QFile::ReadOwner));
    try {
        AppendSummary(
            ResultsFileName, SummaryRecord(Friday, QString(), 0, 0, DateLocale::English()));
        QFAIL("a read-only file was replaced");
    } catch (const EFCreateError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot create file Res.zub"));
    }
    QCOMPARE(ReadAll(ResultsFileName), QByteArray("old\r\n"));
}

QTEST_GUILESS_MAIN(TestResultsFile)
#include "tst_resultsfile.moc"
