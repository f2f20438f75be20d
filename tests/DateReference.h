// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The date picture's rules written out a second time, so that the game's formatter can be
// checked against them on arbitrary pictures and locales. The picture is first cut into
// fields and literal text, then written:
//   - d, m and y in either case; a run of one letter in one case is one field;
//   - d day, dd two-digit day, ddd short and dddd long weekday name, ddddd the short picture,
//     dddddd or longer the long picture;
//   - m and mm the month number (mm with two digits), mmm short and mmmm or longer long name;
//   - y and yy the year's last two digits, yyy or longer the year with four digits;
//   - "/" the locale's separator; text between single or between double quotes is copied
//     without them (a quote left open runs to the end); anything else is copied.
// A locale that gives no short picture has "m/d/yy", no long picture "mmmm d, yyyy", no
// separator "/", and a missing or empty name is the English one. A picture named inside a
// picture is written at most two levels deep, so that a picture naming itself ends.

#include "results/DateFormat.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace reference {

struct DateToken
{
    enum Kind
    {
        Day,
        Month,
        Year,
        Separator,
        Text
    } kind;
    qsizetype run = 0; ///< length of a field's run
    QString text; ///< a literal's text
};

inline std::vector<DateToken> ReadPicture(const QString &picture)
{
    std::vector<DateToken> tokens;
    const auto addText = [&tokens](const QString &text) {
        if (!tokens.empty() && tokens.back().kind == DateToken::Text)
            tokens.back().text += text;
        else
            tokens.push_back({ DateToken::Text, 0, text });
    };
    qsizetype i = 0;
    while (i < picture.size()) {
        const QChar c = picture[i];
        const qsizetype field = QStringLiteral("dDmMyY").indexOf(c);
        if (field >= 0) {
            qsizetype end = i;
            while (end < picture.size() && picture[end] == c)
                ++end;
            const DateToken::Kind kinds[] = { DateToken::Day, DateToken::Month, DateToken::Year };
            tokens.push_back({ kinds[field / 2], end - i, QString() });
            i = end;
        } else if (c == u'/') {
            tokens.push_back({ DateToken::Separator, 0, QString() });
            ++i;
        } else if (c == u'\'' || c == u'"') {
            qsizetype close = picture.indexOf(c, i + 1);
            if (close < 0)
                close = picture.size();
            addText(picture.mid(i + 1, close - i - 1));
            i = close + 1;
        } else {
            addText(QString(c));
            ++i;
        }
    }
    return tokens;
}

inline QString Name(const QStringList &names, qsizetype index, const QStringList &english)
{
    if (index < names.size() && !names[index].isEmpty())
        return names[index];
    return english[index];
}

inline QString Padded(int value, int width)
{
    QString digits = QString::number(value);
    while (digits.size() < width)
        digits.prepend(u'0');
    return digits;
}

inline QString WriteDate(
    const QDate &date, const QString &picture, const DateLocale &locale, int level = 0)
{
    static const QStringList shortMonths
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    static const QStringList longMonths = { "January", "February", "March", "April", "May", "June",
        "July", "August", "September", "October", "November", "December" };
    static const QStringList shortDays = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const QStringList longDays
        = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

    const qsizetype weekday = date.dayOfWeek() == 7 ? 0 : date.dayOfWeek();
    const qsizetype month = date.month() - 1;
    QString out;
    for (const DateToken &token : ReadPicture(picture)) {
        switch (token.kind) {
        case DateToken::Day:
            if (token.run == 1)
                out += QString::number(date.day());
            else if (token.run == 2)
                out += Padded(date.day(), 2);
            else if (token.run == 3)
                out += Name(locale.shortDays, weekday, shortDays);
            else if (token.run == 4)
                out += Name(locale.longDays, weekday, longDays);
            else if (level < 2 && token.run == 5)
                out += WriteDate(date,
                    locale.shortPicture.isEmpty() ? QStringLiteral("m/d/yy") : locale.shortPicture,
                    locale, level + 1);
            else if (level < 2)
                out += WriteDate(date,
                    locale.longPicture.isEmpty() ? QStringLiteral("mmmm d, yyyy")
                                                 : locale.longPicture,
                    locale, level + 1);
            break;
        case DateToken::Month:
            if (token.run <= 2)
                out += Padded(date.month(), int(token.run));
            else if (token.run == 3)
                out += Name(locale.shortMonths, month, shortMonths);
            else
                out += Name(locale.longMonths, month, longMonths);
            break;
        case DateToken::Year:
            out += token.run <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4);
            break;
        case DateToken::Separator:
            out += locale.separator.isEmpty() ? QStringLiteral("/") : locale.separator;
            break;
        case DateToken::Text:
            out += token.text;
            break;
        }
    }
    return out;
}

/// The date in the locale's short picture.
inline QString WriteDate(const QDate &date, const DateLocale &locale)
{
    return WriteDate(date,
        locale.shortPicture.isEmpty() ? QStringLiteral("m/d/yy") : locale.shortPicture, locale);
}

} // namespace reference
