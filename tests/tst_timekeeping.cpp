// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over and the eating timelines keep time, measured on the clock. Runs alone (the
// suite gives it no neighbours), since a busy machine delays any timer.

#include "app/Operations.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <vector>

// The sanitizers slow every handler: what a test would time there is the load, not the timer.
// Timing is checked in the plain build.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_TIMING_UNDER_SANITIZERS() QSKIP("timing is checked in the build without sanitizers")
#else
#define SKIP_TIMING_UNDER_SANITIZERS()                                                             \
    do {                                                                                           \
    } while (false)
#endif

namespace {

/// Runs the event loop until a tick counter has changed `ticks` times and returns when each
/// change came, in ms from the call; gives up after `limitMs`.
std::vector<qint64> TickTimes(const std::function<int()> &tickCount, int ticks, int limitMs)
{
    std::vector<qint64> times;
    bool overdue = false;
    // Stopped on return: a single shot left pending would write into a later call's frame.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&overdue] { overdue = true; });
    limit.start(limitMs);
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
void ComparePeriods(const std::vector<qint64> &times, int ticks, int periodMs)
{
    QCOMPARE(int(times.size()), ticks);
    for (int k = 1; k <= ticks; ++k) {
        const qint64 late = times[k - 1] - qint64(k) * periodMs;
        QVERIFY2(std::abs(late) * 100 <= periodMs,
            qPrintable(QStringLiteral("tick %1 at %2 ms").arg(k).arg(times[k - 1])));
    }
}

} // namespace

class TstTimekeeping : public QObject
{
    Q_OBJECT

private slots:
    void handOverKeepsTimeWithinOnePercent()
    {
        SKIP_TIMING_UNDER_SANITIZERS();
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        for (int i = 0; i < TExercise::WinTarget; ++i)
            AnswerANewProblemRight();
        const std::vector<qint64> times = TickTimes([] { return Form1->TickCount(); }, 3, 6000);
        ComparePeriods(times, 3, 1000);
        QVERIFY(Form2->isVisible());
    }

    void eatingKeepsTimeWithinOnePercent()
    {
        SKIP_TIMING_UNDER_SANITIZERS();
        UiFixture fixture;
        fixture.create();
        Show(Form2);
        Form2->glass3litenClick();
        const std::vector<qint64> times = TickTimes([] { return Form2->TickCount(3); }, 2, 8000);
        ComparePeriods(times, 2, 2000);
        QVERIFY(Find<QWidget>(Form2, "m3a")->isVisibleTo(Form2));
    }
};

QTEST_MAIN(TstTimekeeping)
#include "tst_timekeeping.moc"
