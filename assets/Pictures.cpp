// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Pictures.h"

#include <QDir>

namespace Pictures {

QString path(const QString &name)
{
    return QStringLiteral(":/pictures/%1.png").arg(name);
}

QString iconPath()
{
    return path(QStringLiteral("icon"));
}

QStringList names()
{
    QStringList found = QDir(QStringLiteral(":/pictures"))
                            .entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
    // The name filter lets through only names with this suffix, so the four characters dropped are
    // ".png": "bildlogo.png" becomes "bildlogo", a name path() takes back.
    for (QString &name : found)
        name.chop(4);
    return found;
}

} // namespace Pictures
