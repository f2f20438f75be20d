// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/DateFormat.h"
#include "results/Errors.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"
#include "testing/FailingFileSteps.h"

#include <QtTest>

#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Lines = QList<QByteArray>;

namespace {

// With the English settings this date becomes 3/9/01, without leading zeros. Record() has that
// text written in, so the two must change together.
const QDate Friday(2001, 3, 9);

/// The file under test, in the folder each test runs in.
const QString File = QStringLiteral("Res.zub");

// Each call makes its own TDiskFileSteps with the default options, so a lock or prepared read from
// an earlier call cannot influence it. Tests that need other options or a failing step call
// AppendSummary directly.
void AppendOnDisk(const QString &path, const Lines &record)
{
    TDiskFileSteps disk;
    AppendSummary(path, record, disk);
}

void LoadOnDisk(TStrings &list, const QString &path)
{
    TDiskFileSteps disk;
    list.LoadFromFile(path, disk);
}

void SaveOnDisk(const TStrings &list, const QString &path)
{
    TDiskFileSteps disk;
    list.SaveToFile(path, disk);
}

// The marker tells a missing file from an empty one, which several tests must keep apart.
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

/// Everything in the working folder, FIFOs and links included, sorted.
QStringList FolderEntries()
{
    // Hidden is needed to see lock and temporary files, whose names start with a dot; System adds
    // FIFOs and links that point nowhere. Tests use this list to show that a save left nothing
    // beside the results file.
    QStringList entries = QDir::current().entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

// Builds the expected bytes by hand instead of through SummaryRecord and CountsLine, so an error
// in those cannot appear on both sides of a comparison. The name must already be in the file's
// one-byte encoding.
QByteArray Record(const QByteArray &name, int right, int wrong)
{
    return "3/9/01\r\nResultat f\xF6r: " + name + "\r\nAntal R\xE4tt: " + QByteArray::number(right)
        + "   Antal Fel: " + QByteArray::number(wrong) + "\r\n \r\n";
}

} // namespace

// Lets the steps, alone and in lists, be used as columns of the data tables.
Q_DECLARE_METATYPE(FileStep)
Q_DECLARE_METATYPE(QList<FileStep>)

class TstResultsFile : public QObject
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
    void loadAfterPreparingReadsTheFileAsItIsThen_data();
    void loadAfterPreparingReadsTheFileAsItIsThen();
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
    void saveKeepsModeOwnerAndGroup_data();
    void saveKeepsModeOwnerAndGroup();
    void linkedFileStaysALinkAndItsTargetGetsTheRecord_data();
    void linkedFileStaysALinkAndItsTargetGetsTheRecord();
    void linkToNothingIsAMissingFile();
    void notARegularFileIsRefusedWithoutWaiting_data();
    void notARegularFileIsRefusedWithoutWaiting();
    void saveWaitsForAnotherGamesSave();
    void lockHeldTooLongIsAnOpenErrorAndLeavesTheFile();
    void lockFileIsSharedLikeTheResultsFileAndGoesAfterTheSave();
    void staleTemporaryFilesOfOursAreRemovedAndNoOthers();
    void unnamedTemporaryFileLeavesNothingWhenTheSaveFails_data();
    void unnamedTemporaryFileLeavesNothingWhenTheSaveFails();
    void recordInPlaceCountsAsWrittenWhenItCannotBeTakenBack_data();
    void recordInPlaceCountsAsWrittenWhenItCannotBeTakenBack();

private:
    QString m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Tests work in an empty folder of their own and name the file by its relative path. That is why
// the expected error messages say only Res.zub, without a folder.
void TstResultsFile::init()
{
    m_home = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TstResultsFile::cleanup()
{
    // Leaves the folder before it is deleted, so the process does not keep a working directory
    // that no longer exists.
    QDir::setCurrent(m_home);
    m_dir.reset();
}

void TstResultsFile::twoRunsWriteEightLinesByteForByte()
{
    const DateLocale english = DateLocale::English();
    AppendOnDisk(File, SummaryRecord(Friday, QStringLiteral("LISA"), CountsLine(17, 3), english));
    AppendOnDisk(File, SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(0, 0), english));
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3) + Record("OLLE", 0, 0));
    QCOMPARE(FolderEntries(), QStringList { "Res.zub" });

    TStrings list;
    LoadOnDisk(list, File);
    // Two records of four lines give 8, with the single-space lines that close them at 3 and 7.
    // The space has to survive loading, so lines must not be trimmed.
    QCOMPARE(list.Count(), 8);
    QCOMPARE(list[3], QByteArray(" "));
    QCOMPARE(list[7], QByteArray(" "));
}

// An empty name leaves the line ending in a colon and a space; the line is neither dropped nor
// shortened.
void TstResultsFile::runWithoutNameWritesNothingAfterTheSpace()
{
    const Lines record = SummaryRecord(Friday, QString(), CountsLine(2, 1), DateLocale::English());
    QCOMPARE(
        record, (Lines { "3/9/01", "Resultat f\xF6r: ", "Antal R\xE4tt: 2   Antal Fel: 1", " " }));
}

void TstResultsFile::recordIsWindows1252()
{
    // Only the date picture is changed, which shows that the first line follows the locale while
    // the other lines do not.
    DateLocale swedish = DateLocale::English();
    swedish.shortPicture = QStringLiteral("yyyy-MM-dd");
    const Lines record
        = SummaryRecord(Friday, QStringLiteral("ÅSA ÄNGÖ"), CountsLine(12, 34), swedish);
    QCOMPARE(record.value(0), QByteArray("2001-03-09"));
    // Å, Ä and Ö must each be one byte (C5, C4, D6). In UTF-8 they would take two.
    QCOMPARE(record.value(1), QByteArray("Resultat f\xF6r: \xC5SA \xC4NG\xD6"));
    QCOMPARE(record.value(2), QByteArray("Antal R\xE4tt: 12   Antal Fel: 34"));
}

void TstResultsFile::missingFileAtExitIsCreated()
{
    QVERIFY(!QFile::exists(File));
    AppendOnDisk(File,
        SummaryRecord(Friday, QStringLiteral("LISA"), CountsLine(1, 2), DateLocale::English()));
    QCOMPARE(ReadAll(File), Record("LISA", 1, 2));
}

// Loading and appending treat a missing file differently: an append creates it, while a load
// raises an error and must not leave an empty file behind.
void TstResultsFile::missingFileAtStartUpRaisesOpenError()
{
    TStrings list;
    try {
        LoadOnDisk(list, File);
        QFAIL("no error for a missing file");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
    }
    QVERIFY(!QFile::exists(File));
}

void TstResultsFile::loadAfterPreparingReadsTheFileAsItIsThen_data()
{
    QTest::addColumn<QByteArray>("prepared"); // what the file holds when its read is prepared
    QTest::addColumn<QByteArray>("loaded"); // and when it is read
    // Three MiB, 3,145,728 bytes. The rows then make the file longer, shorter or empty between the
    // preparation and the read, so a size noted while preparing cannot be relied on.
    const QByteArray long_(3 << 20, 'x');
    QTest::newRow("unchanged") << long_ << long_;
    QTest::newRow("a record more") << long_ << long_ + Record("OLLE", 1, 2);
    QTest::newRow("grown twice over") << long_ << long_ + long_ + Record("OLLE", 1, 2);
    QTest::newRow("shorter") << long_ << Record("OLLE", 1, 2);
    // An empty but not null array: the file exists with no bytes in it. The null array in the next
    // row means that there is no file while the read is prepared.
    QTest::newRow("emptied") << long_ << QByteArray("");
    QTest::newRow("missing, then long") << QByteArray() << long_;
    QTest::newRow("short, then long") << Record("OLLE", 1, 2) << long_;
}

void TstResultsFile::loadAfterPreparingReadsTheFileAsItIsThen()
{
    QFETCH(QByteArray, prepared);
    QFETCH(QByteArray, loaded);
    if (!prepared.isNull())
        WriteAll(File, prepared);
    TDiskFileSteps disk;
    // The file is rewritten after this call and before the load. The load has to return the later
    // content in full, neither cut to the prepared size nor followed by leftovers of the earlier
    // bytes.
    disk.PrepareRead(File);
    WriteAll(File, loaded);
    QCOMPARE(LoadFile(File, disk, false), loaded);
    // The memory is taken once: the next load reads into its own.
    WriteAll(File, Record("LISA", 3, 4));
    QCOMPARE(LoadFile(File, disk, false), Record("LISA", 3, 4));
}

void TstResultsFile::fileThatCannotBeOpenedAtExitRaisesOpenError()
{
    // A folder in the file's place cannot be opened, not even by root.
    QVERIFY(QDir::current().mkdir(File));
    try {
        AppendOnDisk(
            File, SummaryRecord(Friday, QString(), CountsLine(0, 0), DateLocale::English()));
        QFAIL("no error for a folder in the file's place");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
    }
    // The refused save must leave the folder where it was, not replace it with a file.
    QVERIFY(QFileInfo(File).isDir());
}

// The list may be emptied only once the read has succeeded, so a failed load does not cost the
// caller the lines it had.
void TstResultsFile::failedLoadLeavesTheLinesAsTheyWere()
{
    TStrings list;
    list.Add("kept");
    QVERIFY_THROWS_EXCEPTION(EFOpenError, LoadOnDisk(list, File));
    QCOMPARE(list.Lines(), Lines { "kept" });
}

// The whole file is split into lines and written again, so the earlier record's endings change
// too: the result is byte for byte what it would be had LISA been saved with CR LF.
void TstResultsFile::lineFeedOnlyFileIsWrittenBackWithCrLf()
{
    WriteAll(File, "3/9/01\nResultat f\xF6r: LISA\nAntal R\xE4tt: 17   Antal Fel: 3\n \n");
    AppendOnDisk(File,
        SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(0, 0), DateLocale::English()));
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3) + Record("OLLE", 0, 0));
}

void TstResultsFile::lastLineWithoutEndingGainsOne()
{
    // The last line counts as a line although nothing ends it, and saving puts CR LF after every
    // line. A load and save therefore adds two bytes here.
    WriteAll(File, "a\r\nb");
    TStrings list;
    LoadOnDisk(list, File);
    SaveOnDisk(list, File);
    QCOMPARE(ReadAll(File), QByteArray("a\r\nb\r\n"));
}

void TstResultsFile::lineFeedCarriageReturnGivesAnEmptyLine()
{
    // CR LF is one line ending, but LF CR is two: the LF ends "a" and the CR ends an empty line
    // before "b".
    WriteAll(File, "a\n\rb");
    TStrings list;
    LoadOnDisk(list, File);
    QCOMPARE(list.Lines(), (Lines { "a", "", "b" }));
    SaveOnDisk(list, File);
    QCOMPARE(ReadAll(File), QByteArray("a\r\n\r\nb\r\n"));
}

void TstResultsFile::emptyFileHasNoLinesAndSavesEmpty()
{
    WriteAll(File, QByteArray());
    TStrings list;
    // The list starts with a line so that the test sees it cleared by loading an empty file.
    // Saving no lines must then give a file of zero bytes, without a lone line ending.
    list.Add("replaced");
    LoadOnDisk(list, File);
    QCOMPARE(list.Count(), 0);
    WriteAll(File, "old\r\n");
    SaveOnDisk(list, File);
    QCOMPARE(ReadAll(File), QByteArray());
}

void TstResultsFile::byteZeroAndLongLineSurviveLoadAndSave()
{
    const QByteArray longLine(5000, 'L');
    // The length 8 is given because the text holds zero bytes, at which a plain C string would
    // end. Its two lines, the long line and the four of the new record make the 7 counted below.
    const QByteArray old = QByteArray("x\0y\r\n\0\r\n", 8) + longLine + "\r\n";
    WriteAll(File, old);
    AppendOnDisk(File,
        SummaryRecord(Friday, QStringLiteral("LISA"), CountsLine(1, 0), DateLocale::English()));
    QCOMPARE(ReadAll(File), old + Record("LISA", 1, 0));

    TStrings list;
    LoadOnDisk(list, File);
    QCOMPARE(list.Count(), 7);
    QCOMPARE(list[0], QByteArray("x\0y", 3));
    QCOMPARE(list[2], longLine);
}

void TstResultsFile::failedSaveLeavesTheOldFileAsItWas_data()
{
    QTest::addColumn<FileStep>("step");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("message");
    const QString open = QStringLiteral("Cannot open file Res.zub");
    const QString create = QStringLiteral("Cannot create file Res.zub");
    const QString write = QStringLiteral("Stream write error");
    QTest::newRow("lock, old file") << FileStep::Lock << true << open;
    QTest::newRow("lock, no file") << FileStep::Lock << false << open;
    QTest::newRow("open, old file") << FileStep::Open << true << open;
    QTest::newRow("open, no file") << FileStep::Open << false << open;
    // There is no row without a file for this step, since then there is nothing to read.
    QTest::newRow("read, old file") << FileStep::Read << true << open;
    const QList<std::pair<const char *, FileStep>> steps = {
        { "create temp", FileStep::CreateTemp },
        { "write", FileStep::Write },
        { "sync", FileStep::Sync },
        { "close", FileStep::Close },
        { "rename", FileStep::Rename },
        { "sync folder", FileStep::SyncDir },
    };
    for (const auto &[name, step] : steps) {
        // The message follows how far the save got: up to the read it cannot open, at the
        // temporary file it cannot create, and from the write onwards it is a stream write error.
        const QString message = step == FileStep::CreateTemp ? create : write;
        QTest::addRow("%s, old file", name) << step << true << message;
        QTest::addRow("%s, no file", name) << step << false << message;
    }
}

void TstResultsFile::failedSaveLeavesTheOldFileAsItWas()
{
    QFETCH(FileStep, step);
    QFETCH(bool, fileExists);
    QFETCH(QString, message);
    // The added 17 bytes include a zero byte and a lone line feed. A rewrite would turn that line
    // feed into CR LF, so equality afterwards shows that the old file itself is in place and not a
    // copy made from its lines.
    const QByteArray old = Record("LISA", 17, 3) + QByteArray("hand-edited\0line\n", 17);
    if (fileExists)
        WriteAll(File, old);

    TDiskFileSteps disk;
    TFailingFileSteps failing(disk, step);
    const Lines record
        = SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(0, 0), DateLocale::English());
    try {
        AppendSummary(File, record, failing);
        QFAIL("the failing step raised no error");
    } catch (const EStreamError &e) {
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(ReadAll(File), fileExists ? old : QByteArray("<missing>"));
    // Neither a temporary file nor a lock file may remain, and where no file existed none may
    // appear, not even after the rename.
    QCOMPARE(FolderEntries(), fileExists ? QStringList { "Res.zub" } : QStringList {});
}

void TstResultsFile::closingAgainAfterAFailedSaveWritesTheRecordOnce()
{
    WriteAll(File, Record("LISA", 17, 3));
    const Lines record
        = SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(4, 5), DateLocale::English());
    TDiskFileSteps disk;
    // This step fails after the new file has been moved into place. The save has to take it back
    // before it reports the error, or the retry below would write OLLE a second time.
    TFailingFileSteps failing(disk, FileStep::SyncDir);
    QVERIFY_THROWS_EXCEPTION(EWriteError, AppendSummary(File, record, failing));
    AppendOnDisk(File, record);
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3) + Record("OLLE", 4, 5));
}

void TstResultsFile::saveKeepsTheFilePermissions()
{
    WriteAll(File, "old\r\n");
    // Mode 640, which differs from the 644 or 600 that a newly created file usually has, so the
    // mode must have been carried over to the new file.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(File, permissions));
    // Read back rather than compared with the constant above, because Qt also reports the flags of
    // the current user.
    const QFileDevice::Permissions before = QFile::permissions(File);
    AppendOnDisk(File, SummaryRecord(Friday, QString(), CountsLine(0, 0), DateLocale::English()));
    QCOMPARE(QFile::permissions(File), before);
}

void TstResultsFile::readOnlyFileIsNotReplaced()
{
    // Root may write any file, so as root the save runs as nobody, in a folder of its own that
    // nobody owns, as a player's game folder is the player's.
    const bool root = ::geteuid() == 0;
    const passwd *nobody = root ? ::getpwnam("nobody") : nullptr;
    if (root)
        QVERIFY2(nobody, "no user nobody to drop to");
    // The folder matters because replacing a file by rename needs rights on the folder, not on the
    // file. The player may write here, so a refusal can come only from the file's own mode.
    QVERIFY(QDir::current().mkdir("player"));
    QVERIFY(QDir::setCurrent("player"));
    WriteAll(File, "old\r\n");
    QVERIFY(QFile::setPermissions(File, QFile::ReadOwner));
    if (root) {
        // Lets other users pass through the temporary folder, which is created for its owner
        // alone. Without it the child could not reach its files after dropping its rights.
        QCOMPARE(::chmod(qPrintable(m_dir->path()), 0711), 0);
        QCOMPARE(::chown(".", nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::chown(qPrintable(File), nobody->pw_uid, nobody->pw_gid), 0);
    }

    // The save runs in a child, so the test process keeps its rights: 0 is the refusal the
    // game shows, 1 a replaced file, 2 another error, 3 no rights dropped.
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        // Groups and group id go first, because after setuid the process may no longer change
        // them. The last test tries to become root again and must fail, which proves that the drop
        // cannot be undone.
        if (root
            && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0
                || ::setuid(nobody->pw_uid) != 0 || ::setuid(0) == 0))
            ::_exit(3);
        try {
            AppendOnDisk(
                File, SummaryRecord(Friday, QString(), CountsLine(0, 0), DateLocale::English()));
            ::_exit(1);
        } catch (const EFCreateError &e) {
            ::_exit(e.Message() == QStringLiteral("Cannot create file Res.zub") ? 0 : 2);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    // The child reports only through its exit code, since a failed check inside it would not count
    // in this process. The file is then read here with the original rights.
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(ReadAll(File), QByteArray("old\r\n"));
}

void TstResultsFile::saveKeepsModeOwnerAndGroup_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("group-shared 664") << 0664;
    QTest::newRow("private 600") << 0600;
    // The set-group-id bit is included because changing the owner or group of a file can clear it,
    // so a save has to set the mode after the ownership.
    QTest::newRow("set-group-id 2660") << 02660;
}

void TstResultsFile::saveKeepsModeOwnerAndGroup()
{
    QFETCH(int, mode);
    WriteAll(File, Record("LISA", 17, 3));
    // Root may give the file to anyone; others only to a group of their own, if they have two.
    const bool root = ::geteuid() == 0;
    // Root uses a number that need not belong to an existing group. Other users get the last of
    // their groups that differs from the current one; with no such group the test goes on with
    // their own and then shows less.
    gid_t group = root ? 4242 : ::getegid();
    if (!root) {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != ::getegid())
                group = groups[i];
    }
    const uid_t owner = root ? 4343 : ::geteuid();
    // The ownership is set before the mode, because chown may clear the set-group-id bit.
    QCOMPARE(::chown(File.toLocal8Bit().constData(), owner, group), 0);
    QCOMPARE(::chmod(File.toLocal8Bit().constData(), mode_t(mode)), 0);

    AppendOnDisk(File,
        SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(1, 0), DateLocale::English()));
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3) + Record("OLLE", 1, 0));
    struct stat st;
    QCOMPARE(::stat(File.toLocal8Bit().constData(), &st), 0);
    // The mask keeps the set-id and sticky bits along with the nine permission bits and drops the
    // file type, so 02660 is compared whole.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(st.st_gid, group);
    QCOMPARE(st.st_uid, owner);
}

void TstResultsFile::linkedFileStaysALinkAndItsTargetGetsTheRecord_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("chain");
    QTest::newRow("relative") << "shared/Res.zub" << false;
    // The absolute path is not known until the test has its folder, so the empty text here is
    // replaced by the target's path in the test.
    QTest::newRow("absolute") << "" << false;
    QTest::newRow("link to a link") << "shared/Res.zub" << true;
}

void TstResultsFile::linkedFileStaysALinkAndItsTargetGetsTheRecord()
{
    QFETCH(QString, link);
    QFETCH(bool, chain);
    QVERIFY(QDir::current().mkdir("shared"));
    const QString target = QDir::current().absoluteFilePath("shared/Res.zub");
    WriteAll(target, Record("LISA", 17, 3));
    if (link.isEmpty())
        link = target;
    // Makes Res.zub point to middle.zub, which points to the shared file. The save must follow
    // both links to their end and leave both in place.
    if (chain) {
        QVERIFY(QFile::link(link, "middle.zub"));
        link = "middle.zub";
    }
    QCOMPARE(::symlink(link.toLocal8Bit().constData(), "Res.zub"), 0);

    AppendOnDisk(File,
        SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(2, 1), DateLocale::English()));
    QCOMPARE(QFileInfo("Res.zub").symLinkTarget().isEmpty(), false);
    // Only the first step of the chain is looked at: Res.zub must still point to middle.zub, not
    // straight to the shared file.
    QCOMPARE(QFile::symLinkTarget("Res.zub"), QFileInfo(link).absoluteFilePath());
    QCOMPARE(ReadAll(target), Record("LISA", 17, 3) + Record("OLLE", 2, 1));
    QStringList here = chain ? QStringList { "Res.zub", "middle.zub", "shared" }
                             : QStringList { "Res.zub", "shared" };
    here.sort();
    QCOMPARE(FolderEntries(), here);
    // Looks beside the target as well, where a lock or temporary file of the save could otherwise
    // remain unseen.
    QCOMPARE(QDir("shared").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "Res.zub" });
}

// For a load, a link without a target is the same as a missing file. For a save it is a place to
// create one: the record goes into the shared folder and the link stays a link.
void TstResultsFile::linkToNothingIsAMissingFile()
{
    QVERIFY(QDir::current().mkdir("shared"));
    QCOMPARE(::symlink("shared/Res.zub", "Res.zub"), 0);
    TStrings list;
    QVERIFY_THROWS_EXCEPTION(EFOpenError, LoadOnDisk(list, File));

    AppendOnDisk(File,
        SummaryRecord(Friday, QStringLiteral("LISA"), CountsLine(1, 2), DateLocale::English()));
    QVERIFY(QFileInfo("Res.zub").isSymLink());
    QCOMPARE(ReadAll("shared/Res.zub"), Record("LISA", 1, 2));
}

void TstResultsFile::notARegularFileIsRefusedWithoutWaiting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("folder") << "folder";
}

// Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so the kind of
// file has to be found out before any ordinary open or read. Both the load and the append are
// tried.
void TstResultsFile::notARegularFileIsRefusedWithoutWaiting()
{
    QFETCH(QString, kind);
    if (kind == "fifo")
        QCOMPARE(::mkfifo("Res.zub", 0666), 0);
    else if (kind == "device")
        QCOMPARE(::symlink("/dev/zero", "Res.zub"), 0);
    else
        QVERIFY(QDir::current().mkdir("Res.zub"));
    struct stat before;
    // lstat describes the link itself, not the device behind it, so the comparison at the end
    // would notice a replaced link.
    QCOMPARE(::lstat("Res.zub", &before), 0);

    QElapsedTimer clock;
    clock.start();
    TStrings list;
    try {
        LoadOnDisk(list, File);
        QFAIL("a start-up load read it");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
    }
    try {
        AppendOnDisk(
            File, SummaryRecord(Friday, QString(), CountsLine(0, 0), DateLocale::English()));
        QFAIL("the exit summary wrote over it");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
    }
    // Both refusals together must take less than a second; a wait for a FIFO's writer or for a
    // lock would show here.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    struct stat after;
    QCOMPARE(::lstat("Res.zub", &after), 0);
    // The same inode and mode mean that the entry was left alone, not replaced by another of the
    // same name.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
}

void TstResultsFile::saveWaitsForAnotherGamesSave()
{
    WriteAll(File, Record("LISA", 17, 3));
    TDiskFileSteps other;
    // The other game is played by a second object in this same process, so the lock has to work
    // between objects and not only between processes.
    QVERIFY(other.Lock(File));
    // When the other save let go, and when this one ended: the order is what counts, which a
    // busy machine cannot turn round as it can stretch or shorten a measured wait.
    std::chrono::steady_clock::time_point released;
    // The thread adds KIM while it holds the lock and notes the time before it lets go. A save
    // that waits properly can therefore only end later than that time.
    std::thread release([&other, &released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WriteAll(File, Record("LISA", 17, 3) + Record("KIM", 5, 5));
        released = std::chrono::steady_clock::now();
        other.Unlock();
    });
    AppendOnDisk(File,
        SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(0, 1), DateLocale::English()));
    const auto saved = std::chrono::steady_clock::now();
    // Joined before released is read, so the two threads do not use it at the same moment.
    release.join();
    QVERIFY2(saved > released, "saved while the other save still held the file");
    // The load came after the other save, so its record is kept.
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3) + Record("KIM", 5, 5) + Record("OLLE", 0, 1));
    QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
}

void TstResultsFile::lockHeldTooLongIsAnOpenErrorAndLeavesTheFile()
{
    WriteAll(File, Record("LISA", 17, 3));
    TDiskFileSteps other;
    QVERIFY(other.Lock(File));
    // The wait is cut to 200 ms. The bounds below allow for a slightly early clock and for a slow
    // machine, but still tell a real wait from an immediate refusal or a much longer one.
    TDiskFileSteps impatient({ .lockWait = std::chrono::milliseconds(200) });
    QElapsedTimer clock;
    clock.start();
    try {
        AppendSummary(File,
            SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(0, 1), DateLocale::English()),
            impatient);
        QFAIL("saved while another game's save held the file");
    } catch (const EFOpenError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
    }
    QVERIFY(clock.elapsed() >= 190);
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3));
    // The save that gave up must not remove a lock that is not its own; the folder is checked only
    // after the holder has released it.
    other.Unlock();
    QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
}

void TstResultsFile::lockFileIsSharedLikeTheResultsFileAndGoesAfterTheSave()
{
    WriteAll(File, Record("LISA", 17, 3));
    const bool root = ::geteuid() == 0;
    const gid_t group = root ? 4242 : ::getegid();
    // The owner value of -1 leaves the owner unchanged, so only the group is set.
    QCOMPARE(::chown("Res.zub", uid_t(-1), group), 0);
    QCOMPARE(::chmod("Res.zub", 0664), 0);
    // With this mask a file created as 664 comes out as 644. The lock file can have 664 only if
    // its mode is set explicitly after it is created. The old mask is put back before the checks.
    const mode_t umask = ::umask(022);

    TDiskFileSteps steps;
    QVERIFY(steps.Lock(File));
    const QString lockFile = TDiskFileSteps::LockFileOf(File);
    struct stat st;
    QCOMPARE(::stat(lockFile.toLocal8Bit().constData(), &st), 0);
    ::umask(umask);
    // Another child of the group can open it for writing, as a network file system needs.
    QCOMPARE(int(st.st_mode & 0777), 0664);
    QCOMPARE(st.st_gid, group);
    // The leading dot keeps the lock file out of ordinary folder listings while a save runs.
    QVERIFY(QFileInfo(lockFile).fileName().startsWith('.'));
    steps.Unlock();
    QVERIFY(!QFile::exists(lockFile));
}

void TstResultsFile::staleTemporaryFilesOfOursAreRemovedAndNoOthers()
{
    WriteAll(File, Record("LISA", 17, 3));
    // These show the shortest and longest names that count: a dot, the file name, 1 to 16
    // lowercase hexadecimal digits and .tmp. Both are an hour old, which is the second condition
    // for removal.
    const QStringList stale = { ".Res.zub.0.tmp", ".Res.zub.1f2e3d4c5b6a7980.tmp" };
    // The first as another computer's save that is writing it now.
    const QStringList others = { ".Res.zub.5eed.tmp", ".Res.zub.tmp", ".Res.zub.1F2E.tmp",
        ".Res.zub.12345678901234567.tmp", ".Res.zub.12.tmp.keep", "Res.zub.12.tmp",
        ".Other.zub.12.tmp", ".Res.zub.xyz.tmp" };
    for (const QString &name : stale + others) {
        WriteAll(name, "left\r\n");
        // An hour untouched, longer than any save takes.
        const QDateTime written = name.contains("5eed")
            ? QDateTime::currentDateTime()
            : QDateTime::currentDateTime().addSecs(-3600);
        // The time is set after the content is written, since writing would make the file new
        // again. setFileTime needs the file to be open.
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    QVERIFY(QDir::current().mkdir(".Res.zub.abc.tmp")); // not a file of ours

    // Makes the save use a named temporary file, so its own name of this kind must also be gone at
    // the end, not just the stale ones.
    TDiskFileSteps named({ .unnamedTemp = false });
    AppendSummary(File,
        SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(0, 1), DateLocale::English()),
        named);
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3) + Record("OLLE", 0, 1));
    QStringList expected = others + QStringList { ".Res.zub.abc.tmp", "Res.zub" };
    expected.sort();
    QCOMPARE(FolderEntries(), expected);
}

// Covers the steps after the temporary file has been created. A named one has to be deleted when
// the save fails, while an unnamed one may not have got a name that stays behind.
void TstResultsFile::unnamedTemporaryFileLeavesNothingWhenTheSaveFails_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<FileStep>("step");
    for (const bool unnamed : { true, false }) {
        const char *kind = unnamed ? "unnamed" : "named";
        QTest::addRow("%s, write", kind) << unnamed << FileStep::Write;
        QTest::addRow("%s, sync", kind) << unnamed << FileStep::Sync;
        QTest::addRow("%s, close", kind) << unnamed << FileStep::Close;
        QTest::addRow("%s, rename", kind) << unnamed << FileStep::Rename;
    }
}

void TstResultsFile::unnamedTemporaryFileLeavesNothingWhenTheSaveFails()
{
    QFETCH(bool, unnamed);
    QFETCH(FileStep, step);
    WriteAll(File, Record("LISA", 17, 3));
    TDiskFileSteps disk({ .unnamedTemp = unnamed });
    // The step fails with the error of a full disk, which must still reach the caller as a write
    // error.
    TFailingFileSteps failing(disk, step, ENOSPC);
    QVERIFY_THROWS_EXCEPTION(EWriteError,
        AppendSummary(File,
            SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(0, 1), DateLocale::English()),
            failing));
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3));
    QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
}

void TstResultsFile::recordInPlaceCountsAsWrittenWhenItCannotBeTakenBack_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<QList<FileStep>>("failing");
    QTest::addColumn<bool>("written");
    const QList<FileStep> syncDir = { FileStep::SyncDir };
    // RenameBack is the step that undoes an exchange, so letting it fail as well leaves the new
    // file in place.
    const QList<FileStep> syncDirAndUndo = { FileStep::SyncDir, FileStep::RenameBack };
    QTest::newRow("exchange taken back") << true << syncDir << false;
    QTest::newRow("exchange not taken back") << true << syncDirAndUndo << true;
    // A plain rename has already replaced the old file, so there is nothing to swap back when the
    // folder sync fails, and the record counts as written.
    QTest::newRow("plain rename") << false << syncDir << true;
}

void TstResultsFile::recordInPlaceCountsAsWrittenWhenItCannotBeTakenBack()
{
    QFETCH(bool, exchange);
    QFETCH(QList<FileStep>, failing);
    QFETCH(bool, written);
    WriteAll(File, Record("LISA", 17, 3));
    TDiskFileSteps disk({ .exchange = exchange });
    TFailingFileSteps steps(disk, failing);
    const Lines olle
        = SummaryRecord(Friday, QStringLiteral("OLLE"), CountsLine(4, 5), DateLocale::English());
    bool reported = false;
    try {
        AppendSummary(File, olle, steps);
    } catch (const EWriteError &) {
        reported = true;
    }
    // An error may be reported only when the record is not in the file. If the save reported one
    // with the record in place, the retry below would write OLLE twice; if it kept silent without
    // it, OLLE would be lost.
    QCOMPARE(reported, !written);
    QCOMPARE(
        ReadAll(File), Record("LISA", 17, 3) + (written ? Record("OLLE", 4, 5) : QByteArray()));
    QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
    // The game retries only after a reported failure; either way the record is there once.
    if (reported)
        AppendOnDisk(File, olle);
    QCOMPARE(ReadAll(File), Record("LISA", 17, 3) + Record("OLLE", 4, 5));
}

QTEST_GUILESS_MAIN(TstResultsFile)
#include "tst_resultsfile.moc"
