// SPDX-License-Identifier: GPL-3.0-or-later
#include "SshShare.h"
#include "results/DateFormat.h"
#include "results/Errors.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "tests/SignalHandlers.h"

#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// A classroom's results folder on a file server that several computers mount: the folder is
// served by an sshd of the test's own and mounted through sshfs once for each computer, and the
// real game is run on each of them.

namespace {

const QByteArray Old = "1/2/03\r\nResultat f\xF6r: KIM\r\nAntal R\xE4tt: 1   Antal Fel: 0\r\n \r\n";
const QStringList Sounds
    = { "fel.wav", "g1.wav", "namvg.wav", "rätt.wav", "smack.wav", "tack.wav", "vinner.wav" };

/// The results file's name in the test's own folder, wherever the game's name points.
const QString ResultsName = QFileInfo(ResultsFileName).fileName();

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// The record a game that ends at once writes, in the C locale.
QByteArray EmptyRecord()
{
    QByteArray bytes;
    for (const QByteArray &line : SummaryRecord(
             QDate::currentDate(), QString(), CountsLine(0, 0), DateLocale::FromLcTime("C")))
        bytes += line + "\r\n";
    return bytes;
}

QList<QByteArray> Summary(const QString &name)
{
    return SummaryRecord(QDate(2001, 3, 9), name, CountsLine(1, 1), DateLocale::English());
}

QByteArray Bytes(const QList<QByteArray> &record)
{
    QByteArray bytes;
    for (const QByteArray &line : record)
        bytes += line + "\r\n";
    return bytes;
}

QStringList Entries(const QString &folder)
{
    QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

/// What the folder holds between saves: the sounds and the results.
QStringList Shared()
{
    QStringList entries = Sounds;
    entries << ResultsName;
    entries.sort();
    return entries;
}

/// Whether the folder comes to hold nothing but the sounds and the results. sshfs keeps a file
/// removed while still open under a hidden name until the close reaches it, a moment later.
bool LeftAsShared(const QString &folder)
{
    QElapsedTimer clock;
    clock.start();
    while (Entries(folder) != Shared() && clock.elapsed() < 3000)
        QThread::msleep(10);
    return Entries(folder) == Shared();
}

} // namespace

class TstSshShare : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        const QDir sounds(QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/sounds"));
        for (const QString &name : Sounds)
            QVERIFY(QFile::copy(sounds.filePath(name), m_folder->filePath(name)));
        WriteAll(m_folder->filePath(ResultsName), Old);
    }
    void cleanup() { m_folder.reset(); }

    void gamesEndingTogetherOnComputersSharingTheFolderKeepEveryRecord_data()
    {
        QTest::addColumn<int>("computers");
        QTest::addColumn<int>("rounds");
        QTest::newRow("10 pairs through two mounts") << 2 << 10;
        QTest::newRow("3 triples through three mounts") << 3 << 3;
    }
    void gamesEndingTogetherOnComputersSharingTheFolderKeepEveryRecord()
    {
        QFETCH(int, computers);
        QFETCH(int, rounds);
        if (QDir::isAbsolutePath(ResultsFileName) && ::geteuid() != 0)
            QSKIP("the build names an absolute results file: giving each game its mount there "
                  "needs root");
        TSshShare share;
        const QString why = share.Start(m_folder->path(), computers);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QByteArray expected = Old;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<QProcess>> games;
            for (int computer = 0; computer < computers; ++computer) {
                auto game = std::make_unique<QProcess>();
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("QT_QPA_PLATFORM", "offscreen");
                env.insert("SDL_AUDIODRIVER", "dummy");
                env.insert("LC_ALL", "C");
                env.remove("SESSION_MANAGER");
                game->setProcessEnvironment(env);
                game->setWorkingDirectory(share.Mount(computer));
                game->setProcessChannelMode(QProcess::ForwardedChannels);
                if (!QDir::isAbsolutePath(ResultsFileName)) {
                    game->start(QStringLiteral(VOVEDAD_BINARY), QStringList());
                } else {
                    // The game writes the build's absolute path: each computer's game sees its
                    // mount there, in a mount namespace of its own, and the real folder is
                    // never written.
                    game->start("unshare",
                        { "--mount", "--", "sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$3\"",
                            "sh", share.Mount(computer), QFileInfo(ResultsFileName).path(),
                            QStringLiteral(VOVEDAD_BINARY) });
                }
                QVERIFY(game->waitForStarted());
                games.push_back(std::move(game));
            }
            for (const auto &game : games) {
                QElapsedTimer clock;
                clock.start();
                while (!Catches(game->processId(), SIGTERM) && clock.elapsed() < 20000)
                    QThread::msleep(5);
                QVERIFY2(Catches(game->processId(), SIGTERM), "a game never took its signals");
            }
            // All end at the same instant, as a class does when the lesson ends.
            for (const auto &game : games)
                QCOMPARE(::kill(pid_t(game->processId()), SIGTERM), 0);
            for (const auto &game : games) {
                // A game whose save failed shows the error box and stays open.
                QVERIFY2(game->waitForFinished(20000), "a game stayed open: its save failed");
                QCOMPARE(game->exitStatus(), QProcess::NormalExit);
                QCOMPARE(game->exitCode(), 0);
                expected += EmptyRecord();
            }
            QVERIFY2(ReadAll(m_folder->filePath(ResultsName)) == expected,
                qPrintable(QStringLiteral("round %1: %2 of %3 bytes")
                               .arg(round)
                               .arg(ReadAll(m_folder->filePath(ResultsName)).size())
                               .arg(expected.size())));
            QVERIFY2(
                LeftAsShared(m_folder->path()), qPrintable(Entries(m_folder->path()).join(' ')));
        }
    }

    void aLiveSaveOnAnotherComputerIsNeverBrokenAndADeadOnesLockIsTakenOver()
    {
        TSshShare share;
        const QString why = share.Start(m_folder->path(), 2);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const QString here = share.Mount(0) + QStringLiteral("/Res.zub");
        const QString there = share.Mount(1) + QStringLiteral("/Res.zub");

        // A save on the other computer that holds its lock longer than this one waits.
        {
            TDiskFileSteps other({ .host = "pc-7" });
            QVERIFY(other.Lock(there));
            const QByteArray lock = ReadAll(TDiskFileSteps::LockFileOf(there));
            TDiskFileSteps impatient({ .lockWait = std::chrono::milliseconds(1000) });
            QVERIFY_THROWS_EXCEPTION(EFOpenError, AppendSummary(here, Summary("OLLE"), impatient));
            QCOMPARE(ReadAll(TDiskFileSteps::LockFileOf(here)), lock);
            QCOMPARE(ReadAll(m_folder->filePath(ResultsName)), Old);
            other.Unlock();
        }
        TDiskFileSteps disk;
        AppendSummary(here, Summary("OLLE"), disk);
        QCOMPARE(ReadAll(m_folder->filePath(ResultsName)), Old + Bytes(Summary("OLLE")));

        // The other computer was switched off in the middle of a save, 40 s ago by the
        // server's clock, which its files carry.
        const TFolderLock holder({ .host = "pc-7" });
        WriteAll(TDiskFileSteps::LockFileOf(there), holder.HolderText("5eed"));
        WriteAll(share.Mount(1) + "/.Res.zub.5eed.tmp", "half a file");
        for (const QString &name :
            { QStringLiteral(".Res.zub.lock"), QStringLiteral(".Res.zub.5eed.tmp") }) {
            const timespec then { std::time(nullptr) - 40, 0 };
            const timespec times[2] = { then, then };
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_folder->filePath(name)).constData(),
                         times, 0),
                0);
        }
        AppendSummary(here, Summary("LISA"), disk);
        QCOMPARE(ReadAll(m_folder->filePath(ResultsName)),
            Old + Bytes(Summary("OLLE")) + Bytes(Summary("LISA")));
        QVERIFY2(LeftAsShared(m_folder->path()), qPrintable(Entries(m_folder->path()).join(' ')));
    }

private:
    /// The folder on the file server.
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(TstSshShare)
#include "tst_sshshare.moc"
