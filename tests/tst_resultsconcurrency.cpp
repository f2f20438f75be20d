// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "testing/DyingFileSteps.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Games as separate processes on one results file of 100,000 records: two ending at the same
// moment, and games killed in the middle of their save, at random moments and at every step.

namespace {

const QDate Friday(2001, 3, 9);
/// The file the games share, in the folder the test runs in.
const QString File = QStringLiteral("Res.zub");
constexpr int Records = 100000;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList FolderEntries()
{
    QStringList entries = QDir::current().entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

QList<QByteArray> Summary(const QString &name, int right, int wrong)
{
    return SummaryRecord(Friday, name, CountsLine(right, wrong), DateLocale::English());
}

QByteArray Bytes(const QList<QByteArray> &record)
{
    QByteArray bytes;
    for (const QByteArray &line : record)
        bytes += line + "\r\n";
    return bytes;
}

/// A file of many earlier games, as a class that has played for years leaves.
QByteArray LongFile()
{
    QByteArray bytes;
    bytes.reserve(Records * 60);
    for (int i = 0; i < Records; ++i)
        bytes += Bytes(Summary(QStringLiteral("BARN%1").arg(i % 997), i % 19, i % 7));
    return bytes;
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// A game's exit summary in a process of its own, started once the parent closes the pipe go
/// (at once without one); exits 0 when the summary was written. It waits for the other's save
/// for as long as any save takes on a busy machine and disk: what counts here is what is kept.
pid_t StartSave(const QList<QByteArray> &record, const int *go,
    TDiskOptions options = { .lockWait = std::chrono::milliseconds(60000) })
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (go) {
        ::close(go[1]);
        char byte;
        while (::read(go[0], &byte, 1) < 0 && errno == EINTR) { }
    }
    int code = 0;
    try {
        TDiskFileSteps disk(options);
        AppendSummary(File, record, disk);
    } catch (...) {
        code = 1;
    }
    ::_exit(code);
}

/// A game's exit summary in a process of its own that kills itself at the moment of the step.
pid_t StartDyingSave(const QList<QByteArray> &record, TDiskOptions options, FileStep step,
    TDyingFileSteps::Moment moment)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    try {
        TDiskFileSteps disk(options);
        TDyingFileSteps dying(disk, step, moment);
        AppendSummary(File, record, dying);
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

} // namespace

class TstResultsConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    void cleanup()
    {
        QDir::setCurrent(m_home);
        m_dir.reset();
    }

    void twoGamesEndingTogetherKeepBothRecords()
    {
        QByteArray before = LongFile();
        WriteAll(File, before);
        for (int round = 0; round < 100; ++round) {
            const auto lisa = Summary(QStringLiteral("LISA"), round, 1);
            const auto olle = Summary(QStringLiteral("OLLE"), round, 2);
            int go[2];
            QCOMPARE(::pipe(go), 0);
            const pid_t first = StartSave(lisa, go);
            const pid_t second = StartSave(olle, go);
            ::close(go[0]);
            ::close(go[1]); // both start at once
            QCOMPARE(Wait(first), 0);
            QCOMPARE(Wait(second), 0);

            const QByteArray after = ReadAll(File);
            const QByteArray lisaFirst = before + Bytes(lisa) + Bytes(olle);
            const QByteArray olleFirst = before + Bytes(olle) + Bytes(lisa);
            QVERIFY2(after == lisaFirst || after == olleFirst,
                qPrintable(QStringLiteral("round %1 kept %2 of %3 bytes")
                               .arg(round)
                               .arg(after.size())
                               .arg(lisaFirst.size())));
            before = after;
        }
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
    }

    void killsDuringTheSaveLeaveNothingBehind_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed temporary file") << true;
        QTest::newRow("named temporary file") << false;
    }
    void killsDuringTheSaveLeaveNothingBehind()
    {
        QFETCH(bool, unnamed);
        const TDiskOptions options { .unnamedTemp = unnamed };
        const QByteArray base = LongFile();
        WriteAll(File, base);
        const auto kim = Summary(QStringLiteral("KIM"), 3, 4);
        const QByteArray record = Bytes(kim);

        // How long a save takes here at most, so the kills fall inside saves.
        qint64 saveUs = 1000;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(Wait(StartSave(kim, nullptr, options)), 0);
            saveUs = std::max(saveUs, clock.nsecsElapsed() / 1000);
        }
        // A save timed while the machine was busy is longer than the later ones: each kill that
        // comes too late narrows the window, so that the kills keep falling inside saves.
        qint64 windowUs = saveUs + saveUs / 5;

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int leftBehind = 0;
        int killed = 0;
        QByteArray before = ReadAll(File); // with the records of the timed saves
        // Until 200 kills have fallen inside a save; a busy machine lets more saves end first.
        for (int round = 0; killed < 200 && round < 1000; ++round) {
            const pid_t pid = StartSave(kim, nullptr, options);
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(windowUs)));
            ::kill(pid, SIGKILL);
            const int status = Wait(pid);
            if (WIFSIGNALED(status))
                ++killed;
            else
                windowUs = std::max<qint64>(windowUs * 3 / 4, 100);
            leftBehind += FolderEntries().size() > 1 ? 1 : 0;

            // Whatever the kill interrupted, the file is the whole old one or the whole new one.
            const QByteArray now = ReadAll(File);
            QVERIFY2(now == before || now == before + record,
                qPrintable(QStringLiteral("round %1, seed %2: %3 bytes after %4")
                               .arg(round)
                               .arg(seed)
                               .arg(now.size())
                               .arg(before.size())));
            before = now;
        }
        QVERIFY2(killed >= 200, qPrintable(QString::number(killed)));
        QVERIFY2(leftBehind > 0, qPrintable(QStringLiteral("seed %1").arg(seed)));

        const QByteArray beforeLast = ReadAll(File);
        QCOMPARE(Wait(StartSave(Summary(QStringLiteral("LISA"), 18, 0), nullptr, options)), 0);
        QCOMPARE(ReadAll(File), beforeLast + Bytes(Summary("LISA", 18, 0)));
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
    }

    void killedAtEachStepOfTheSaveTheFileIsTheOldOrTheNew_data()
    {
        using Moment = TDyingFileSteps::Moment;
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<FileStep>("step");
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<bool>("saved"); // the new file is in place
        const std::pair<FileStep, const char *> steps[]
            = { { FileStep::Lock, "lock" }, { FileStep::Open, "open" }, { FileStep::Read, "read" },
                  { FileStep::CreateTemp, "create" }, { FileStep::Write, "write" },
                  { FileStep::Sync, "sync" }, { FileStep::Close, "close" },
                  { FileStep::Rename, "rename" }, { FileStep::SyncDir, "folder sync" } };
        for (const bool unnamed : { true, false }) {
            for (const auto &[step, name] : steps) {
                const bool renamed = step == FileStep::SyncDir;
                const QString row = QStringLiteral("%1, %2 temporary file")
                                        .arg(name, unnamed ? "unnamed" : "named");
                QTest::newRow(qPrintable(QStringLiteral("before ") + row))
                    << unnamed << step << Moment::Before << renamed;
                if (step == FileStep::Write)
                    QTest::newRow(qPrintable(QStringLiteral("halfway through ") + row))
                        << unnamed << step << Moment::Halfway << false;
                QTest::newRow(qPrintable(QStringLiteral("after ") + row))
                    << unnamed << step << Moment::After << (renamed || step == FileStep::Rename);
            }
        }
    }
    void killedAtEachStepOfTheSaveTheFileIsTheOldOrTheNew()
    {
        QFETCH(bool, unnamed);
        QFETCH(FileStep, step);
        QFETCH(TDyingFileSteps::Moment, moment);
        QFETCH(bool, saved);
        const TDiskOptions options { .unnamedTemp = unnamed };
        const QByteArray old = Bytes(Summary(QStringLiteral("OLLE"), 17, 2));
        WriteAll(File, old);
        const auto kim = Summary(QStringLiteral("KIM"), 3, 4);

        const int status = Wait(StartDyingSave(kim, options, step, moment));
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const QByteArray afterKill = saved ? old + Bytes(kim) : old;
        QCOMPARE(ReadAll(File), afterKill);

        // The next game's save takes over whatever the killed one left, and only that.
        const auto lisa = Summary(QStringLiteral("LISA"), 18, 0);
        QCOMPARE(Wait(StartSave(lisa, nullptr, options)), 0);
        QCOMPARE(ReadAll(File), afterKill + Bytes(lisa));
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
    }

private:
    QString m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TstResultsConcurrency)
#include "tst_resultsconcurrency.moc"
