// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The drawing of each picture; PictureBook puts them together under their widget names.
namespace Drawings {

using Named = std::vector<std::pair<QString, QImage>>;

QImage background();
QImage logo();
QImage lamp(bool lit);
QImage checkGlyph();
/// The program icon, 32 x 32 in 16 colours with hard edges, as the window frames show it.
QImage icon();
/// The program icon's design drawn at size x size pixels with smooth edges.
QImage icon(int size);
/// The program icon's design as a scalable SVG picture.
QByteArray iconSvg();
/// The sizes the desktop's icon theme gets drawn at, besides the program icon's own 32.
std::vector<int> iconThemeSizes();

struct IceCreams
{
    Named pictures; ///< big and small ice creams and every bite picture
    QStringList report; ///< what each bite leaves of each scoop and of the cone
};
/// Throws std::runtime_error when a bite picture would not match its ice cream.
IceCreams iceCreams();

} // namespace Drawings
