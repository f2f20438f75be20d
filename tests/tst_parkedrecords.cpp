// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Errors.h"
#include "results/FileSteps.h"
#include "results/Parked.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"
#include "testing/FailingFileSteps.h"

#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Records parked by games that had to end: the next save of their results file writes them
// first, in their order, once, and removes them, even when a game is killed while parking or
// while writing them.

namespace {

// The one record already in the file when a test starts: four lines, each ended by CR LF, in
// one-byte characters (F6 is ö, E4 is ä). Tests compare whole files against these bytes, and the
// kill test counts KIM at its end to see that the starting record outlived all the saves.
const QByteArray Old = "1/2/03\r\nResultat f\xF6r: KIM\r\nAntal R\xE4tt: 1   Antal Fel: 0\r\n \r\n";

// Gives the four lines without their endings. Only the name differs between records, so a name
// that is used once in a test identifies its record in the file.
QList<QByteArray> Summary(const QString &name)
{
    return { "2/3/04", "Resultat f\xF6r: " + name.toLatin1(), "Antal R\xE4tt: 2   Antal Fel: 1",
        " " };
}

// Turns a record into the bytes it should have in the file, so that an expected file can be
// written as a sum such as Old + Bytes(ANNA) + Bytes(CIA), which checks the order as well as the
// content.
QByteArray Bytes(const QList<QByteArray> &record)
{
    return TStrings::JoinLines(record);
}

// A file that cannot be opened reads as empty here, so a comparison with Old also fails when the
// file is gone.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// How often each name has a record in the results file.
QMap<QByteArray, int> Names(const QByteArray &results)
{
    // The prefix is 14 bytes long with its final space, so mid(14) leaves the bare name. A name
    // without a record has no entry, and value() then gives 0 for it.
    QMap<QByteArray, int> names;
    for (const QByteArray &line : TStrings::SplitLines(results))
        if (line.startsWith("Resultat f\xF6r: "))
            ++names[line.mid(14)];
    return names;
}

// Waits again when a signal interrupts the call. The result is the raw wait status: 0 means a
// normal exit with code 0, and other values need WIFSIGNALED or WEXITSTATUS to be read.
int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

} // namespace

class TstParkedRecords : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so no row sees records parked by another. The
    // parked records live in a folder apart from the results file, and replacing the QTemporaryDir
    // objects deletes the folders of the row before.
    void init()
    {
        m_game = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<QTemporaryDir>();
        QVERIFY(m_game->isValid() && m_state->isValid());
        m_results = m_game->filePath(QFileInfo(ResultsFileName).fileName());
        m_parked = std::make_unique<TParkedRecords>(m_state->filePath("vovedad"));
        WriteAll(m_results, Old);
    }

    void parkedRecordsGoFirstInTheirOrderAndOnlyToTheirFile()
    {
        // The folder "other" is not created: parking a record must work without the folder of its
        // results file.
        const QString elsewhere = m_state->filePath("other/Res.zub");
        m_parked->Park(m_results, Summary("ANNA"));
        m_parked->Park(elsewhere, Summary("BO"));
        m_parked->Park(m_results, Summary("CIA"));
        TDiskFileSteps disk;
        AppendSummary(m_results, Summary("DAN"), disk, *m_parked, m_results);
        QCOMPARE(ReadAll(m_results),
            Old + Bytes(Summary("ANNA")) + Bytes(Summary("CIA")) + Bytes(Summary("DAN")));
        QVERIFY(m_parked->For(m_results).isEmpty());
        QCOMPARE(m_parked->For(elsewhere).size(), 1);

        // A second save through the same object shows that the first one used the parked records
        // up: EVA follows DAN directly, with no second ANNA or CIA.
        AppendSummary(m_results, Summary("EVA"), disk, *m_parked, m_results);
        QCOMPARE(ReadAll(m_results),
            Old + Bytes(Summary("ANNA")) + Bytes(Summary("CIA")) + Bytes(Summary("DAN"))
                + Bytes(Summary("EVA")));
    }

    // The steps run from before anything is read to after the rename. The folder sync is the
    // hardest row, because the new file is already in place when it fails and the old one has to
    // come back.
    void aFailedSaveLeavesThemParkedForTheNext_data()
    {
        QTest::addColumn<FileStep>("step");
        QTest::newRow("lock") << FileStep::Lock;
        QTest::newRow("read") << FileStep::Read;
        QTest::newRow("write") << FileStep::Write;
        QTest::newRow("rename") << FileStep::Rename;
        QTest::newRow("folder sync") << FileStep::SyncDir;
    }
    void aFailedSaveLeavesThemParkedForTheNext()
    {
        // ANNA must stay parked through the failed save and be written by the next one. BO, the
        // failed save's own record, is absent from the final file: AppendSummary does not park it,
        // so that is left to its caller.
        QFETCH(FileStep, step);
        m_parked->Park(m_results, Summary("ANNA"));
        TDiskFileSteps disk;
        TFailingFileSteps failing(disk, step);
        QVERIFY_THROWS_EXCEPTION(
            EStreamError, AppendSummary(m_results, Summary("BO"), failing, *m_parked, m_results));
        QCOMPARE(ReadAll(m_results), Old);
        QCOMPARE(m_parked->For(m_results).size(), 1);

        AppendSummary(m_results, Summary("CIA"), disk, *m_parked, m_results);
        QCOMPARE(ReadAll(m_results), Old + Bytes(Summary("ANNA")) + Bytes(Summary("CIA")));
        QVERIFY(m_parked->For(m_results).isEmpty());
    }

    // The three rows are the states a killed save can leave: old file in place, new file in place,
    // and new file with a record added later. In the last one the file is longer than the claimed
    // content, so a plain comparison of the two would not recognise the finished save.
    void aClaimTellsWhetherTheSaveThatTookThemGotItsFileInPlace_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QByteArray>("appendedSince"); ///< by another user's game
        QTest::newRow("killed before the rename") << false << QByteArray();
        QTest::newRow("killed after the rename") << true << QByteArray();
        QTest::newRow("after the rename, another record since") << true << Bytes(Summary("OLA"));
    }
    void aClaimTellsWhetherTheSaveThatTookThemGotItsFileInPlace()
    {
        QFETCH(bool, renamed);
        QFETCH(QByteArray, appendedSince);
        m_parked->Park(m_results, Summary("ANNA"));
        // What a save that took the record leaves when killed between its steps.
        QList<TParkedRecords::Entry> taken = m_parked->For(m_results);
        // The claim is made with the whole content the save was about to put in place, including
        // BO, the record of the game that is killed.
        const QByteArray content = Old + Bytes(Summary("ANNA")) + Bytes(Summary("BO"));
        m_parked->Claim(taken, content);
        if (renamed)
            WriteAll(m_results, content + appendedSince);
        // Without the rename the next save turns Old into Old + ANNA + CIA. With it, ANNA is
        // already in the file, so only CIA is added and ANNA is dropped from the parked records.
        const QByteArray before = ReadAll(m_results);

        TDiskFileSteps disk;
        AppendSummary(m_results, Summary("CIA"), disk, *m_parked, m_results);
        QCOMPARE(ReadAll(m_results),
            before + (renamed ? QByteArray() : Bytes(Summary("ANNA"))) + Bytes(Summary("CIA")));
        QVERIFY(m_parked->For(m_results).isEmpty());
    }

    // What counts is the folder, not the file: once "gone" exists the record is no longer
    // stranded, although there is still no Res.zub in it. BO, whose folder exists, is not listed
    // at any time.
    void aRecordWhoseFolderIsGoneIsStranded()
    {
        const QString gone = m_state->filePath("gone/Res.zub");
        m_parked->Park(gone, Summary("ANNA"));
        m_parked->Park(m_results, Summary("BO"));
        QCOMPARE(m_parked->Stranded(), QStringList { gone });
        QVERIFY(QDir().mkpath(m_state->filePath("gone")));
        QVERIFY(m_parked->Stranded().isEmpty());
    }

    void aParkedFileIsTheOwnersAlone()
    {
        m_parked->Park(m_results, Summary("ANNA"));
        // In Qt's permission flags the last two hex digits are group and others, for example
        // 0x0040 for group read and 0x0004 for others' read. Masking with 0x0077 must therefore
        // leave nothing, for the folder and for the parked file in it.
        const QFileInfo folder(m_parked->Dir());
        QCOMPARE(folder.permissions() & 0x0077, QFile::Permissions());
        const QString file = m_parked->Dir() + "/" + m_parked->For(m_results).value(0).file;
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFile::Permissions());
    }

    void killsWhileParkingOrWritingThemLoseNoneAndWriteNoneTwice_data()
    {
        QTest::addColumn<bool>("whileParking");
        QTest::newRow("while parking") << true;
        QTest::newRow("while writing parked records") << false;
    }
    // Starts real processes and kills them at random moments, then counts the records by name. It
    // needs many kills that land inside the work, so the delay range is first measured and then
    // adjusted as the rounds go.
    void killsWhileParkingOrWritingThemLoseNoneAndWriteNoneTwice()
    {
        QFETCH(bool, whileParking);
        // A game that parks a record, or saves with the parked records, in a process of its own.
        const auto start = [&](const QString &name) {
            // The parent returns at once with the child's pid. The child leaves through _exit on
            // every path, so it does not run on into the rest of the test or flush output buffers
            // copied from the parent.
            const pid_t pid = ::fork();
            if (pid != 0)
                return pid;
            try {
                if (whileParking) {
                    m_parked->Park(m_results, Summary(name));
                } else {
                    TDiskFileSteps disk;
                    AppendSummary(m_results, Summary(name), disk, *m_parked, m_results);
                }
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        };
        // Takes the longest of three undisturbed runs and adds a fifth, so 2000 µs gives a window
        // of 2400 µs; it does not start below 500. The T records give each timed save a parked
        // record to write, as in the later rounds.
        qint64 windowUs = 500;
        for (int i = 0; i < 3; ++i) {
            m_parked->Park(m_results, Summary(QStringLiteral("T%1").arg(i)));
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(Wait(start(QStringLiteral("U%1").arg(i))), 0);
            windowUs = std::max(windowUs, clock.nsecsElapsed() / 1000 * 6 / 5);
        }
        // Every record that was parked, or whose save ended, must be there once; one whose
        // game was killed at most once.
        QStringList once = { "T0", "T1", "T2", "U0", "U1", "U2" };
        QStringList atMostOnce;

        // Printed in the failure messages so that the same sequence of delays can be drawn again.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int killed = 0;
        for (int round = 0; killed < 150 && round < 800; ++round) {
            // Two parked records per round give the save several to write and remove, so a kill
            // can fall between them. The parent has finished parking them before the child starts,
            // so both must turn up exactly once.
            if (!whileParking) {
                for (const char *suffix : { "A", "B" }) {
                    const QString name = QStringLiteral("P%1%2").arg(round).arg(suffix);
                    m_parked->Park(m_results, Summary(name));
                    once << name;
                }
            }
            const QString name = QStringLiteral("K%1").arg(round);
            const pid_t pid = start(name);
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(windowUs)));
            ::kill(pid, SIGKILL);
            // The child is collected only after the kill. Until then its pid stays taken even if
            // it has already ended, so the signal cannot reach another process.
            const int status = Wait(pid);
            // The status tells which came first. A killed game may or may not have got its record
            // through; one that exited by itself must have succeeded, so its record is required.
            if (WIFSIGNALED(status)) {
                ++killed;
                atMostOnce << name;
            } else {
                QCOMPARE(WEXITSTATUS(status), 0);
                once << name;
                // The kill came too late, so the window shrinks by a quarter, for example from
                // 2400 to 1800 and then 1350 µs, but not below 100.
                windowUs = std::max<qint64>(windowUs * 3 / 4, 100);
            }
            // A record is four lines, so any other remainder means that part of a record reached
            // the file.
            QCOMPARE(TStrings::SplitLines(ReadAll(m_results)).size() % 4, 0);
        }
        // With fewer kills the counts below would prove little, so running out of rounds fails the
        // test.
        QVERIFY2(killed >= 150, qPrintable(QString::number(killed)));

        // One undisturbed save brings in whatever is still parked or claimed. In the parking row
        // this is the save that writes the records of all the killing rounds.
        TDiskFileSteps disk;
        AppendSummary(m_results, Summary("LAST"), disk, *m_parked, m_results);
        once << "LAST";
        QVERIFY(m_parked->For(m_results).isEmpty());
        const QMap<QByteArray, int> names = Names(ReadAll(m_results));
        for (const QString &name : once)
            QVERIFY2(names.value(name.toLatin1()) == 1,
                qPrintable(QStringLiteral("seed %1: %2 written %3 times")
                               .arg(seed)
                               .arg(name)
                               .arg(names.value(name.toLatin1()))));
        for (const QString &name : atMostOnce)
            QVERIFY2(names.value(name.toLatin1()) <= 1,
                qPrintable(QStringLiteral("seed %1: %2 written twice").arg(seed).arg(name)));
        QCOMPARE(names.value("KIM"), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_game, m_state;
    QString m_results;
    std::unique_ptr<TParkedRecords> m_parked;
};

QTEST_GUILESS_MAIN(TstParkedRecords)
#include "tst_parkedrecords.moc"
