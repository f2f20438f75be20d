// SPDX-License-Identifier: GPL-3.0-or-later
// A layout row takes only the options its kind of widget has: one of another kind is refused
// when the window is built, naming the widget, rather than left unused.
#include "app/Layout.h"
#include "app/Window.h"
#include "tests/UiFixture.h"

#include <QLabel>

#include <stdexcept>

namespace {

using K = TRow::Kind;

// Builds small windows from layout rows to check which options each kind of widget accepts.
// windowOf() makes an empty window on the fixture's services, without creating the program's
// forms. One test feeds it the rows of Refused() one at a time and expects Build() to throw a
// message naming the widget and the options; the other builds a single window with a row of every
// kind it covers, which must succeed.
std::unique_ptr<TWindow> windowOf(UiFixture &fixture)
{
    return std::make_unique<TWindow>(TWindow::Design { .name = "Prov",
                                         .caption = "Prov",
                                         .client = { 200, 100 },
                                         .frame = TWindow::Frame::Single,
                                         .color = QColor(0xFFFF00),
                                         .font = { "Arial", 16 },
                                         .storedTextHeight = 18 },
        fixture.services());
}

// Most rows share this place. Overlap doesn't matter, since the tests look at options and links,
// not at positions.
const QRect Place(8, 8, 80, 24);

// Rows setting options their kind lacks, and what the window says of each.
const std::vector<std::pair<TRow, QString>> &Refused()
{
    // Built once, at the first call, and shared by the data function and the test, so an index
    // means the same row in both. The label row shows that allowed options go unmentioned and that
    // the message has its own order: Text is accepted, and Lines then Picture are reported as
    // "Picture, Lines".
    static const std::vector<std::pair<TRow, QString>> rows = {
        { TRow("knapp", K::Button, Place).UpperCase(),
            "widget knapp is a button, which takes no UpperCase" },
        { TRow("bild", K::Picture, Place).Text("VÄLJ"),
            "widget bild is a picture, which takes no Text" },
        { TRow("etikett", K::Label, Place).Text("Hej").Lines({ "a" }).Picture("x.png"),
            "widget etikett is a label, which takes no Picture, Lines" },
        { TRow("falt", K::Edit, Place).FillPen(Qt::red, Qt::black, 1),
            "widget falt is an edit field, which takes no FillPen" },
        { TRow("lista", K::List, Place).Etched(), "widget lista is a list, which takes no Etched" },
        { TRow("ring", K::Circle, Place).AutoSize(),
            "widget ring is a circle, which takes no AutoSize" },
    };
    return rows;
}

} // namespace

class TstLayoutRows : public QObject
{
    Q_OBJECT

private slots:
    // The column carries an index, so TRow needn't be a type Qt's meta-object system knows. The
    // message becomes the row's tag, passed through "%s" so that it is never read as a format.
    void optionOfAnotherKindIsRefusedNamingTheWidget_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(Refused().size()); ++i)
            QTest::addRow("%s", qPrintable(Refused()[i].second)) << i;
    }
    void optionOfAnotherKindIsRefusedNamingTheWidget()
    {
        QFETCH(int, row);
        UiFixture fixture;
        // Declared after the fixture and so destroyed before it, while the services it was given
        // still exist.
        auto window = windowOf(fixture);
        try {
            // Build() has to throw for the test to pass; if it returns, QFAIL ends the test. An
            // exception of a type other than std::logic_error isn't caught here.
            window->Build({ Refused()[row].first });
            QFAIL("the row was built");
        } catch (const std::logic_error &error) {
            QCOMPARE(QString::fromStdString(error.what()), Refused()[row].second);
        }
    }

    void everyKindTakesItsOwnOptions()
    {
        UiFixture fixture;
        auto window = windowOf(fixture);
        // Both pointers are still null while the rows are put together. LabelFor(falt) and
        // In(grupp) therefore have to refer to the variables themselves, which Bind() gets filled
        // during Build(). The label even comes before the field it belongs to.
        TEdit *falt = nullptr;
        TGroupBox *grupp = nullptr;
        // There is no try block: one refused option would throw out of the test and fail it.
        window->Build({
            TRow("grupp", K::Group, { 0, 0, 200, 100 }).Etched().Bind(grupp),
            TRow("etikett", K::Label, Place)
                .Text("Namn")
                .WordWrap()
                .AutoSize()
                .Transparent()
                .LabelFor(falt)
                .In(grupp),
            TRow("falt", K::Edit, Place)
                .Text("a")
                .WithBorder()
                .ReadOnly()
                .MaxLength(4)
                .UpperCase()
                .Accepts([](QChar c) { return c.isLetter(); })
                .Bind(falt),
            TRow("knapp", K::Button, Place).Text("OK"),
            TRow("bildknapp", K::BitBtn, Place).Picture("x.png"),
            TRow("ring", K::Circle, Place).FillPen(Qt::red, Qt::black, 2),
            TRow("ruta", K::Square, Place).FillPen(Qt::red, Qt::black, 2),
            TRow("bild", K::Picture, Place).Picture("x.png"),
            TRow("lista", K::List, Place).RowHeight(16).Lines({ "a", "b" }),
            TRow("memo", K::Memo, Place).Lines({ "a", "b" }),
        });
        // Checked first, because the next line reads through the pointer.
        QVERIFY(falt);
        QCOMPARE(falt->maxLength(), 4);
        // The buddy is the finished field, so the link was made after the field existed, although
        // its row follows the label's.
        QCOMPARE(Find<QLabel>(window.get(), "etikett")->buddy(), falt);
    }
};

QTEST_MAIN(TstLayoutRows)
#include "tst_layoutrows.moc"
