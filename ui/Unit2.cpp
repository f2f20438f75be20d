#include "Unit2.h"

#include "Operations.h"
#include "ScreenFit.h"

TForm2::TForm2()
    : TWindow({ .name = "Form2",
                .caption = "GRATTIS, DU VANN !",
                .client = { 792, 573 },
                .frame = Frame::Single,
                .color = QColor(0x00FF00),
                .font = { "MS Sans Serif", 11 },
                .storedTextHeight = 13 })
{
}

void TForm2::FormCreate()
{
    ::SetColor(this, Qt::black);
    FitToScreen(*this);
}

void TForm2::FormClose()
{
}
