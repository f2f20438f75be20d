// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit2.h"

#include "app/Operations.h"
#include "app/ScreenFit.h"
#include "assets/Pictures.h"

#include <QLabel>
#include <QShowEvent>

#include <algorithm>
#include <vector>

namespace {

using K = TRow::Kind;
using IceCreams::Table;

const QColor Red(0xFF0000);

TRow picture(const QString &name, QRect place)
{
    return TRow(name, K::Picture, place).Picture(Pictures::path(name));
}

TRow smallIceCream(const IceCreams::Row &row)
{
    return picture(row.small, row.smallPlace)
        .Spoken(QStringLiteral("Glass med ") + QString::fromUtf8(row.scoops));
}

TRow bigIceCream(const IceCreams::Row &row)
{
    return picture(row.big, IceCreams::BigPlace)
        .Hidden()
        .Spoken(QStringLiteral("Din glass med ") + QString::fromUtf8(row.scoops));
}

TRow bitePicture(const IceCreams::Bite &bite)
{
    return picture(bite.name, bite.place).Hidden().Spoken(QStringLiteral("Tugga"));
}

/// The rows of the table whose big picture lies above the choice (or below it), lowest first.
std::vector<std::size_t> bigsInPaintingOrder(bool aboveTheChoice)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if ((Table[i].bigLayer > 0) == aboveTheChoice)
            order.push_back(i);
    }
    std::ranges::sort(order, {}, [](std::size_t i) { return Table[i].bigLayer; });
    return order;
}

} // namespace

TLayout TForm2::layout()
{
    TLayout rows;
    // In painting order: a chosen big ice cream lies under its bites, the bites under the thanks.
    for (std::size_t i : bigsInPaintingOrder(false))
        rows.push_back(bigIceCream(Table[i]).Bind(m_iceCreams[i].big));
    for (std::size_t i = 0; i < Table.size(); ++i)
        rows.push_back(smallIceCream(Table[i]).Bind(m_iceCreams[i].small));
    // Opaque, so the text stands on the window's black.
    rows.push_back(TRow("Label1", K::Label, { 112, 40, 532, 72 })
                       .Text(QStringLiteral("VÄLJ EN GLASS !"))
                       .Font("Arial", 64)
                       .Color(Red)
                       .AutoSize()
                       .Bind(Label1));
    for (std::size_t i : bigsInPaintingOrder(true))
        rows.push_back(bigIceCream(Table[i]).Bind(m_iceCreams[i].big));
    for (std::size_t b = 0; b < Table[0].ownBites.size(); ++b) {
        for (std::size_t i = 0; i < Table.size(); ++i)
            rows.push_back(bitePicture(Table[i].ownBites[b]).Bind(m_iceCreams[i].ownBites[b]));
    }
    for (std::size_t b = 0; b < IceCreams::SharedBites.size(); ++b)
        rows.push_back(bitePicture(IceCreams::SharedBites[b]).Bind(m_sharedBites[b]));
    rows.push_back(bitePicture(IceCreams::LastBite).Bind(m_lastBite));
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
    for (std::size_t i = 0; i < m_iceCreams.size(); ++i)
        OnClick(m_iceCreams[i].small, [this, i] { choose(i); });
    for (std::size_t i = 0; i < m_iceCreams.size(); ++i)
        m_iceCreams[i].timer = AddTimer(Table[i].timer, [this, i] { eat(i); });
    mp1 = AddPlayer("mp1", "namvg.wav");
    mp2 = AddPlayer("mp2", "smack.wav");
    mptack = AddPlayer("mptack", "tack.wav");
    meddelande = AddNotice("meddelande");
}

void TForm2::FormCreate()
{
    // Before the first showing, so the stored green never reaches the screen.
    SetColor(this, Qt::black);
    FitToScreen(*this);
}

void TForm2::showEvent(QShowEvent *event)
{
    TWindow::showEvent(event);
    // A screen reader hears the win and the choice each time the window opens; a notice in a
    // hidden window is never read out.
    if (!event->spontaneous())
        Announce(meddelande, QStringLiteral("Grattis, du vann! Välj en glass."));
}

void TForm2::glass1litenClick()
{
    choose(0);
}

void TForm2::glass2litenClick()
{
    choose(1);
}

void TForm2::glass3litenClick()
{
    choose(2);
}

void TForm2::choose(std::size_t iceCream)
{
    for (const TIceCream &each : m_iceCreams)
        SetVisible(each.small, false);
    SetVisible(Label1, false);
    SetVisible(m_iceCreams[iceCream].big, true);
    Play(mp1);
    SetInterval(m_iceCreams[iceCream].timer, 2000);
}

void TForm2::Timer1Timer()
{
    eat(0);
}

void TForm2::Timer2Timer()
{
    eat(1);
}

void TForm2::Timer3Timer()
{
    eat(2);
}

void TForm2::eat(std::size_t which)
{
    TIceCream &iceCream = m_iceCreams[which];
    // The count is never reset by showing or hiding the window: only the last step zeroes it,
    // so a later choice of the same ice cream starts one tick further on.
    switch (iceCream.tickCount) {
    case 1:
    case 2:
    case 3:
        bite(iceCream.ownBites[iceCream.tickCount - 1]);
        break;
    case 4:
    case 5:
        bite(m_sharedBites[iceCream.tickCount - 4]);
        break;
    case 6:
        SetVisible(m_lastBite, true);
        SetVisible(iceCream.big, false);
        for (TImage *own : iceCream.ownBites)
            SetVisible(own, false);
        for (TImage *shared : m_sharedBites)
            SetVisible(shared, false);
        Play(mp2);
        Announce(meddelande, QStringLiteral("Glassen är uppäten."));
        break;
    case 8:
        SetVisible(m_lastBite, false);
        SetVisible(labeltack, true);
        Play(mptack);
        Announce(meddelande, QStringLiteral("Tack!"));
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
    for (const TIceCream &each : m_iceCreams)
        SetVisible(each.small, true);
}
