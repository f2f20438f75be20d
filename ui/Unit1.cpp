// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include "app/Operations.h"
#include "app/Reporter.h"
#include "app/ScreenFit.h"
#include "assets/Pictures.h"
#include "results/Cp1252.h"
#include "results/DateFormat.h"
#include "results/Errors.h"
#include "results/Parked.h"
#include "results/ResultsFile.h"
#include "sound/SoundPlayer.h"
#include "ui/Forms.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyleHints>

#include <algorithm>
#include <cstdio>

namespace {

using K = TRow::Kind;

const QColor Teal(0x008080);
const QColor Magenta(0xFF00FF);
const QColor Red(0xFF0000);
const QColor White(0xFFFFFF);

struct Dot
{
    int left, top;
    QRgb fill, outline;
};

// Placed irregularly inside their ovals, so a number always shows the same picture: the dots of
// the first addend (a1..a10), of the second (b1..b10) and of the sum (c1..c20).
constexpr Dot DotsA[] = {
    { 168, 224, 0xFF00FF, 0x800080 },
    { 208, 320, 0x0080C0, 0x800080 },
    { 120, 312, 0xFF8000, 0x800000 },
    { 216, 240, 0x8080FF, 0x0080C0 },
    { 160, 168, 0x00FFFF, 0x0080C0 },
    { 184, 280, 0xFF80FF, 0x8080C0 },
    { 160, 352, 0x804000, 0x00FF80 },
    { 120, 216, 0x00FF40, 0x0080C0 },
    { 200, 192, 0x808000, 0x004000 },
    { 136, 272, 0x0000FF, 0x0080C0 },
};
constexpr Dot DotsB[] = {
    { 352, 272, 0x0000FF, 0x0080C0 },
    { 416, 192, 0x808000, 0x004000 },
    { 336, 216, 0x00FF40, 0x0080C0 },
    { 376, 352, 0x804000, 0x00FF80 },
    { 400, 280, 0xFF80FF, 0x8080C0 },
    { 376, 168, 0x00FFFF, 0x0080C0 },
    { 432, 240, 0x8080FF, 0x0080C0 },
    { 336, 312, 0xFF8000, 0x800000 },
    { 424, 320, 0x0080C0, 0x800080 },
    { 384, 224, 0xFF00FF, 0x800080 },
};
constexpr Dot DotsC[] = {
    { 632, 240, 0x8080FF, 0x0080C0 },
    { 696, 312, 0xFF00FF, 0x800080 },
    { 568, 320, 0x00FFFF, 0x0080C0 },
    { 688, 176, 0x00FF40, 0x0080C0 },
    { 544, 272, 0xFF80FF, 0x8080C0 },
    { 704, 232, 0xFF8000, 0x800000 },
    { 640, 160, 0x0000FF, 0x0080C0 },
    { 648, 312, 0x0080C0, 0x800080 },
    { 592, 224, 0x808000, 0x004000 },
    { 672, 264, 0x804000, 0x00FF80 },
    { 752, 248, 0x8080FF, 0x0080C0 },
    { 584, 176, 0xFF00FF, 0x800080 },
    { 656, 208, 0x00FFFF, 0x0080C0 },
    { 544, 216, 0x00FF40, 0x0080C0 },
    { 712, 272, 0xFF80FF, 0x8080C0 },
    { 672, 352, 0xFF8000, 0x800000 },
    { 600, 280, 0x0000FF, 0x0080C0 },
    { 736, 312, 0x0080C0, 0x800080 },
    { 720, 192, 0x808000, 0x004000 },
    { 608, 344, 0x804000, 0x00FF80 },
};

// The results file can hold only Windows-1252 letters, and no control characters.
bool storable(QChar c)
{
    return c.isPrint() && IsCp1252(c);
}

// The progress column stands on the reset button; its top slot must stay below the lamp.
constexpr int SlotTop(int k)
{
    return 471 - 23 * (k - 1);
}
constexpr int LampBottom = 16 + 57;
static_assert(SlotTop(TExercise::WinTarget) >= LampBottom, "the progress column reaches the lamp");

// What a screen reader calls the three ovals of dots.
const QString FirstTerm = QStringLiteral("första talet");
const QString SecondTerm = QStringLiteral("andra talet");
const QString Sum = QStringLiteral("summan");

QString dotName(const QString &oval)
{
    return QStringLiteral("Prick i ") + oval;
}

TRow dot(const char *group, std::size_t k, const Dot &dot, const QString &oval)
{
    return TRow(QStringLiteral("%1%2").arg(QLatin1String(group)).arg(k + 1), K::Circle,
        { dot.left, dot.top, 25, 25 })
        .FillPen(QColor(dot.fill), QColor(dot.outline), 3)
        .Hidden()
        .Spoken(dotName(oval));
}

// Each shown dot tells how many its oval shows, so a screen reader can count them as an eye does.
template <std::size_t N>
void nameDots(const std::array<TShape *, N> &dots, int shown, const QString &oval)
{
    for (std::size_t k = 0; k < N; ++k) {
        SetSpoken(dots[k],
            int(k) < shown ? QStringLiteral("Prick %1 av %2 i %3").arg(k + 1).arg(shown).arg(oval)
                           : dotName(oval));
    }
}

QString slotName(int k, bool filled)
{
    return QStringLiteral("Ruta %1 i stapeln, %2")
        .arg(k)
        .arg(filled ? QStringLiteral("fylld") : QStringLiteral("tom"));
}

QString filledSlots(int filled)
{
    return QStringLiteral("%1 av %2").arg(filled).arg(TExercise::WinTarget);
}

// Right answers past a full round, before the column is reset, fill no more slots.
QString filledSlots(const TExercise &exercise)
{
    return filledSlots(std::min(exercise.Progress(), TExercise::WinTarget));
}

} // namespace

TLayout TForm1::layout()
{
    static_assert(std::size(DotsA) == std::tuple_size_v<decltype(a)>);
    static_assert(std::size(DotsB) == std::tuple_size_v<decltype(b)>);
    static_assert(std::size(DotsC) == std::tuple_size_v<decltype(c)>);
    TLayout rows;
    // Painted on the window, in this order.
    rows.push_back(TRow("bildbakgrund", K::Picture, { 96, 144, 690, 250 })
                       .Picture(Pictures::path("bildbakgrund"))
                       .Spoken("Tre ovaler med prickar att räkna"));
    rows.push_back(TRow("bildlogo", K::Picture, { 550, 8, 233, 105 })
                       .Picture(Pictures::path("bildlogo"))
                       .Spoken("Vovedad plus"));
    for (std::size_t k = 0; k < a.size(); ++k)
        rows.push_back(dot("a", k, DotsA[k], FirstTerm).Bind(a[k]));
    for (std::size_t k = 0; k < b.size(); ++k)
        rows.push_back(dot("b", k, DotsB[k], SecondTerm).Bind(b[k]));
    for (std::size_t k = 0; k < c.size(); ++k)
        rows.push_back(dot("c", k, DotsC[k], Sum).Bind(c[k]));
    rows.push_back(TRow("ResLabel", K::Label, { 104, 512, 4, 18 })
                       .AutoSize()
                       .Transparent()
                       .Hidden()
                       .Bind(ResLabel));

    // Controls.
    rows.push_back(
        TRow("gruppnamn", K::Group, { 96, 24, 441, 65 }).Background(0x00FFFF).Bind(gruppnamn));
    rows.push_back(TRow("Label5", K::Label, { 16, 24, 169, 24 })
                       .In(gruppnamn)
                       .Text("VAD HETER DU ?")
                       .Font("Arial", 21)
                       .Transparent()
                       .AutoSize()
                       .LabelFor(mittnamn));
    rows.push_back(TRow("mittnamn", K::Edit, { 216, 22, 217, 30 })
                       .In(gruppnamn)
                       .Font("Arial", 24)
                       .Color(0x800000)
                       .Background(0x00FFFF)
                       .UpperCase()
                       .Accepts(storable)
                       .MaxLength(13)
                       .TabStop(0)
                       .Spoken("Vad heter du?")
                       .Bind(mittnamn));
    rows.push_back(TRow("Gruppresultat", K::Group, { 8, -8, 73, 529 })
                       .Background(0x0000FF)
                       .Spoken("Stapeln")
                       .Bind(Gruppresultat));
    for (int k = 1; k <= TExercise::WinTarget; ++k) {
        rows.push_back(TRow(QStringLiteral("Shape%1").arg(k), K::Square, { 24, SlotTop(k), 20, 20 })
                           .In(Gruppresultat)
                           .FillPen(White, Qt::black, 1)
                           .Spoken(slotName(k, false))
                           .Bind(Shape[k - 1]));
    }
    rows.push_back(TRow("lampaslackt", K::Picture, { 8, 16, 57, 57 })
                       .In(Gruppresultat)
                       .Picture(Pictures::path("lampaslackt"))
                       .Spoken("Lampan")
                       .Bind(lampaslackt));
    rows.push_back(TRow("lampatand", K::Picture, { 8, 16, 57, 57 })
                       .In(Gruppresultat)
                       .Picture(Pictures::path("lampatand"))
                       .Hidden()
                       .Spoken("Lampan lyser")
                       .Bind(lampatand));
    rows.push_back(TRow("knappnollstall", K::Button, { 0, 496, 75, 25 })
                       .In(Gruppresultat)
                       .Text("0 - STÄLL")
                       .Font("Arial", 13)
                       .Spoken("Nollställ")
                       .Bind(knappnollstall));
    rows.push_back(TRow("e3", K::Edit, { 624, 400, 65, 61 })
                       .WithBorder()
                       .Background(White)
                       .Font("Arial", 48)
                       .Color(Qt::black)
                       .MaxLength(2)
                       .TabStop(1)
                       .Spoken("Ditt svar")
                       .Bind(e3));
    rows.push_back(TRow("e1", K::Edit, { 160, 400, 65, 61 })
                       .ReadOnly()
                       .Background(0xFFFF00)
                       .Font("Arial", 48)
                       .Color(Qt::black)
                       .Spoken("Första talet")
                       .Bind(e1));
    rows.push_back(TRow("e2", K::Edit, { 376, 400, 65, 61 })
                       .ReadOnly()
                       .Background(0xFFFF00)
                       .Font("Arial", 48)
                       .Color(Qt::black)
                       .Spoken("Andra talet")
                       .Bind(e2));
    rows.push_back(TRow("knappkolla", K::BitBtn, { 728, 416, 33, 33 })
                       .Picture(Pictures::path("knappkolla"))
                       .Spoken("Kolla svaret")
                       .Bind(knappkolla));
    rows.push_back(TRow("plus", K::Edit, { 264, 392, 81, 61 })
                       .ReadOnly()
                       .Text("+")
                       .Background(0xFFFF00)
                       .Font("Arial", 64)
                       .Color(Qt::black)
                       .Spoken("plus"));
    rows.push_back(TRow("likamed", K::Edit, { 488, 392, 89, 61 })
                       .ReadOnly()
                       .Text("=")
                       .Background(0xFFFF00)
                       .Font("Arial", 64)
                       .Color(Qt::black)
                       .Spoken("lika med"));
    rows.push_back(TRow("gruppnytt", K::Group, { 336, 472, 153, 65 })
                       .Background(Teal)
                       .Etched()
                       .Bind(gruppnytt));
    rows.push_back(TRow("knappnytt", K::Button, { 38, 8, 83, 41 })
                       .In(gruppnytt)
                       .Text("NYTT")
                       .Font("Arial", 19, true)
                       .Color(Qt::black)
                       .Spoken("Nytt tal")
                       .Bind(knappnytt));
    return rows;
}

TForm1::TForm1(const TServices &services)
    : TWindow({ .name = "Form1",
                  .caption = "VOVEDAD +",
                  .client = { 792, 554 },
                  .frame = Frame::Single,
                  .color = QColor(0xFFFF00),
                  .font = { "Arial", 16 },
                  .storedTextHeight = 18,
                  .menu = true },
        services)
    , m_exercise(services.msOfDayUtc)
{
    Build(layout());
    OnClick(knappnytt, [this] { knappnyttClick(); });
    OnClick(knappkolla, [this] { knappkollaClick(); });
    OnClick(knappnollstall, [this] { knappnollstallClick(); });

    QMenu *info = MenuBar()->addMenu(QStringLiteral("Info"));
    info->setObjectName("Info1");
    Information1 = info->addAction(QStringLiteral("Information"));
    Information1->setObjectName("Information1");
    Avsluta1 = info->addAction(QStringLiteral("Visa tidigare resultat"));
    Avsluta1->setObjectName("Avsluta1");
    Avsluta2 = info->addAction(QStringLiteral("Avsluta"));
    Avsluta2->setObjectName("Avsluta2");
    OnClick(Information1, [this] { Information1Click(); });
    OnClick(Avsluta1, [this] { Avsluta1Click(); });
    OnClick(Avsluta2, [this] { Avsluta2Click(); });

    Timer1 = AddTimer("Timer1", [this] { Timer1Timer(); });
    MediaPlayer1 = AddPlayer("MediaPlayer1", "rätt.wav");
    MediaPlayer2 = AddPlayer("MediaPlayer2", "fel.wav");
    MediaPlayer3 = AddPlayer("MediaPlayer3", "vinner.wav");
    mpvinner = AddPlayer("mpvinner", "g1.wav");
    meddelande = AddNotice("meddelande");
    showColumnCount();
}

void TForm1::FormCreate()
{
    FitToScreen(*this);
    showNewProblem();
}

void TForm1::knappnyttClick()
{
    showNewProblem();
}

void TForm1::showNewProblem()
{
    SetEnabled(knappnytt, false);
    SetColor(gruppnytt, Teal);
    SetEnabled(knappkolla, true);
    SetText(e3, QString());
    for (TShape *dot : a)
        SetVisible(dot, false);
    for (TShape *dot : b)
        SetVisible(dot, false);
    for (TShape *dot : c)
        SetVisible(dot, false);

    m_exercise.NewProblem();
    const int t1 = m_exercise.Term1();
    const int t2 = m_exercise.Term2();
    for (int k = 1; k <= 10 && k <= t1; ++k)
        SetVisible(a[k - 1], true);
    SetText(e1, QString::number(t1));
    for (int k = 1; k <= 10 && k <= t2; ++k)
        SetVisible(b[k - 1], true);
    SetText(e2, QString::number(t2));
    const int sum = t1 + t2;
    for (int k = 1; k <= 20 && k <= sum; ++k)
        SetVisible(c[k - 1], true);

    nameDots(a, std::min(t1, 10), FirstTerm);
    nameDots(b, std::min(t2, 10), SecondTerm);
    nameDots(c, std::min(sum, 20), Sum);
    SetSpokenDescription(e3, QString());
    Announce(meddelande, QStringLiteral("Nytt tal: %1 plus %2").arg(t1).arg(t2));
}

void TForm1::showColumnCount()
{
    SetSpokenDescription(Gruppresultat, filledSlots(m_exercise));
}

void TForm1::knappkollaClick()
{
    SetEnabled(knappnytt, true);
    SetColor(gruppnytt, Magenta);
    if (GetText(e3).isEmpty())
        SetText(e3, QStringLiteral("0"));

    const TExercise::Check check = m_exercise.CheckAnswer(ToCp1252(GetText(e3)).toStdString());
    if (check.outcome == TExercise::Outcome::Wrong) {
        Play(MediaPlayer2);
        SetSpokenDescription(e3, QStringLiteral("Fel"));
        Announce(meddelande, QStringLiteral("Fel"));
        return;
    }
    // Right answers past a full round, before the column is reset, have no slot to fill.
    if (check.slot >= 0 && check.slot < int(Shape.size())) {
        SetFill(Shape[check.slot], Red);
        SetSpoken(Shape[check.slot], slotName(check.slot + 1, true));
    }
    showColumnCount();
    SetEnabled(knappkolla, false);
    SetSpokenDescription(e3, QStringLiteral("Rätt"));
    const QString right = QStringLiteral("Rätt! ") + filledSlots(m_exercise);
    if (check.outcome == TExercise::Outcome::RoundComplete) {
        SetVisible(lampatand, true);
        Play(MediaPlayer3);
        SetInterval(Timer1, 1000);
        Announce(meddelande, right + QStringLiteral(". Du vann!"));
    } else {
        Play(MediaPlayer1);
        Announce(meddelande, right);
    }
}

void TForm1::knappnollstallClick()
{
    resetColumn();
    Announce(meddelande, QStringLiteral("Stapeln är tömd: ") + filledSlots(0));
}

void TForm1::resetColumn()
{
    m_exercise.ResetProgress();
    for (std::size_t i = 0; i < Shape.size(); ++i) {
        SetFill(Shape[i], White);
        SetSpoken(Shape[i], slotName(int(i) + 1, false));
    }
    SetVisible(lampatand, false);
    showColumnCount();
}

void TForm1::Timer1Timer()
{
    if (m_tickCount == 2) {
        Show(Form2);
        Play(mpvinner);
        resetColumn();
        SetInterval(Timer1, 0);
        m_tickCount = 0;
    }
    ++m_tickCount;
}

void TForm1::Information1Click()
{
    Show(Form3);
}

void TForm1::Avsluta1Click()
{
    Show(Form4);
}

void TForm1::Avsluta2Click()
{
    Close(this);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The reward window stands exactly over this one: a child's double click on its close box
    // closes it with the first click and lands the second on this window's close box. That
    // click was meant for the window that just went, not to end the game.
    if (Form2 && Form2->ClosedWithin(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
        event->ignore();
        return;
    }
    TWindow::closeEvent(event);
}

void TForm1::closeWindow()
{
    EndGame();
}

namespace {

/// The failed step on standard error, where the box has room only for the design's text.
void TellWhy(const std::exception &error)
{
    const auto *stream = dynamic_cast<const EStreamError *>(&error);
    const QString reason = stream && !stream->Reason().isEmpty()
        ? QStringLiteral(" (%1)").arg(stream->Reason())
        : QString();
    std::fprintf(
        stderr, "Vovedad +: the record was not saved: %s%s\n", error.what(), qPrintable(reason));
}

QString RecordText(const QList<QByteArray> &record)
{
    QStringList lines;
    for (const QByteArray &line : record)
        lines << FromCp1252(line);
    return lines.join(QLatin1String(" | "));
}

} // namespace

bool TForm1::EndGame(TEnding how)
{
    if (m_ending)
        return true; // the summary is written once; the loop is already ending
    // The box of a failed close cannot hold up an ending that cannot wait: that one runs in the
    // box's event loop.
    if (m_asking && how == TEnding::Asked)
        return false;
    bool written = false;
    if (how == TEnding::Asked) {
        // The window stays until the record is written, so a failed save leaves it as it was
        // with its error; the sound output closes meanwhile and opens again at the next cue.
        Services().sound->Rest();
        m_asking = true;
        written = Guard(*Services().reporter, [this] {
            try {
                FormClose();
            } catch (const std::exception &error) {
                TellWhy(error);
                throw;
            }
        });
        m_asking = false;
    } else {
        // Nothing is shown: the windows are left as they are.
        try {
            FormClose();
            written = true;
        } catch (const std::exception &error) {
            TellWhy(error);
        }
    }
    // An ending that came while the box was open may have ended the game meanwhile.
    if (!written && how != TEnding::Forced)
        return m_ending;
    if (!written)
        park();
    m_ending = true;
    // Only once the record is safe: the display the box is on may be the one that went away.
    if (m_asking)
        Services().reporter->CloseBoxes();
    QCoreApplication::exit(0);
    return true;
}

void TForm1::park()
{
    try {
        const QString where = Services().results.Park(m_record);
        std::fprintf(stderr, "Vovedad +: the record waits in %s until a game can save it in %s\n",
            qPrintable(where), qPrintable(QFileInfo(Services().results.AbsolutePath()).path()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Vovedad +: the record could not be parked (%s) and is lost: %s\n",
            error.what(), qPrintable(RecordText(m_record)));
    }
}

void TForm1::FormClose()
{
    // Line 3 is assembled in the hidden label, then the record is appended to the file as it is
    // on disk: its lines stay raw bytes, so every byte of it survives. A first run has no file
    // yet: it is started rather than the game refused its end. Records parked by games that had
    // to end go in first.
    SetText(ResLabel, CountsLine(m_exercise.RightCount(), m_exercise.WrongCount()));
    m_record = SummaryRecord(
        Services().today(), GetText(mittnamn), GetText(ResLabel), DateLocale::System());
    Services().results.Append(m_record);
}
