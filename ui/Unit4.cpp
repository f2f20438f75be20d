#include "Unit4.h"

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
}
