#include "ui/Unit1.h"

#include "app/Operations.h"
#include "app/Reporter.h"
#include "app/ScreenFit.h"
#include "results/Cp1252.h"
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "ui/Forms.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

using K = TRow::Kind;

const QColor Teal(0x008080);
const QColor Magenta(0xFF00FF);
const QColor Red(0xFF0000);
const QColor White(0xFFFFFF);

struct Dot
{
    const char *name;
    int left, top;
    QRgb fill, outline;
};

// Placed irregularly inside their ovals, so a number always shows the same picture.
constexpr Dot Dots[] = {
    { "a1", 168, 224, 0xFF00FF, 0x800080 },
    { "a2", 208, 320, 0x0080C0, 0x800080 },
    { "a3", 120, 312, 0xFF8000, 0x800000 },
    { "a4", 216, 240, 0x8080FF, 0x0080C0 },
    { "a5", 160, 168, 0x00FFFF, 0x0080C0 },
    { "a6", 184, 280, 0xFF80FF, 0x8080C0 },
    { "a7", 160, 352, 0x804000, 0x00FF80 },
    { "a8", 120, 216, 0x00FF40, 0x0080C0 },
    { "a9", 200, 192, 0x808000, 0x004000 },
    { "a10", 136, 272, 0x0000FF, 0x0080C0 },
    { "b1", 352, 272, 0x0000FF, 0x0080C0 },
    { "b2", 416, 192, 0x808000, 0x004000 },
    { "b3", 336, 216, 0x00FF40, 0x0080C0 },
    { "b4", 376, 352, 0x804000, 0x00FF80 },
    { "b5", 400, 280, 0xFF80FF, 0x8080C0 },
    { "b6", 376, 168, 0x00FFFF, 0x0080C0 },
    { "b7", 432, 240, 0x8080FF, 0x0080C0 },
    { "b8", 336, 312, 0xFF8000, 0x800000 },
    { "b9", 424, 320, 0x0080C0, 0x800080 },
    { "b10", 384, 224, 0xFF00FF, 0x800080 },
    { "c1", 632, 240, 0x8080FF, 0x0080C0 },
    { "c2", 696, 312, 0xFF00FF, 0x800080 },
    { "c3", 568, 320, 0x00FFFF, 0x0080C0 },
    { "c4", 688, 176, 0x00FF40, 0x0080C0 },
    { "c5", 544, 272, 0xFF80FF, 0x8080C0 },
    { "c6", 704, 232, 0xFF8000, 0x800000 },
    { "c7", 640, 160, 0x0000FF, 0x0080C0 },
    { "c8", 648, 312, 0x0080C0, 0x800080 },
    { "c9", 592, 224, 0x808000, 0x004000 },
    { "c10", 672, 264, 0x804000, 0x00FF80 },
    { "c11", 752, 248, 0x8080FF, 0x0080C0 },
    { "c12", 584, 176, 0xFF00FF, 0x800080 },
    { "c13", 656, 208, 0x00FFFF, 0x0080C0 },
    { "c14", 544, 216, 0x00FF40, 0x0080C0 },
    { "c15", 712, 272, 0xFF80FF, 0x8080C0 },
    { "c16", 672, 352, 0xFF8000, 0x800000 },
    { "c17", 600, 280, 0x0000FF, 0x0080C0 },
    { "c18", 736, 312, 0x0080C0, 0x800080 },
    { "c19", 720, 192, 0x808000, 0x004000 },
    { "c20", 608, 344, 0x804000, 0x00FF80 },
};

TLayout Layout()
{
    TLayout rows;
    // Painted on the window, in this order.
    rows.push_back(TRow("bildbakgrund", K::Picture, { 96, 144, 690, 250 })
                       .Picture(":/pictures/bildbakgrund.png"));
    rows.push_back(
        TRow("bildlogo", K::Picture, { 550, 8, 233, 105 }).Picture(":/pictures/bildlogo.png"));
    for (const Dot &dot : Dots) {
        rows.push_back(TRow(dot.name, K::Circle, { dot.left, dot.top, 25, 25 })
                           .FillPen(QColor(dot.fill), QColor(dot.outline), 3)
                           .Hidden());
    }
    rows.push_back(
        TRow("ResLabel", K::Label, { 104, 512, 4, 18 }).AutoSize().Transparent().Hidden());

    // Controls.
    rows.push_back(TRow("gruppnamn", K::Group, { 96, 24, 441, 65 }).Background(0x00FFFF));
    rows.push_back(TRow("Label5", K::Label, { 16, 24, 169, 24 })
                       .In("gruppnamn")
                       .Text("VAD HETER DU ?")
                       .Font("Arial", 21)
                       .Transparent()
                       .AutoSize());
    rows.push_back(TRow("mittnamn", K::Edit, { 216, 22, 217, 30 })
                       .In("gruppnamn")
                       .Font("Arial", 24)
                       .Color(0x800000)
                       .Background(0x00FFFF)
                       .MaxLength(13)
                       .TabStop(0));
    rows.push_back(TRow("Gruppresultat", K::Group, { 8, -8, 73, 529 }).Background(0x0000FF));
    for (int k = 1; k <= 18; ++k) {
        rows.push_back(
            TRow(QStringLiteral("Shape%1").arg(k), K::Square, { 24, 471 - 23 * (k - 1), 20, 20 })
                .In("Gruppresultat")
                .FillPen(White, Qt::black, 1));
    }
    rows.push_back(TRow("lampaslackt", K::Picture, { 8, 16, 57, 57 })
                       .In("Gruppresultat")
                       .Picture(":/pictures/lampaslackt.png"));
    rows.push_back(TRow("lampatand", K::Picture, { 8, 16, 57, 57 })
                       .In("Gruppresultat")
                       .Picture(":/pictures/lampatand.png")
                       .Hidden());
    rows.push_back(TRow("knappnollstall", K::Button, { 0, 496, 75, 25 })
                       .In("Gruppresultat")
                       .Text("0 - STÄLL")
                       .Font("Arial", 13));
    rows.push_back(TRow("e3", K::Edit, { 624, 400, 65, 61 })
                       .WithBorder()
                       .Background(White)
                       .Font("Arial", 48)
                       .Color(Qt::black)
                       .MaxLength(2)
                       .TabStop(1));
    rows.push_back(TRow("e1", K::Edit, { 160, 400, 65, 61 })
                       .ReadOnly()
                       .Background(0xFFFF00)
                       .Font("Arial", 48)
                       .Color(Qt::black));
    rows.push_back(TRow("e2", K::Edit, { 376, 400, 65, 61 })
                       .ReadOnly()
                       .Background(0xFFFF00)
                       .Font("Arial", 48)
                       .Color(Qt::black));
    rows.push_back(
        TRow("knappkolla", K::BitBtn, { 728, 416, 33, 33 }).Picture(":/pictures/knappkolla.png"));
    rows.push_back(TRow("plus", K::Edit, { 264, 392, 81, 61 })
                       .ReadOnly()
                       .Text("+")
                       .Background(0xFFFF00)
                       .Font("Arial", 64)
                       .Color(Qt::black));
    rows.push_back(TRow("likamed", K::Edit, { 488, 392, 89, 61 })
                       .ReadOnly()
                       .Text("=")
                       .Background(0xFFFF00)
                       .Font("Arial", 64)
                       .Color(Qt::black));
    rows.push_back(TRow("gruppnytt", K::Group, { 336, 472, 153, 65 }).Background(Teal).Etched());
    rows.push_back(TRow("knappnytt", K::Button, { 38, 8, 83, 41 })
                       .In("gruppnytt")
                       .Text("NYTT")
                       .Font("Arial", 19, true)
                       .Color(Qt::black));
    rows.push_back(TRow("ResLista", K::List, { 152, 496, 121, 97 }).Hidden());
    return rows;
}

// The results file can hold only Windows-1252 letters, and no control characters.
bool storable(QChar c)
{
    return c.isPrint() && IsCp1252(c);
}

} // namespace

TForm1::TForm1(std::function<int()> msOfDayUtc)
    : TWindow({ .name = "Form1",
        .caption = "VOVEDAD +",
        .client = { 792, 554 },
        .frame = Frame::Single,
        .color = QColor(0xFFFF00),
        .font = { "Arial", 16 },
        .storedTextHeight = 18,
        .menu = true })
    , m_exercise(std::move(msOfDayUtc))
{
    Build(Layout());
    gruppnamn = Widget<TGroupBox>("gruppnamn");
    Gruppresultat = Widget<TGroupBox>("Gruppresultat");
    gruppnytt = Widget<TGroupBox>("gruppnytt");
    mittnamn = Widget<TEdit>("mittnamn");
    e1 = Widget<TEdit>("e1");
    e2 = Widget<TEdit>("e2");
    e3 = Widget<TEdit>("e3");
    for (int k = 0; k < 10; ++k) {
        a[k] = Widget<TShape>(QStringLiteral("a%1").arg(k + 1));
        b[k] = Widget<TShape>(QStringLiteral("b%1").arg(k + 1));
    }
    for (int k = 0; k < 20; ++k)
        c[k] = Widget<TShape>(QStringLiteral("c%1").arg(k + 1));
    for (int k = 0; k < 18; ++k)
        Shape[k] = Widget<TShape>(QStringLiteral("Shape%1").arg(k + 1));
    lampaslackt = Widget<TImage>("lampaslackt");
    lampatand = Widget<TImage>("lampatand");
    knappnollstall = Widget<QPushButton>("knappnollstall");
    knappnytt = Widget<QPushButton>("knappnytt");
    knappkolla = Widget<TBitBtn>("knappkolla");
    ResLabel = Widget<QLabel>("ResLabel");
    ResLista = Widget<TListBox>("ResLista");

    mittnamn->SetUpperCase(true);
    mittnamn->SetCharFilter(storable);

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
    ::SetColor(gruppnytt, Teal);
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
}

void TForm1::knappkollaClick()
{
    SetEnabled(knappnytt, true);
    ::SetColor(gruppnytt, Magenta);
    if (GetText(e3).isEmpty())
        SetText(e3, QStringLiteral("0"));

    const TExercise::Check check = m_exercise.CheckAnswer(ToCp1252(GetText(e3)).toStdString());
    if (check.outcome == TExercise::Outcome::Wrong) {
        Play(MediaPlayer2);
        return;
    }
    if (check.slot >= 0 && check.slot < TExercise::WinTarget)
        SetFill(Shape[check.slot], Red);
    SetEnabled(knappkolla, false);
    if (check.outcome == TExercise::Outcome::RoundComplete) {
        SetVisible(lampatand, true);
        Play(MediaPlayer3);
        SetInterval(Timer1, 1000);
    } else {
        Play(MediaPlayer1);
    }
}

void TForm1::knappnollstallClick()
{
    resetColumn();
}

void TForm1::resetColumn()
{
    m_exercise.ResetProgress();
    for (TShape *slot : Shape)
        SetFill(slot, White);
    SetVisible(lampatand, false);
}

void TForm1::Timer1Timer()
{
    if (m_tickCount == 2) {
        ::Show(Form2);
        Play(mpvinner);
        resetColumn();
        SetInterval(Timer1, 0);
        m_tickCount = 0;
    }
    ++m_tickCount;
}

void TForm1::Information1Click()
{
    ::Show(Form3);
}

void TForm1::Avsluta1Click()
{
    ::Show(Form4);
}

void TForm1::Avsluta2Click()
{
    Close();
}

void TForm1::Close()
{
    if (m_ending)
        return; // the summary is written once; the loop is already ending
    if (!Guard([this] { FormClose(); }))
        return;
    m_ending = true;
    QCoreApplication::exit(0);
}

void TForm1::FormClose()
{
    // The record stays raw bytes rather than rows of the hidden ResLista, so that every byte of
    // the file survives and a long file costs no list rows. A first run has no file yet: the
    // save starts it rather than refuse to end the game.
    SetText(ResLabel,
        QStringLiteral("Antal Rätt: %1   Antal Fel: %2")
            .arg(m_exercise.RightCount())
            .arg(m_exercise.WrongCount()));
    const QList<QByteArray> record = {
        ToCp1252(FormatDate(QDate::currentDate(), DateLocale::System())),
        ToCp1252(QStringLiteral("Resultat för: ") + GetText(mittnamn)),
        ToCp1252(GetText(ResLabel)),
        " ",
    };
    TDiskFileSteps disk;
    AppendSummary(ResultsFileName, record, m_fileSteps ? *m_fileSteps : disk);
}
