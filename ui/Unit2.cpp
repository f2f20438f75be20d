// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit2.h"

#include "app/Operations.h"
#include "app/ScreenFit.h"
#include "assets/Pictures.h"

#include <QLabel>

namespace {

using K = TRow::Kind;

const QColor Red(0xFF0000);

TRow picture(const QString &name, QRect place)
{
    return TRow(name, K::Picture, place).Picture(Pictures::path(name));
}

// The scoops of ice creams 1 to 3, for a screen reader.
const QString Scoops[] = {
    QStringLiteral("två orange och en brun kula"),
    QStringLiteral("en grön, en blå och en rosa kula"),
    QStringLiteral("en gul, en röd och en blå kula"),
};

TRow iceCream(const QString &name, QRect place, int n)
{
    return picture(name, place).Spoken(QStringLiteral("Glass med ") + Scoops[n - 1]);
}

TRow bigIceCream(const QString &name, int n)
{
    return picture(name, { 288, 64, 215, 461 })
        .Hidden()
        .Spoken(QStringLiteral("Din glass med ") + Scoops[n - 1]);
}

TRow bitePicture(const QString &name, QRect place)
{
    return picture(name, place).Hidden().Spoken(QStringLiteral("Tugga"));
}

} // namespace

TLayout TForm2::layout()
{
    TLayout rows;
    // In painting order: the chosen big ice cream lies under its bites, the bites under the thanks.
    rows.push_back(bigIceCream("glassstor3", 3).Bind(glassstor3));
    rows.push_back(bigIceCream("glassstor1", 1).Bind(glassstor1));
    rows.push_back(iceCream("glass1liten", { 56, 172, 115, 247 }, 1).Bind(glass1liten));
    rows.push_back(iceCream("glass2liten", { 328, 172, 115, 247 }, 2).Bind(glass2liten));
    rows.push_back(iceCream("glass3liten", { 608, 172, 115, 247 }, 3).Bind(glass3liten));
    // Opaque, so the text stands on the window's black.
    rows.push_back(TRow("Label1", K::Label, { 112, 40, 532, 72 })
                       .Text(QStringLiteral("VÄLJ EN GLASS !"))
                       .Font("Arial", 64)
                       .Color(Red)
                       .AutoSize()
                       .Bind(Label1));
    rows.push_back(bigIceCream("glassstor2", 2).Bind(glassstor2));
    const QRect a(347, 65, 110, 62), b(288, 73, 115, 152), c(326, 74, 177, 186);
    rows.push_back(bitePicture("m1a", a).Bind(m1a));
    rows.push_back(bitePicture("m2a", a).Bind(m2a));
    rows.push_back(bitePicture("m3a", a).Bind(m3a));
    rows.push_back(bitePicture("m1b", b).Bind(m1b));
    rows.push_back(bitePicture("m2b", b).Bind(m2b));
    rows.push_back(bitePicture("m3b", b).Bind(m3b));
    rows.push_back(bitePicture("m1c", c).Bind(m1c));
    rows.push_back(bitePicture("m2c", c).Bind(m2c));
    rows.push_back(bitePicture("m3c", c).Bind(m3c));
    rows.push_back(bitePicture("m2d", { 288, 181, 213, 156 }).Bind(m2d));
    rows.push_back(bitePicture("m2e", { 289, 268, 197, 168 }).Bind(m2e));
    // Covers the last of the cone; it reaches below the client area.
    rows.push_back(bitePicture("m2f", { 297, 316, 200, 400 }).Bind(m2f));
    rows.push_back(TRow("labeltack", K::Label, { 160, 232, 448, 107 })
                       .Text(QStringLiteral("T A C K !!!"))
                       .Font("Arial", 96)
                       .Color(Red)
                       .AutoSize()
                       .Hidden()
                       .Spoken(QStringLiteral("Tack!"))
                       .Bind(labeltack));
    return rows;
}

TForm2::TForm2(const TServices &services)
    : TWindow({ .name = "Form2",
                  .caption = "GRATTIS, DU VANN !",
                  .client = { 792, 573 },
                  .frame = Frame::Single,
                  .color = QColor(0x00FF00),
                  .font = { "MS Sans Serif", 11 },
                  .storedTextHeight = 13 },
        services)
{
    Build(layout());
    // Only the small ice creams take the mouse.
    OnClick(glass1liten, [this] { glass1litenClick(); });
    OnClick(glass2liten, [this] { glass2litenClick(); });
    OnClick(glass3liten, [this] { glass3litenClick(); });

    Timer1 = AddTimer("Timer1", [this] { Timer1Timer(); });
    Timer2 = AddTimer("Timer2", [this] { Timer2Timer(); });
    Timer3 = AddTimer("Timer3", [this] { Timer3Timer(); });
    mp1 = AddPlayer("mp1", "namvg.wav");
    mp2 = AddPlayer("mp2", "smack.wav");
    mptack = AddPlayer("mptack", "tack.wav");

    m_iceCreams = { TIceCream { glassstor1, { m1a, m1b, m1c }, Timer1 },
        TIceCream { glassstor2, { m2a, m2b, m2c }, Timer2 },
        TIceCream { glassstor3, { m3a, m3b, m3c }, Timer3 } };
}

void TForm2::FormCreate()
{
    // Before the first showing, so the stored green never reaches the screen.
    SetColor(this, Qt::black);
    FitToScreen(*this);
}

void TForm2::glass1litenClick()
{
    choose(m_iceCreams[0]);
}

void TForm2::glass2litenClick()
{
    choose(m_iceCreams[1]);
}

void TForm2::glass3litenClick()
{
    choose(m_iceCreams[2]);
}

void TForm2::choose(TIceCream &iceCream)
{
    SetVisible(glass1liten, false);
    SetVisible(glass2liten, false);
    SetVisible(glass3liten, false);
    SetVisible(Label1, false);
    SetVisible(iceCream.big, true);
    Play(mp1);
    SetInterval(iceCream.timer, 2000);
}

void TForm2::Timer1Timer()
{
    eat(m_iceCreams[0]);
}

void TForm2::Timer2Timer()
{
    eat(m_iceCreams[1]);
}

void TForm2::Timer3Timer()
{
    eat(m_iceCreams[2]);
}

void TForm2::eat(TIceCream &iceCream)
{
    // The count is never reset by showing or hiding the window: only the last step zeroes it,
    // so a later choice of the same ice cream starts one tick further on.
    switch (iceCream.tickCount) {
    case 1:
    case 2:
    case 3:
        bite(iceCream.ownBites[iceCream.tickCount - 1]);
        break;
    case 4:
        bite(m2d);
        break;
    case 5:
        bite(m2e);
        break;
    case 6:
        SetVisible(m2f, true);
        SetVisible(iceCream.big, false);
        for (TImage *own : iceCream.ownBites)
            SetVisible(own, false);
        SetVisible(m2d, false);
        SetVisible(m2e, false);
        Play(mp2);
        break;
    case 8:
        SetVisible(m2f, false);
        SetVisible(labeltack, true);
        Play(mptack);
        break;
    case 10:
        SetVisible(labeltack, false);
        SetInterval(iceCream.timer, 0);
        iceCream.tickCount = 0;
        Close(this);
        break;
    default:
        break;
    }
    ++iceCream.tickCount;
}

void TForm2::bite(TImage *picture)
{
    SetVisible(picture, true);
    Play(mp2);
}

void TForm2::closeWindow()
{
    const bool wasShown = isVisible();
    TWindow::closeWindow();
    if (wasShown && !isVisible())
        m_closedAtMs = Services().msOfDayUtc();
}

bool TForm2::ClosedWithin(int ms) const
{
    if (m_closedAtMs < 0)
        return false;
    constexpr int Day = 24 * 60 * 60 * 1000;
    const int since = (Services().msOfDayUtc() - m_closedAtMs + Day) % Day; // across midnight
    return since < ms;
}

void TForm2::FormClose()
{
    // Only the choice is restored; a timeline still running goes on on the hidden window.
    SetVisible(Label1, true);
    SetVisible(labeltack, false);
    SetVisible(glass1liten, true);
    SetVisible(glass2liten, true);
    SetVisible(glass3liten, true);
}
