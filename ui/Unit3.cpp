// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit3.h"

#include "app/Operations.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using K = TRow::Kind;

// The maker's notice and addresses.
const QString Notice = QStringLiteral("© 2026 Vovedad-gruppen");
const QString EMail = QStringLiteral("spel@example.org");
const QString WebAddress = QStringLiteral("www.example.org/vovedad");

QStringList InformationText()
{
    const QString rule(87, QLatin1Char('-'));
    // The trailing spaces are part of the rows.
    return {
        "VOVEDAD är ett spel för barn som ",
        "börjar intressera sig för att räkna, vid ca 4-8 års ålder.",
        "",
        " ",
        " ",
        " ",
        "",
        "",
        "Jag har gjort några fler barnspel och lite andra program ",
        "som Du kan hitta på denna adress:",
        "",
        WebAddress,
        "",
        "Har Du frågor eller synpunkter får Du gärna skicka ett ",
        "e-mail till mig:",
        "",
        EMail,
        "",
        rule,
        "",
        "",
        "",
        "DISCLAIMER",
        "",
        "This product is supplied as is.  The author disclaims all",
        "warranties, expressed or implied, including, without ",
        "limitation, the warranties of merchantability and of ",
        "fitness for any purpose. The author assumes no liability ",
        "for damages, direct or consequential, which may result ",
        "from the use of this product.",
        "",
        rule,
    };
}

} // namespace

TLayout TForm3::layout()
{
    return {
        TRow("Button1", K::Button, { 272, 224, 131, 33 })
            .Text("Tack för informationen")
            .TabStop(0)
            .Bind(Button1),
        TRow("ListBox1", K::List, { 24, 24, 377, 161 })
            .Lines(InformationText())
            .Font("MS Sans Serif", 13)
            .Color(Qt::black)
            .Background(Qt::white)
            .RowHeight(16)
            .TabStop(1)
            .Spoken("Om spelet")
            .Bind(ListBox1),
        // Disabled, so its text shows the disabled look on the yellow.
        TRow("Memo2", K::Memo, { 24, 208, 225, 57 })
            .Lines({ Notice, "e-mail: " + EMail, WebAddress })
            .Font("MS Sans Serif", 13)
            .Background(0xFFFF00)
            .Disabled()
            .TabStop(2)
            .Spoken("Upphovsrätt och kontakt")
            .Bind(Memo2),
    };
}

TForm3::TForm3(const TServices &services)
    : TWindow({ .name = "Form3",
                  .caption = "Information",
                  .client = { 427, 282 },
                  .frame = Frame::Dialog,
                  .color = QColor(0x00FFFF),
                  .font = { "MS Sans Serif", 11 },
                  .storedTextHeight = 13,
                  .centred = true },
        services)
{
    Build(layout());

    // DejaVu Sans stands in for a narrower dialog font, for which the rows were broken by hand;
    // its condensed face keeps them inside the list.
    for (QWidget *widget : std::initializer_list<QWidget *> { ListBox1, Memo2 }) {
        QFont font = widget->font();
        font.setStretch(QFont::SemiCondensed);
        widget->setFont(font);
    }
    // A disabled field writes in the system's grey text, which stays readable on the yellow.
    QPalette palette = Memo2->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x808080));
    Memo2->setPalette(palette);

    // The focused button answers Enter as well as Space; there is no default or cancel button.
    Button1->setAutoDefault(true);
    Button1->setFocus();
    OnClick(Button1, [this] { Button1Click(); });
}

void TForm3::Button1Click()
{
    Close(this);
}
