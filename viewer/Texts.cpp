// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Texts.h"

#include <QLocale>

QString SkippedLinesText(qsizetype lines)
{
    return lines == 1 ? QStringLiteral("1 rad kunde inte läsas")
                      : QStringLiteral("%1 rader kunde inte läsas").arg(lines);
}

QString ShareText(qint64 right, qint64 wrong)
{
    if (right + wrong == 0)
        return QStringLiteral("–");
    int percent = qRound(100.0 * double(right) / double(right + wrong));
    // 100 % and 0 % only when they are exact, never for 199 of 200.
    if (wrong > 0)
        percent = qMin(percent, 99);
    if (right > 0)
        percent = qMax(percent, 1);
    // Swedish writes a space before the per cent sign; a no-break one keeps them together.
    return QString::number(percent) + QStringLiteral("\u00A0%");
}

QString NameText(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("(utan namn)") : name;
}

QString NumberText(qint64 n)
{
    return QLocale(QLocale::Swedish, QLocale::Sweden).toString(n);
}
