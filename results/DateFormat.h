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

    /// The system's default locale as it is now.
    static DateLocale System();
    static DateLocale English();
    /// Qt's pictures of locale mapped onto ours, the separator taken from its short picture.
    static DateLocale FromQLocale(const QLocale &locale);
};

/// The date in the locale's short picture.
QString FormatDate(const QDate &date, const DateLocale &locale);
QString FormatDate(const QDate &date, const QString &picture, const DateLocale &locale);

/// Qt's date picture (d, M, y fields, '...' quoting, '' for a quote) in our picture rules,
/// for a locale with the given date separator.
QString PictureFromQt(const QString &qtPicture, const QString &separator);
/// The first separating character of a Qt date picture, or empty when it has none.
QString SeparatorOfQtPicture(const QString &qtPicture);
