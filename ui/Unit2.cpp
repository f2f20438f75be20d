#include "ui/Unit2.h"

#include "app/Operations.h"
#include "app/ScreenFit.h"

namespace {

using K = TRow::Kind;

const QColor Red(0xFF0000);

TRow picture(const QString &name, QRect place)
{
    return TRow(name, K::Picture, place).Picture(QStringLiteral(":/pictures/%1.png").arg(name));
}

TLayout Layout()
{
    const QRect big(288, 64, 215, 461);
    TLayout rows;
    // In painting order: the chosen big ice cream lies under its bites, the bites under the thanks.
    rows.push_back(picture("glassstor3", big).Hidden());
    rows.push_back(picture("glassstor1", big).Hidden());
    rows.push_back(picture("glass1liten", { 56, 172, 115, 247 }));
    rows.push_back(picture("glass2liten", { 328, 172, 115, 247 }));
    rows.push_back(picture("glass3liten", { 608, 172, 115, 247 }));
    // Opaque, so the text stands on the window's black.
    rows.push_back(TRow("Label1", K::Label, { 112, 40, 532, 72 })
                       .Text(QStringLiteral("VÄLJ EN GLASS !"))
                       .Font("Arial", 64)
                       .Color(Red)
                       .AutoSize());
    rows.push_back(picture("glassstor2", big).Hidden());
    for (const char *name : { "m1a", "m2a", "m3a" })
        rows.push_back(picture(name, { 347, 65, 110, 62 }).Hidden());
    for (const char *name : { "m1b", "m2b", "m3b" })
        rows.push_back(picture(name, { 288, 73, 115, 152 }).Hidden());
    for (const char *name : { "m1c", "m2c", "m3c" })
        rows.push_back(picture(name, { 326, 74, 177, 186 }).Hidden());
    rows.push_back(picture("m2d", { 288, 181, 213, 156 }).Hidden());
    rows.push_back(picture("m2e", { 289, 268, 197, 168 }).Hidden());
    // Covers the last of the cone; it reaches below the client area.
    rows.push_back(picture("m2f", { 297, 316, 200, 400 }).Hidden());
    rows.push_back(TRow("labeltack", K::Label, { 160, 232, 448, 107 })
                       .Text(QStringLiteral("T A C K !!!"))
                       .Font("Arial", 96)
                       .Color(Red)
                       .AutoSize()
                       .Hidden());
    return rows;
}

} // namespace

TForm2::TForm2()
    : TWindow({ .name = "Form2",
        .caption = "GRATTIS, DU VANN !",
        .client = { 792, 573 },
        .frame = Frame::Single,
        .color = QColor(0x00FF00),
        .font = { "MS Sans Serif", 11 },
        .storedTextHeight = 13 })
{
    Build(Layout());
    glassstor3 = Widget<TImage>("glassstor3");
    glassstor1 = Widget<TImage>("glassstor1");
    glass1liten = Widget<TImage>("glass1liten");
    glass2liten = Widget<TImage>("glass2liten");
    glass3liten = Widget<TImage>("glass3liten");
    Label1 = Widget<QLabel>("Label1");
    glassstor2 = Widget<TImage>("glassstor2");
    m1a = Widget<TImage>("m1a");
    m2a = Widget<TImage>("m2a");
    m3a = Widget<TImage>("m3a");
    m1b = Widget<TImage>("m1b");
    m2b = Widget<TImage>("m2b");
    m3b = Widget<TImage>("m3b");
    m1c = Widget<TImage>("m1c");
    m2c = Widget<TImage>("m2c");
    m3c = Widget<TImage>("m3c");
    m2d = Widget<TImage>("m2d");
    m2e = Widget<TImage>("m2e");
    m2f = Widget<TImage>("m2f");
    labeltack = Widget<QLabel>("labeltack");

    // Only the small ice creams take the mouse.
    glass1liten->OnClick([this] { glass1litenClick(); });
    glass2liten->OnClick([this] { glass2litenClick(); });
    glass3liten->OnClick([this] { glass3litenClick(); });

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
    ::SetColor(this, Qt::black);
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
        ::Close(this);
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

void TForm2::FormClose()
{
    // Only the choice is restored; a timeline still running goes on on the hidden window.
    SetVisible(Label1, true);
    SetVisible(labeltack, false);
    SetVisible(glass1liten, true);
    SetVisible(glass2liten, true);
    SetVisible(glass3liten, true);
}
