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
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
