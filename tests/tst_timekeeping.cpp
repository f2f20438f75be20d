// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over and the eating timelines keep time: measured on the clock, against an exact
// timer of the same period started with them, which a busy machine delays just as much. Runs
// alone (the suite gives it no neighbours) all the same.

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

/// When a tick came, in ms from the start, beside when the same tick of an exact timer of the
/// period started at the same moment came.
struct TickTime
{
    qint64 game;
    qint64 exact;
};

/// Runs the event loop until a tick counter has changed `ticks` times and returns when each
/// change came, in ms from the call, with the exact timer's ticks; gives up after `limitMs`.
std::vector<TickTime> TickTimes(
    const std::function<int()> &tickCount, int ticks, int periodMs, int limitMs)
{
    std::vector<TickTime> times;
    std::vector<qint64> exact;
    bool overdue = false;
    // Stopped on return: a single shot left pending would write into a later call's frame.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&overdue] { overdue = true; });
    limit.start(limitMs);
    QElapsedTimer clock;
    clock.start();
    // A precise repeating timer is due at whole periods from its start, whenever it ran last.
    QTimer reference;
    reference.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reference, &QTimer::timeout, [&] { exact.push_back(clock.elapsed()); });
    reference.start(periodMs);
    int last = tickCount();
    while (int(times.size()) < ticks && !overdue) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (tickCount() != last) {
            times.push_back({ clock.elapsed(), -1 });
            last = tickCount();
        }
    }
    // The exact tick may come in the same turn of the loop as the game's, or just after.
    while (exact.size() < times.size() && !overdue)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (std::size_t k = 0; k < times.size() && k < exact.size(); ++k)
        times[k].exact = exact[k];
    return times;
}

/// Checks that the k-th tick comes k periods after the start, within 1 %, as the exact timer's
/// does: a busy machine delays both alike, while a timeline that drifts or is not precise falls
/// behind it or strays from it.
void ComparePeriods(const std::vector<TickTime> &times, int ticks, int periodMs)
{
    QCOMPARE(int(times.size()), ticks);
    for (int k = 1; k <= ticks; ++k) {
        const TickTime &t = times[k - 1];
        QVERIFY2(t.exact >= 0 && std::abs(t.game - t.exact) * 100 <= periodMs,
            qPrintable(QStringLiteral("tick %1 at %2 ms, the exact one at %3 ms (due at %4)")
                           .arg(k)
                           .arg(t.game)
                           .arg(t.exact)
                           .arg(qint64(k) * periodMs)));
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
        const auto times = TickTimes([] { return Form1->TickCount(); }, 3, 1000, 6000);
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
        const auto times = TickTimes([] { return Form2->TickCount(3); }, 2, 2000, 8000);
        ComparePeriods(times, 2, 2000);
        QVERIFY(Find<QWidget>(Form2, "m3a")->isVisibleTo(Form2));
    }
};

QTEST_MAIN(TstTimekeeping)
#include "tst_timekeeping.moc"
