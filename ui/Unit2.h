// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Window.h"

#include <array>

class QLabel;

// The reward window: the child picks an ice cream and watches it being eaten.
class TForm2 : public TWindow
{
    Q_OBJECT
public:
    explicit TForm2(const TServices &services);

    void glass1litenClick();
    void glass2litenClick();
    void glass3litenClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();

    /// The tick counter of ice cream 1, 2 or 3; kept across showings of the window.
    int TickCount(int iceCream) const { return m_iceCreams.at(iceCream - 1).tickCount; }
    TTimer *Timer(int iceCream) const { return m_iceCreams.at(iceCream - 1).timer; }
    /// Whether the window left the screen less than ms ago, by its close box or its timeline.
    bool ClosedWithin(int ms) const;

protected:
    void FormCreate() override;
    void FormClose() override;
    void closeWindow() override;

private:
    // What the choice and the timeline of one ice cream act on.
    struct TIceCream
    {
        TImage *big;
        std::array<TImage *, 3> ownBites; ///< bites 1 to 3 show its scoops; 4 to 6 are shared
        TTimer *timer;
        int tickCount = 0;
    };

    TLayout layout();
    void choose(TIceCream &iceCream);
    void eat(TIceCream &iceCream);
    void bite(TImage *picture);

    TImage *glassstor3, *glassstor1, *glass1liten, *glass2liten, *glass3liten, *glassstor2;
    TImage *m1a, *m2a, *m3a, *m1b, *m2b, *m3b, *m1c, *m2c, *m3c, *m2d, *m2e, *m2f;
    QLabel *Label1, *labeltack;
    TTimer *Timer1, *Timer2, *Timer3;
    TMediaPlayer *mp1, *mp2, *mptack;

    std::array<TIceCream, 3> m_iceCreams;
    int m_closedAtMs = -1; ///< the time of day it last left the screen; -1 before it has
};
