#include "Unit3.h"

TForm3::TForm3()
    : TWindow({ .name = "Form3",
                .caption = "Information",
                .client = { 427, 282 },
                .frame = Frame::Dialog,
                .color = QColor(0x00FFFF),
                .font = { "MS Sans Serif", 11 },
                .storedTextHeight = 13,
                .centred = true })
{
}
