// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The embedded pictures, each named after the widget that shows it ("bildlogo", "glass2liten");
// a bite shared by every ice cream keeps its one name (m2d, m2e, m2f), and the program
// icon is "icon". All are PNG files of 16 or 256 colours, drawn by tools/make-pictures.sh.
namespace Pictures {

/// Resource path of a picture: ":/pictures/<name>.png".
QString path(const QString &name);
/// The program icon, 32 x 32 in 16 colours.
QString iconPath();
/// Every embedded picture, the icon included, sorted by name.
QStringList names();

} // namespace Pictures
