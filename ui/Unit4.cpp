#include "ui/Unit4.h"

#include "app/Operations.h"
#include "results/Cp1252.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"

namespace {

using K = TRow::Kind;

TLayout Layout()
{
    return {
        TRow("Label1", K::Label, { 24, 16, 249, 49 })
            .Text("Här sparas resultaten så att Du kan titta på dem senare")
            .Font("Arial", 19)
            .Color(Qt::black)
            .WordWrap(),
        TRow("ListBox1", K::List, { 24, 72, 241, 177 })
            .Font("Arial", 13)
            .Color(Qt::black)
            .Background(Qt::white)
            .RowHeight(16)
            .TabStop(0),
        TRow("Button1", K::Button, { 152, 264, 99, 33 }).Text("Tillbaka").TabStop(1),
    };
}

} // namespace

TForm4::TForm4()
    : TWindow({ .name = "Form4",
        .caption = "Tidigare resultat",
        .client = { 292, 314 },
        .frame = Frame::Dialog,
        .color = QColor(0x00FF80),
        .font = { "Arial", 16 },
        .storedTextHeight = 18,
        .centred = true })
{
    Build(Layout());
    Label1 = Widget<QLabel>("Label1");
    ListBox1 = Widget<TListBox>("ListBox1");
    Button1 = Widget<QPushButton>("Button1");

    // A focused button answers Enter as well as Space; there is no default or cancel button.
    Button1->setAutoDefault(true);
    ListBox1->setFocus();
    OnClick(Button1, [this] { Button1Click(); });
}

void TForm4::FormCreate()
{
    // An error here goes to the error box around the creation handler; the list stays empty.
    TStrings file;
    file.LoadFromFile(ResultsFileName);
    QStringList rows;
    for (const QByteArray &line : file.Lines())
        rows << FromCp1252(line);
    ListBox1->SetLines(rows);
}

void TForm4::Button1Click()
{
    ::Close(this);
}
