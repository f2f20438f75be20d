#pragma once

#include "app/Window.h"
#include "exercise/Exercise.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <array>

class IFileSteps;

// The main window: the addition exercise with its counting dots and progress column.
class TForm1 : public TWindow
{
    Q_OBJECT
public:
    explicit TForm1(std::function<int()> msOfDayUtc);

    void knappnyttClick();
    void knappkollaClick();
    void knappnollstallClick();
    void Timer1Timer();
    void Information1Click();
    void Avsluta1Click();
    void Avsluta2Click();

    /// Writes the exit summary, then ends the event loop; a failed summary keeps the window.
    void Close() override;

    /// Where the exit summary's save goes through; tests make a step fail.
    void SetFileSteps(IFileSteps *steps) { m_fileSteps = steps; }

    const TExercise &Exercise() const { return m_exercise; }
    int TickCount() const { return m_tickCount; }
    TTimer *Timer() const { return Timer1; }

protected:
    void FormCreate() override;
    void FormClose() override;

private:
    void showNewProblem();
    void resetColumn();

    TExercise m_exercise;
    int m_tickCount = 0;
    bool m_ending = false;
    IFileSteps *m_fileSteps = nullptr;

    TGroupBox *gruppnamn, *Gruppresultat, *gruppnytt;
    TEdit *mittnamn, *e1, *e2, *e3;
    std::array<TShape *, 10> a, b;
    std::array<TShape *, 20> c;
    std::array<TShape *, 18> Shape;
    TImage *lampaslackt, *lampatand;
    QPushButton *knappnollstall, *knappnytt;
    TBitBtn *knappkolla;
    QLabel *ResLabel;
    TListBox *ResLista;
    QAction *Information1, *Avsluta1, *Avsluta2;
    TTimer *Timer1;
    TMediaPlayer *MediaPlayer1, *MediaPlayer2, *MediaPlayer3, *mpvinner;
};
