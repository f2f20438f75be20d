// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/DateFormat.h"
#include "results/Errors.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The save lock between computers: the advisory lock may fail without stopping a save, a lock
// whose holder died is taken over, and a live holder's never is.

namespace {

/// The results file's name in the test's own folder, wherever the game's name points.
const QString ResultsName = QFileInfo(ResultsFileName).fileName();

const QDate Friday(2001, 3, 9);
const QByteArray Old = "1/2/03\r\nResultat f\xF6r: KIM\r\nAntal R\xE4tt: 1   Antal Fel: 0\r\n \r\n";
const QString LockFile = QStringLiteral(".Res.zub.lock");
/// A wait for the lock that no save outlasts, however busy the machine and its disk: for games
/// saving together, where what counts is that every record is kept, not how quickly.
constexpr std::chrono::milliseconds Patient { 60000 };

QList<QByteArray> Summary(const QString &name)
{
    return SummaryRecord(Friday, name, CountsLine(3, 1), DateLocale::English());
}

QByteArray Bytes(const QList<QByteArray> &record)
{
    QByteArray bytes;
    for (const QByteArray &line : record)
        bytes += line + "\r\n";
    return bytes;
}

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

void SetAge(const QString &path, int seconds)
{
    const timespec then { std::time(nullptr) - seconds, 0 };
    const timespec times[2] = { then, then };
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QStringList FolderEntries()
{
    QStringList entries = QDir::current().entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

int FlockError = 0;
int FailingFlock(int, int)
{
    errno = FlockError;
    return -1;
}

/// A pid that named a process of this boot a moment ago and names none now.
qint64 DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

/// The lock text of a holder, with one line replaced.
QByteArray WithField(QByteArray text, const QByteArray &key, const QByteArray &value)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines)
        if (line.startsWith(key + ' '))
            line = key + ' ' + value;
    return lines.join('\n');
}

/// Saves in a process of its own once go is closed; exits 0 when the record was written.
pid_t StartSave(const QString &name, const int *go, TDiskOptions options)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::close(go[1]);
    char byte;
    while (::read(go[0], &byte, 1) < 0 && errno == EINTR) { }
    int code = 0;
    try {
        TDiskFileSteps disk(options);
        AppendSummary(ResultsName, Summary(name), disk);
    } catch (...) {
        code = 1;
    }
    ::_exit(code);
}

int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// Games that all end at the same moment; the number of them that saved.
int SaveTogether(const QStringList &names, TDiskOptions options)
{
    int go[2];
    if (::pipe(go) != 0)
        return -1;
    QList<pid_t> games;
    for (const QString &name : names)
        games.append(StartSave(name, go, options));
    ::close(go[0]);
    ::close(go[1]);
    int saved = 0;
    for (const pid_t game : games)
        saved += Wait(game) == 0 ? 1 : 0;
    return saved;
}

/// Whether the file holds each record once, in any order, after old.
bool HoldsEachOnce(const QByteArray &file, const QStringList &names)
{
    if (!file.startsWith(Old))
        return false;
    qsizetype size = Old.size();
    for (const QString &name : names) {
        const QByteArray record = Bytes(Summary(name));
        if (file.count(record) != 1)
            return false;
        size += record.size();
    }
    return file.size() == size;
}

} // namespace

class TstSaveLock : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        WriteAll(ResultsName, Old);
    }
    void cleanup()
    {
        QDir::setCurrent(m_home);
        m_dir.reset();
    }

    void failingAdvisoryLockNeverStopsASave_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("no lock service (ENOLCK)") << ENOLCK;
        QTest::newRow("not supported (EOPNOTSUPP)") << EOPNOTSUPP;
        QTest::newRow("no such call (ENOSYS)") << ENOSYS;
    }
    void failingAdvisoryLockNeverStopsASave()
    {
        QFETCH(int, error);
        FlockError = error;
        const TDiskOptions options { .lockWait = Patient, .flock = FailingFlock };
        TDiskFileSteps disk(options);
        AppendSummary(ResultsName, Summary("LISA"), disk);
        QCOMPARE(ReadAll(ResultsName), Old + Bytes(Summary("LISA")));
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });

        // The lock file alone still keeps games ending together apart.
        QStringList names;
        for (int round = 0; round < 10; ++round) {
            const QStringList pair
                = { QStringLiteral("A%1").arg(round), QStringLiteral("B%1").arg(round) };
            QCOMPARE(SaveTogether(pair, options), 2);
            names += pair;
        }
        QVERIFY(HoldsEachOnce(ReadAll(ResultsName), QStringList { "LISA" } + names));
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
    }

    void staleLockIsTakenOverAndALiveOneNever_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("heldHere");
        QTest::addColumn<bool>("taken");
        const auto row = [](const char *name, const char *key, const QByteArray &value, int age,
                             bool heldHere, bool taken) {
            QTest::newRow(name) << QByteArray(key) << value << age << heldHere << taken;
        };
        row("a game of this computer that died", "pid", QByteArray::number(DeadPid()), 0, false,
            true);
        row("its pid now another process's", "start", "1", 0, false, true);
        row("a live game of this computer, an hour old", "", "", 3600, false, false);
        row("another computer, 20 s old", "host", "pc-7", 20, false, false);
        row("another computer, 40 s old", "host", "pc-7", 40, false, true);
        row("another computer, an hour old, its lock held through this one", "host", "pc-7", 3600,
            true, false);
        row("an earlier boot of this computer, 10 s old", "boot", "0f0f", 10, false, false);
        row("an earlier boot of this computer, 40 s old", "boot", "0f0f", 40, false, true);
        row("not written yet, 5 s old", "*", "", 5, false, false);
        row("not written yet, an hour old", "*", "", 3600, false, true);
    }
    void staleLockIsTakenOverAndALiveOneNever()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(int, age);
        QFETCH(bool, heldHere);
        QFETCH(bool, taken);
        const TFolderLock holder({});
        QByteArray text = holder.HolderText("5eed");
        text = key == "*" ? QByteArray() : WithField(text, key, value);
        WriteAll(LockFile, text);
        WriteAll(".Res.zub.5eed.tmp", "its half-written file");
        SetAge(LockFile, age);
        SetAge(".Res.zub.5eed.tmp", age);
        const int fd = ::open(QFile::encodeName(LockFile).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        if (heldHere)
            QCOMPARE(::flock(fd, LOCK_EX), 0);

        QElapsedTimer clock;
        clock.start();
        // A live holder is waited for a short while here; a stale lock is taken over at once,
        // not when the wait runs out: well within it, however slowly a busy disk syncs the save.
        const std::chrono::milliseconds wait(taken ? 20000 : 300);
        TDiskFileSteps disk({ .lockWait = wait });
        try {
            AppendSummary(ResultsName, Summary("OLLE"), disk);
            QVERIFY2(taken, "the lock of a live game was broken");
            QCOMPARE(ReadAll(ResultsName), Old + Bytes(Summary("OLLE")));
            // With the lock, the file of the save that died.
            QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
            QVERIFY2(
                clock.elapsed() < wait.count() / 2, qPrintable(QString::number(clock.elapsed())));
        } catch (const EFOpenError &e) {
            QVERIFY2(!taken, "a stale lock was not taken over");
            QCOMPARE(e.Message(), QStringLiteral("Cannot open file Res.zub"));
            QCOMPARE(ReadAll(LockFile), text);
            QCOMPARE(ReadAll(ResultsName), Old);
            QCOMPARE(
                FolderEntries(), (QStringList { ".Res.zub.5eed.tmp", ".Res.zub.lock", "Res.zub" }));
        }
        ::close(fd);
    }

    void gamesEndingTogetherAfterADeadHolderKeepEveryRecord()
    {
        // All of them find the dead holder's lock at once; one takes it over, none a fresh one.
        QStringList names;
        for (int round = 0; round < 5; ++round) {
            const TFolderLock holder({});
            WriteAll(LockFile,
                WithField(holder.HolderText("dead"), "pid", QByteArray::number(DeadPid())));
            QStringList together;
            for (int game = 0; game < 6; ++game)
                together += QStringLiteral("R%1G%2").arg(round).arg(game);
            QCOMPARE(SaveTogether(together, { .lockWait = Patient }), together.size());
            names += together;
        }
        QVERIFY(HoldsEachOnce(ReadAll(ResultsName), names));
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
    }

    void markOfAGameKilledWhileBreakingALockGoesWithTheNextSave()
    {
        // Killed after it made its mark and removed the stale lock: no lock is left to break,
        // so the next save must clear the mark, while a live breaker's mark stays.
        const TFolderLock holder({});
        const QString mark = LockFile + QStringLiteral(".break");
        WriteAll(mark, WithField(holder.HolderText("dead"), "pid", QByteArray::number(DeadPid())));
        TDiskFileSteps disk(TDiskOptions {});
        AppendSummary(ResultsName, Summary("LISA"), disk);
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });

        WriteAll(mark, holder.HolderText("live"));
        AppendSummary(ResultsName, Summary("KIM"), disk);
        QCOMPARE(ReadAll(ResultsName), Old + Bytes(Summary("LISA")) + Bytes(Summary("KIM")));
        QCOMPARE(
            FolderEntries(), (QStringList { QStringLiteral(".Res.zub.lock.break"), "Res.zub" }));
    }

private:
    QString m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TstSaveLock)
#include "tst_savelock.moc"
