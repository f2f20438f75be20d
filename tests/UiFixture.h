// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every window test needs: the windows built with a recording reporter and sound service,
// a fixed screen, clock and date, file steps that can be made to fail, and a working directory
// of its own holding the results file. It puts back the working directory and destroys the
// windows.

#include "app/Services.h"
#include "app/Widgets.h"
#include "results/FileSteps.h"
#include "results/Parked.h"
#include "results/ResultsFile.h"
#include "testing/FailingFileSteps.h"
#include "testing/FakeSound.h"
#include "testing/FixedScreen.h"
#include "testing/RecordingReporter.h"
#include "ui/Forms.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <type_traits>
#include <vector>

/// Widgets handed out for names a window lacks, so the test goes on to its end; UiFixture
/// deletes them with the windows.
inline std::vector<std::unique_ptr<QWidget>> &StandIns()
{
    static std::vector<std::unique_ptr<QWidget>> widgets;
    return widgets;
}

template <class T> std::unique_ptr<T> MakeStandIn()
{
    if constexpr (std::is_same_v<T, TGroupBox>)
        return std::make_unique<T>(TGroupBox::Frame::Flat, QColor(Qt::white), nullptr);
    else if constexpr (std::is_same_v<T, TBitBtn> || std::is_same_v<T, TImage>)
        return std::make_unique<T>(QImage(), nullptr);
    else if constexpr (std::is_same_v<T, TListBox>)
        return std::make_unique<T>(16, nullptr);
    else if constexpr (std::is_same_v<T, TShape>)
        return std::make_unique<T>(
            TShape::Form::Square, QColor(Qt::white), QColor(Qt::black), 1, nullptr);
    else
        return std::make_unique<T>(nullptr);
}

/// The widget of window with the given design name. A missing one fails the running test
/// function, naming it, and gives a stand-in no window shows, so that function ends and the
/// others still run.
template <class T> T *Find(const QWidget *window, const QString &name)
{
    if (T *widget = window->findChild<T *>(name))
        return widget;
    QTest::qFail(qPrintable(QStringLiteral("no widget %1 in %2").arg(name, window->objectName())),
        __FILE__, __LINE__);
    auto standIn = MakeStandIn<T>();
    T *raw = standIn.get();
    StandIns().push_back(std::move(standIn));
    return raw;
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
        , parked(std::make_shared<TParkedRecords>(state.filePath("vovedad")))
    {
        QVERIFY(dir.isValid());
        m_previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    ~UiFixture()
    {
        DestroyForms();
        StandIns().clear();
        QDir::setCurrent(m_previous);
    }
    UiFixture(const UiFixture &) = delete;
    UiFixture &operator=(const UiFixture &) = delete;

    void writeResults(const QByteArray &content)
    {
        QFile file(resultsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray readResults() const
    {
        QFile file(resultsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// The results file the windows are given: the game's name, in the fixture's folder, which
    /// is the working directory.
    QString resultsPath() const { return QFileInfo(ResultsFileName).fileName(); }

    /// The doubles, with the exercise's clock reading what setClock last set.
    TServices services()
    {
        return { .msOfDayUtc = [this] { return m_ms; },
            .today = [this] { return today; },
            .screen = screen,
            .sound = sound,
            .reporter = reporter,
            .results = TResultsStore(resultsPath(), fileSteps, parked) };
    }
    /// Creates the four windows with the exercise's clock at ms of the day, saving through
    /// steps instead of fileSteps when given.
    void create(int ms = 0, std::shared_ptr<IFileSteps> steps = nullptr)
    {
        m_ms = ms;
        TServices withSteps = services();
        if (steps)
            withSteps.results = TResultsStore(resultsPath(), std::move(steps), parked);
        CreateForms(withSteps);
    }
    void setClock(int ms) { m_ms = ms; }

    QTemporaryDir dir;
    QDate today { 2001, 9, 3 }; ///< the date the windows read
    QTemporaryDir state; ///< the player's state folder, for parked records
    std::shared_ptr<TFixedScreen> screen;
    std::shared_ptr<FakeSoundService> sound;
    std::shared_ptr<RecordingReporter> reporter;
    std::shared_ptr<TFailingFileSteps> fileSteps;
    std::shared_ptr<TParkedRecords> parked;

private:
    QString m_previous;
    int m_ms = 0;
};

/// Asks the main window for a new problem and answers it right, clicking and typing as a
/// player does.
inline void AnswerANewProblemRight()
{
    auto *e1 = Find<TEdit>(Form1, "e1");
    auto *e2 = Find<TEdit>(Form1, "e2");
    auto *e3 = Find<TEdit>(Form1, "e3");
    QTest::mouseClick(Find<QPushButton>(Form1, "knappnytt"), Qt::LeftButton);
    e3->clear();
    QTest::keyClicks(e3, QString::number(e1->text().toInt() + e2->text().toInt()));
    QTest::mouseClick(Find<QPushButton>(Form1, "knappkolla"), Qt::LeftButton);
}

/// Answers the problem shown, right or one too many, then asks for the next, through the
/// main window's handlers.
inline void AnswerThroughTheHandlers(bool right)
{
    const int sum
        = Find<TEdit>(Form1, "e1")->text().toInt() + Find<TEdit>(Form1, "e2")->text().toInt();
    Find<TEdit>(Form1, "e3")->setText(QString::number(right ? sum : sum + 1));
    Form1->knappkollaClick();
    Form1->knappnyttClick();
}
