// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit4.h"

#include "app/Operations.h"
#include "results/LinesModel.h"
#include "results/Strings.h"

#include <QLabel>
#include <QPushButton>

namespace {

using K = TRow::Kind;

} // namespace

TLayout TForm4::layout()
{
    return {
        TRow("Label1", K::Label, { 24, 16, 249, 49 })
            .Text("Här sparas resultaten så att Du kan titta på dem senare")
            .Font("Arial", 19)
            .Color(Qt::black)
            .WordWrap()
            .Bind(Label1),
        TRow("ListBox1", K::List, { 24, 72, 241, 177 })
            .Font("Arial", 13)
            .Color(Qt::black)
            .Background(Qt::white)
            .RowHeight(16)
            .TabStop(0)
            .Spoken("Tidigare resultat")
            .Bind(ListBox1),
        TRow("Button1", K::Button, { 152, 264, 99, 33 }).Text("Tillbaka").TabStop(1).Bind(Button1),
    };
}

TForm4::TForm4(const TServices &services)
    : TWindow({ .name = "Form4",
                  .caption = "Tidigare resultat",
                  .client = { 292, 314 },
                  .frame = Frame::Dialog,
                  .color = QColor(0x00FF80),
                  .font = { "Arial", 16 },
                  .storedTextHeight = 18,
                  .centred = true },
        services)
{
    Build(layout());

    // A focused button answers Enter as well as Space; there is no default or cancel button.
    Button1->setAutoDefault(true);
    ListBox1->setFocus();
    OnClick(Button1, [this] { Button1Click(); });
}

void TForm4::FormCreate()
{
    // An error here goes to the error box around the creation handler; the list stays empty.
    // The file is read now, as it is at start-up; its lines are found when the list first shows.
    SetRows(ListBox1, new TLinesModel(Services().results.LoadBytes()));
}

void TForm4::Button1Click()
{
    Close(this);
}
