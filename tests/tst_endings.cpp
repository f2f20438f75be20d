#include "app/Endings.h"
#include "app/Operations.h"
#include "results/DateFormat.h"
#include "results/ResultsFile.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Every way a game can end writes its record once: signals, the session manager's order to
// quit, and the display going away. First in this process through the real windows, then with
// the real program as a child process.

namespace {

const QByteArray Old = "1/2/03\r\nResultat f\xF6r: KIM\r\nAntal R\xE4tt: 1   Antal Fel: 0\r\n \r\n";

TEdit *edit(const char *name)
{
    return Form1->Widget<TEdit>(name);
}

void answer(bool right)
{
    const int sum = edit("e1")->text().toInt() + edit("e2")->text().toInt();
    edit("e3")->setText(QString::number(right ? sum : sum + 1));
    Form1->knappkollaClick();
    Form1->knappnyttClick();
}

QByteArray Record(const QString &name, int right, int wrong, const DateLocale &locale)
{
    QByteArray bytes;
    for (const QByteArray &line :
        SummaryRecord(QDate::currentDate(), name, CountsLine(right, wrong), locale))
        bytes += line + "\r\n";
    return bytes;
}

/// Runs the event loop until the game ends it (0) or limitMs pass (7). A save may take
/// seconds on a disk that other tests keep busy.
int RunUntilTheGameEnds(int limitMs = 20000)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    timer.start(limitMs);
    return QApplication::exec();
}

/// Steps that send the game a signal in the middle of its save, then go on.
class TSignallingSteps final : public IFileSteps
{
public:
    TSignallingSteps(IFileSteps &real, int signo)
        : m_real(real)
        , m_signo(signo)
    { }
    bool Lock(const QString &target) override { return m_real.Lock(target); }
    void Unlock() override { m_real.Unlock(); }
    Opened Open(const QString &path) override { return m_real.Open(path); }
    bool Read(QByteArray &bytes) override { return m_real.Read(bytes); }
    void RemoveStale(const QString &target) override { m_real.RemoveStale(target); }
    QString CreateTemp(const QString &target) override { return m_real.CreateTemp(target); }
    bool Write(const QByteArray &bytes) override
    {
        ::raise(m_signo);
        ++writes;
        return m_real.Write(bytes);
    }
    bool Sync() override { return m_real.Sync(); }
    bool Close() override { return m_real.Close(); }
    bool Rename(const QString &temp, const QString &target) override
    {
        return m_real.Rename(temp, target);
    }
    bool SyncDir(const QString &dir) override { return m_real.SyncDir(dir); }
    bool RenameBack(const QString &temp, const QString &target) override
    {
        return m_real.RenameBack(temp, target);
    }
    void Discard(const QString &temp) override { m_real.Discard(temp); }

    int writes = 0;

private:
    IFileSteps &m_real;
    int m_signo;
};

/// Whether the process has its own handler for signo, as /proc tells.
bool Catches(qint64 pid, int signo)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signo - 1)) & 1;
    return false;
}

/// A game folder of its own: the seven sounds and a results file.
class GameFolder
{
public:
    GameFolder()
    {
        QVERIFY(dir.isValid());
        const QDir sounds(QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/sounds"));
        for (const QString &name : sounds.entryList({ "*.wav" }, QDir::Files))
            QVERIFY(QFile::copy(sounds.filePath(name), dir.filePath(name)));
        QFile results(dir.filePath(ResultsFileName));
        QVERIFY(results.open(QIODevice::WriteOnly));
        results.write(Old);
    }
    QByteArray results() const
    {
        QFile file(dir.filePath(ResultsFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// Starts the game in the folder, with the C locale's date; waits until it handles signals.
    void start(QProcess &game, const QString &platform, const QByteArray &display = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", platform);
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("LC_ALL", "C");
        if (!display.isEmpty())
            env.insert("DISPLAY", QString::fromLatin1(display));
        game.setProcessEnvironment(env);
        game.setWorkingDirectory(dir.path());
        game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        game.start(QStringLiteral(VOVEDAD_BINARY), QStringList());
        QVERIFY(game.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!Catches(game.processId(), SIGTERM) && clock.elapsed() < 10000)
            QThread::msleep(10);
        QVERIFY2(Catches(game.processId(), SIGTERM), "the game never took its signals");
    }
    QTemporaryDir dir;
};

} // namespace

class TstEndings : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsThePlayedGameWithItsRecord_data()
    {
        QTest::addColumn<int>("signo");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalEndsThePlayedGameWithItsRecord()
    {
        QFETCH(int, signo);
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        QTest::keyClicks(edit("mittnamn"), "lisa");
        for (const bool right : { true, false, true, true })
            answer(right);
        const TEndings endings([](bool canShowBox) { return Form1->EndGame(canShowBox); });
        QTimer::singleShot(0, [signo] { ::raise(signo); });
        QCOMPARE(RunUntilTheGameEnds(), 0);
        QCOMPARE(fixture.readResults(), Old + Record("LISA", 3, 1, DateLocale::System()));
        QVERIFY(fixture.reporter->errors.isEmpty());
    }

    void secondSignalDuringTheSaveWritesNoSecondRecord_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM, then SIGTERM") << SIGTERM << SIGTERM;
        QTest::newRow("SIGHUP, then SIGINT") << SIGHUP << SIGINT;
    }
    void secondSignalDuringTheSaveWritesNoSecondRecord()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        UiFixture fixture;
        fixture.writeResults(Old);
        TDiskFileSteps disk;
        auto signalling = std::make_shared<TSignallingSteps>(disk, second);
        fixture.create(0, signalling);
        Show(Form1);
        const TEndings endings([](bool canShowBox) { return Form1->EndGame(canShowBox); });
        QTimer::singleShot(0, [first] { ::raise(first); });
        QCOMPARE(RunUntilTheGameEnds(), 0);
        // Whatever the loop still delivers after the save is answered by the ended game.
        QCoreApplication::processEvents();
        QCOMPARE(signalling->writes, 1);
        QCOMPARE(fixture.readResults(), Old + Record("", 0, 0, DateLocale::System()));
    }

    void failedSaveOnASignalKeepsTheGameOpenForTheNext()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        const TEndings endings([](bool canShowBox) { return Form1->EndGame(canShowBox); });
        fixture.fileSteps->FailAt({ FileStep::Rename });
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QCOMPARE(RunUntilTheGameEnds(500), 7);
        QCOMPARE(fixture.reporter->errors, QStringList { "Stream write error." });
        QVERIFY(Form1->isVisible());
        QCOMPARE(fixture.readResults(), Old);

        fixture.fileSteps->FailAt({});
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QCOMPARE(RunUntilTheGameEnds(), 0);
        QCOMPARE(fixture.readResults(), Old + Record("", 0, 0, DateLocale::System()));
    }

    void sessionManagersOrderToQuitEndsTheGameOnce()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        Show(Form2);
        const TEndings endings([](bool canShowBox) { return Form1->EndGame(canShowBox); });
        QTimer::singleShot(0, [] {
            // What the session manager's "die" becomes in the toolkit, sent twice.
            for (int i = 0; i < 2; ++i) {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            }
        });
        QCOMPARE(RunUntilTheGameEnds(), 0);
        QCOMPARE(fixture.readResults(), Old + Record("", 0, 0, DateLocale::System()));
    }

    void signalIgnoredAtStartStaysIgnored()
    {
        UiFixture fixture;
        fixture.writeResults(Old);
        fixture.create();
        Show(Form1);
        struct sigaction ignore
        {
        }, was {};
        ignore.sa_handler = SIG_IGN;
        QCOMPARE(::sigaction(SIGHUP, &ignore, &was), 0);
        {
            const TEndings endings([](bool canShowBox) { return Form1->EndGame(canShowBox); });
            QTimer::singleShot(0, [] { ::raise(SIGHUP); });
            QCOMPARE(RunUntilTheGameEnds(500), 7);
            QCOMPARE(fixture.readResults(), Old);
        }
        struct sigaction after
        {
        };
        QCOMPARE(::sigaction(SIGHUP, &was, &after), 0);
        QVERIFY(after.sa_handler == SIG_IGN);
    }

    void signalToTheRunningGameLeavesOneRecord_data()
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("SIGTERM") << QList<int> { SIGTERM };
        QTest::newRow("SIGHUP") << QList<int> { SIGHUP };
        QTest::newRow("SIGINT") << QList<int> { SIGINT };
        QTest::newRow("SIGTERM and SIGINT at once") << QList<int> { SIGTERM, SIGINT };
    }
    void signalToTheRunningGameLeavesOneRecord()
    {
        QFETCH(QList<int>, sent);
        GameFolder folder;
        QProcess game;
        folder.start(game, "offscreen");
        for (const int signo : sent)
            QCOMPARE(::kill(pid_t(game.processId()), signo), 0);
        QVERIFY(game.waitForFinished(10000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);
        QCOMPARE(folder.results(), Old + Record("", 0, 0, DateLocale::FromLcTime("C")));
        QCOMPARE(QDir(folder.dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 8);
    }

    void displayGoingAwayLeavesTheRecord()
    {
        QProcess xvfb;
        xvfb.start(
            "Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24" });
        if (!xvfb.waitForStarted())
            QSKIP("no Xvfb (package xvfb)");
        QVERIFY(xvfb.waitForReadyRead(10000));
        const QByteArray display = ":" + xvfb.readAllStandardOutput().trimmed();

        GameFolder folder;
        QProcess game;
        folder.start(game, "xcb", display);
        // The main window is on the display before it goes.
        QElapsedTimer clock;
        clock.start();
        const auto mapped = [&display] {
            QProcess xwininfo;
            xwininfo.setStandardOutputFile(QProcess::nullDevice());
            xwininfo.setStandardErrorFile(QProcess::nullDevice());
            xwininfo.start("xwininfo", { "-display", display, "-name", "VOVEDAD +" });
            return xwininfo.waitForFinished() && xwininfo.exitCode() == 0;
        };
        while (!mapped() && clock.elapsed() < 10000)
            QThread::msleep(50);
        xvfb.kill();
        QVERIFY(xvfb.waitForFinished(5000));
        // The toolkit ends the program itself, with exit(); the record is written on the way.
        QVERIFY(game.waitForFinished(10000));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(folder.results(), Old + Record("", 0, 0, DateLocale::FromLcTime("C")));
    }
};

QTEST_MAIN(TstEndings)
#include "tst_endings.moc"
