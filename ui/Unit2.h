// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Window.h"
#include "assets/IceCreams.h"

#include <array>

class QLabel;
class TNotice;

// The reward window: the child picks an ice cream and watches it being eaten.
class TForm2 : public TWindow
{
    Q_OBJECT
public:
    explicit TForm2(const TServices &services);

    // The design's handlers; every ice cream's click and timer reach the same code.
    void glass1litenClick();
    void glass2litenClick();
    void glass3litenClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    /// The tick counter of ice cream n (1 for the first row of the table); kept across
    /// showings of the window.
    int TickCount(int iceCream) const { return m_iceCreams.at(iceCream - 1).tickCount; }
    TTimer *Timer(int iceCream) const { return m_iceCreams.at(iceCream - 1).timer; }
    /// Whether the window left the screen less than ms ago, by its close box or its timeline.
    bool ClosedWithin(int ms) const;

protected:
    void FormCreate() override;
    void FormClose() override;
    void closeWindow() override;
    void showEvent(QShowEvent *event) override;

private:
    // What the choice and the timeline of one ice cream act on.
    struct TIceCream
    {
        TImage *small;
        TImage *big;
        std::array<TImage *, 3> ownBites; ///< bites 1 to 3 show its scoops; the rest are shared
        TTimer *timer;
        int tickCount = 0;
    };

    TLayout layout();
    void choose(std::size_t iceCream);
    void eat(std::size_t iceCream);
    void bite(TImage *picture);

    QLabel *Label1, *labeltack;
    TMediaPlayer *mp1, *mp2, *mptack;
    /// Reads out to a screen reader the win, the ice cream eaten up and the thanks.
    TNotice *meddelande;

    std::array<TIceCream, IceCreams::Table.size()> m_iceCreams;
    std::array<TImage *, IceCreams::SharedBites.size()> m_sharedBites;
    TImage *m_lastBite;
    int m_closedAtMs = -1; ///< the time of day it last left the screen; -1 before it has
};
