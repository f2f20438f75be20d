#pragma once

// What every window test needs: the windows built with a recording reporter and sound service,
// a fixed screen and clock, file steps that can be made to fail, and a working directory of its
// own holding the results file. It puts back the working directory and destroys the windows.

#include "app/Services.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "testing/FailingFileSteps.h"
#include "testing/FakeSound.h"
#include "testing/FixedScreen.h"
#include "testing/RecordingReporter.h"
#include "ui/Forms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

// The sanitizers slow every handler and, with their parallel runs, the whole machine: what a
// test would time there is the load, not the timer. Timing is checked in the plain build.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_TIMING_UNDER_SANITIZERS() QSKIP("timing is checked in the build without sanitizers")
#else
#define SKIP_TIMING_UNDER_SANITIZERS()                                                             \
    do {                                                                                           \
    } while (false)
#endif

/// Runs the event loop until a tick counter has changed `ticks` times and returns when each
/// change came, in ms from the call; gives up after `limitMs`.
inline std::vector<qint64> TickTimes(const std::function<int()> &tickCount, int ticks, int limitMs)
{
    std::vector<qint64> times;
    bool overdue = false;
    QTimer::singleShot(limitMs, [&overdue] { overdue = true; });
    QElapsedTimer clock;
    clock.start();
    int last = tickCount();
    while (int(times.size()) < ticks && !overdue) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (tickCount() != last) {
            times.push_back(clock.elapsed());
            last = tickCount();
        }
    }
    return times;
}

/// Checks that the k-th of the times comes k periods after the start, within 1 %.
inline void ComparePeriods(const std::vector<qint64> &times, int ticks, int periodMs)
{
    QCOMPARE(int(times.size()), ticks);
    for (int k = 1; k <= ticks; ++k) {
        const qint64 late = times[k - 1] - qint64(k) * periodMs;
        QVERIFY2(std::abs(late) * 100 <= periodMs,
            qPrintable(QStringLiteral("tick %1 at %2 ms").arg(k).arg(times[k - 1])));
    }
}

class UiFixture
{
    TDiskFileSteps m_disk; ///< first, as fileSteps passes its steps on to it

public:
    explicit UiFixture(int screenWidth = 800, int screenHeight = 600, int ppi = 96)
        : screen(std::make_shared<TFixedScreen>(screenWidth, screenHeight, ppi))
        , sound(std::make_shared<FakeSoundService>())
        , reporter(std::make_shared<RecordingReporter>())
        , fileSteps(std::make_shared<TFailingFileSteps>(m_disk))
    {
        QVERIFY(dir.isValid());
        m_previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    ~UiFixture()
    {
        DestroyForms();
        QDir::setCurrent(m_previous);
    }
    UiFixture(const UiFixture &) = delete;
    UiFixture &operator=(const UiFixture &) = delete;

    void writeResults(const QByteArray &content)
    {
        QFile file(dir.filePath(ResultsFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readResults() const
    {
        QFile file(dir.filePath(ResultsFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// The doubles, with the exercise's clock reading what setClock last set.
    TServices services()
    {
        return { .msOfDayUtc = [this] { return m_ms; },
            .screen = screen,
            .sound = sound,
            .reporter = reporter,
            .fileSteps = fileSteps };
    }
    /// Creates the four windows with the exercise's clock at ms of the day, saving through
    /// steps instead of fileSteps when given.
    void create(int ms = 0, std::shared_ptr<IFileSteps> steps = nullptr)
    {
        m_ms = ms;
        TServices withSteps = services();
        if (steps)
            withSteps.fileSteps = std::move(steps);
        CreateForms(withSteps);
    }
    void setClock(int ms) { m_ms = ms; }

    QTemporaryDir dir;
    std::shared_ptr<TFixedScreen> screen;
    std::shared_ptr<FakeSoundService> sound;
    std::shared_ptr<RecordingReporter> reporter;
    std::shared_ptr<TFailingFileSteps> fileSteps;

private:
    QString m_previous;
    int m_ms = 0;
};
