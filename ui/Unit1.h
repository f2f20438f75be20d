// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Endings.h"
#include "app/Window.h"
#include "exercise/Exercise.h"

#include <array>

class QAction;
class QLabel;
class QPushButton;
class TBitBtn;
class TEdit;
class TGroupBox;
class TNotice;
class TShape;

// The main window: the addition exercise with its counting dots and progress column.
class TForm1 : public TWindow
{
    Q_OBJECT
public:
    explicit TForm1(const TServices &services);

    void knappnyttClick();
    void knappkollaClick();
    void knappnollstallClick();
    void Timer1Timer();
    void Information1Click();
    void Avsluta1Click();
    void Avsluta2Click();

    /// Ends the game: the exit summary once, then the event loop ends. A failed summary goes to
    /// standard error with the step that failed; asked by the player, it shows the box and keeps
    /// the game open, quietly it keeps the game open, forced it parks the record and ends.
    /// Returns whether the game is ending.
    bool EndGame(TEnding how = TEnding::Asked);
    /// Whether the box of a failed close is open.
    bool Asking() const { return m_asking; }

    const TExercise &Exercise() const { return m_exercise; }
    int TickCount() const { return m_tickCount; }
    TTimer *Timer() const { return Timer1; }

protected:
    void FormCreate() override;
    void FormClose() override;
    /// Writes the exit summary, then ends the event loop; a failed summary keeps the window.
    void closeWindow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    TLayout layout();
    void showNewProblem();
    void resetColumn();
    /// Keeps the record that could not be written for the next save in this game folder.
    void park();
    /// Tells a screen reader how many slots of the column are filled.
    void showColumnCount();

    TExercise m_exercise;
    int m_tickCount = 0;
    bool m_ending = false;
    bool m_asking = false;
    QList<QByteArray> m_record; ///< the record the last summary tried to write

    TGroupBox *gruppnamn, *Gruppresultat, *gruppnytt;
    TEdit *mittnamn, *e1, *e2, *e3;
    std::array<TShape *, 10> a, b;
    std::array<TShape *, 20> c;
    /// The progress column: one slot per right answer of a round, Shape1 at the bottom.
    std::array<TShape *, TExercise::WinTarget> Shape;
    TImage *lampaslackt, *lampatand;
    QPushButton *knappnollstall, *knappnytt;
    TBitBtn *knappkolla;
    QLabel *ResLabel;
    QAction *Information1, *Avsluta1, *Avsluta2;
    TTimer *Timer1;
    TMediaPlayer *MediaPlayer1, *MediaPlayer2, *MediaPlayer3, *mpvinner;
    /// Reads out to a screen reader what the child sees and hears: each problem and outcome.
    TNotice *meddelande;
};
