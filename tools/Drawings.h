#pragma once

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
QImage icon();

struct IceCreams
{
    Named pictures; ///< big and small ice creams and every bite picture
    QStringList report; ///< what each bite leaves of each scoop and of the cone
};
/// Throws std::runtime_error when a bite picture would not match its ice cream.
IceCreams iceCreams();

} // namespace Drawings
