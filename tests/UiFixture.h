#pragma once

// What every window test needs: a recording reporter and sound service, a fixed screen and
// clock, and a working directory of its own holding a results file.

#include "app/Reporter.h"
#include "app/Screen.h"
#include "sound/FakeSound.h"
#include "ui/Forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class RecordingReporter : public IReporter
{
public:
    void ErrorBox(const QString &text) override { errors << text; }
    void StartupReport(const QString &text) override { startup << text; }
    QStringList errors;
    QStringList startup;
};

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
