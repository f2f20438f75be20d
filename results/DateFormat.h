// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

// Dates written in a locale's short date picture. A picture holds runs of d, m and y (either
// case; a run is one letter in one case, so "dD" is two fields):
//   d day, dd two-digit day, ddd/dddd short/long weekday, ddddd the short picture,
//   dddddd or more the long picture; m, mm month number, mmm short and mmmm or more long
//   month name; y, yy the year's last two digits, yyy or more the four-digit year.
// "/" is the locale's date separator, text in single or double quotes is copied without the
// quotes, and every other character is copied as it is.

struct DateLocale
{
    QString shortPicture; ///< empty: "m/d/yy"
    QString longPicture; ///< empty: "mmmm d, yyyy"
    QString separator; ///< empty: "/"
    QStringList shortMonths, longMonths; ///< January first; a missing or empty name is English
    QStringList shortDays, longDays; ///< Sunday first; a missing or empty name is English

    /// The system's own date settings as they are now: its LC_TIME locale, as the environment
    /// chooses it. A system that sets none of its own (the C locale) gives the fallback picture
    /// and English names.
    static DateLocale System();
    /// The C library's LC_TIME locale of that name ("" for the environment's choice).
    static DateLocale FromLcTime(const char *name);
    static DateLocale English();
    /// Qt's pictures of locale mapped onto ours, the separator taken from its short picture.
    static DateLocale FromQLocale(const QLocale &locale);
};

/// The date in the locale's short picture.
QString FormatDate(const QDate &date, const DateLocale &locale);
QString FormatDate(const QDate &date, const QString &picture, const DateLocale &locale);
/// The date as a record's first line: in the locale's short picture, unless that gives control
/// characters (a line break would split the record) or characters Windows-1252 has no byte for,
/// where it is the C locale's numeric m/d/yy.
QString RecordDate(const QDate &date, const DateLocale &locale);

/// Qt's date picture (d, M, y fields, '...' quoting, '' for a quote) in our picture rules,
/// for a locale with the given date separator.
QString PictureFromQt(const QString &qtPicture, const QString &separator);
/// The first separating character of a Qt date picture, or empty when it has none.
QString SeparatorOfQtPicture(const QString &qtPicture);

/// A C library date format (strftime conversions, as nl_langinfo(D_FMT) gives it) in our picture
/// rules, for a locale with the given date separator. Conversions that are no part of a date
/// (times of day, zones) are left out, and a line break becomes a space.
QString PictureFromStrftime(const QString &format, const QString &separator);
/// The first separating character of a C library date format, or empty when it has none.
QString SeparatorOfStrftime(const QString &format);
