#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Games as separate processes on one results file of 100,000 records: two ending at the same
// moment, and games killed in the middle of their save.

namespace {

const QDate Friday(2001, 3, 9);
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
/// (at once without one); exits 0 when the summary was written.
pid_t StartSave(const QList<QByteArray> &record, const int *go, TDiskOptions options = {})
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
        AppendSummary(ResultsFileName, record, disk);
    } catch (...) {
        code = 1;
    }
    ::_exit(code);
}

int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

} // namespace

class TestResultsConcurrency : public QObject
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
        WriteAll(ResultsFileName, before);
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

            const QByteArray after = ReadAll(ResultsFileName);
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
        WriteAll(ResultsFileName, base);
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

        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int leftBehind = 0;
        int killed = 0;
        for (int round = 0; round < 200; ++round) {
            const pid_t pid = StartSave(kim, nullptr, options);
            std::this_thread::sleep_for(
                std::chrono::microseconds(random.bounded(saveUs + saveUs / 5)));
            ::kill(pid, SIGKILL);
            const int status = Wait(pid);
            killed += WIFSIGNALED(status) ? 1 : 0;
            leftBehind += FolderEntries().size() > 1 ? 1 : 0;

            // Whatever the kill interrupted, the file holds whole records only.
            const QByteArray now = ReadAll(ResultsFileName);
            const qsizetype added = now.size() - base.size();
            QVERIFY2(added >= 0 && added % record.size() == 0 && now.startsWith(base)
                    && now.endsWith(record),
                qPrintable(QStringLiteral("round %1, seed %2").arg(round).arg(seed)));
        }
        // The kills did fall inside saves; otherwise this test would show nothing.
        QVERIFY2(killed >= 50, qPrintable(QString::number(killed)));
        QVERIFY2(leftBehind > 0, qPrintable(QStringLiteral("seed %1").arg(seed)));

        const QByteArray beforeLast = ReadAll(ResultsFileName);
        QCOMPARE(Wait(StartSave(Summary(QStringLiteral("LISA"), 18, 0), nullptr, options)), 0);
        QCOMPARE(ReadAll(ResultsFileName), beforeLast + Bytes(Summary("LISA", 18, 0)));
        QCOMPARE(FolderEntries(), QStringList { "Res.zub" });
    }

private:
    QString m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestResultsConcurrency)
#include "tst_resultsconcurrency.moc"
