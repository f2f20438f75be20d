#pragma once

// What every window test needs: a recording reporter and sound service, a fixed screen and
// clock, and a working directory of its own holding a results file.

#include "app/Reporter.h"
#include "app/Screen.h"
#include "sound/FakeSound.h"
#include "ui/Forms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

class RecordingReporter : public IReporter
{
public:
    void ErrorBox(const QString &text) override { errors << text; }
    void StartupReport(const QString &text) override { startup << text; }
    QStringList errors;
    QStringList startup;
};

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
public:
    explicit UiFixture(int screenWidth = 800, int screenHeight = 600, int ppi = 96)
        : sound(std::make_shared<FakeSoundService>())
        , reporter(std::make_shared<RecordingReporter>())
    {
        QVERIFY(dir.isValid());
        m_previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        SetSoundService(sound);
        SetReporter(reporter);
        SetScreen(std::make_shared<TFixedScreen>(screenWidth, screenHeight, ppi));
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
        QFile file(dir.filePath("Res.zub"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readResults() const
    {
        QFile file(dir.filePath("Res.zub"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// Creates the four windows with the exercise's clock at ms of the day.
    void create(int ms = 0)
    {
        m_ms = ms;
        CreateForms({ [this] { return m_ms; } });
    }
    void setClock(int ms) { m_ms = ms; }

    QTemporaryDir dir;
    std::shared_ptr<FakeSoundService> sound;
    std::shared_ptr<RecordingReporter> reporter;

private:
    QString m_previous;
    int m_ms = 0;
};
