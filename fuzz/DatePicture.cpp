// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary date pictures and locales: the formatter writes what the picture rules say, never
// crashes or runs away (a picture may name itself), and a Qt locale's picture or a C library
// date format carried over into ours writes the date as Qt or the C library itself does; a
// record's date is always one line the results file can hold.
//
// Input: three bytes choose the date, one what is tried, two a Qt locale; the rest is text.

#include "fuzz/Fail.h"
#include "results/Cp1252.h"
#include "results/DateFormat.h"
#include "tests/DateReference.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>

namespace {

const QList<QLocale> &Locales()
{
    static const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    return locales;
}

std::string Shown(const QString &text)
{
    return ::Shown(text.toStdString());
}

// Qt writes numbers in a locale's own digits and our pictures in ASCII ones.
QString AsciiDigits(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Number_DecimalDigit && QChar::digitValue(c) >= 0)
            out += QChar(u'0' + QChar::digitValue(c));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

void CompareWithReference(const QDate &date, const QString &picture, const DateLocale &locale)
{
    const QString got = FormatDate(date, picture, locale);
    const QString expected = reference::WriteDate(date, picture, locale);
    if (got != expected)
        Fail(date.toString(Qt::ISODate).toStdString() + " in " + Shown(picture) + " is "
            + Shown(got) + ", the rules say " + Shown(expected));
    if (FormatDate(date, locale) != reference::WriteDate(date, locale))
        Fail(date.toString(Qt::ISODate).toStdString() + " in the short picture "
            + Shown(locale.shortPicture) + " is " + Shown(FormatDate(date, locale)));
    // A record's date is one line the file can hold: the short date where it is that, else
    // the numeric m/d/yy.
    const QString shortDate = FormatDate(date, locale);
    const auto holdable = [](const QString &text) {
        return std::all_of(text.begin(), text.end(),
            [](QChar c) { return c.category() != QChar::Other_Control && IsCp1252(c); });
    };
    const QString record = RecordDate(date, locale);
    const QString expectedRecord = holdable(shortDate)
        ? shortDate
        : QStringLiteral("%1/%2/%3")
              .arg(date.month())
              .arg(date.day())
              .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
    if (record != expectedRecord)
        Fail(date.toString(Qt::ISODate).toStdString() + " in a record with the short picture "
            + Shown(locale.shortPicture) + " is " + Shown(record) + ", not "
            + Shown(expectedRecord));
}

// Fields one per line: picture, short and long picture, separator, 12 short and 12 long
// months, 7 short and 7 long days.
void ArbitraryLocale(const QDate &date, const QStringList &fields)
{
    DateLocale locale;
    locale.shortPicture = fields.value(1);
    locale.longPicture = fields.value(2);
    locale.separator = fields.value(3);
    for (qsizetype i = 0; i < 12; ++i) {
        locale.shortMonths.append(fields.value(4 + i));
        locale.longMonths.append(fields.value(16 + i));
    }
    for (qsizetype i = 0; i < 7; ++i) {
        locale.shortDays.append(fields.value(28 + i));
        locale.longDays.append(fields.value(35 + i));
    }
    // Lists that fall short are as likely as full ones.
    for (QStringList *names :
        { &locale.shortMonths, &locale.longMonths, &locale.shortDays, &locale.longDays })
        while (!names->isEmpty() && names->last().isEmpty())
            names->removeLast();
    CompareWithReference(date, fields.value(0), locale);
}

// A picture of ours with the names and pictures of a real locale.
void RealLocale(const QDate &date, const QLocale &qt, const QString &picture)
{
    const DateLocale locale = DateLocale::FromQLocale(qt);
    CompareWithReference(date, picture, locale);
    const QString ours = AsciiDigits(FormatDate(date, locale));
    const QString theirs = AsciiDigits(qt.toString(date, QLocale::ShortFormat));
    if (ours != theirs)
        Fail(qt.name().toStdString() + " writes " + Shown(theirs) + " in its short format, we "
            + Shown(ours));
    const QString oursLong = AsciiDigits(FormatDate(date, QStringLiteral("dddddd"), locale));
    const QString theirsLong = AsciiDigits(qt.toString(date, QLocale::LongFormat));
    if (oursLong != theirsLong)
        Fail(qt.name().toStdString() + " writes " + Shown(theirsLong) + " in its long format, we "
            + Shown(oursLong));
}

// A Qt picture built from the bytes, of the fields Qt and our rules share (d to dddd, M to
// MMMM, yy, yyyy) and any literal or quoted text, carried over and written both ways.
void QtPicture(const QDate &date, const QLocale &qt, const std::uint8_t *p, const std::uint8_t *end)
{
    static const QString fields[]
        = { "d", "dd", "ddd", "dddd", "M", "MM", "MMM", "MMMM", "yy", "yyyy" };
    static const QString literals = QStringLiteral(" .-/,:;'\"()[]\u200F\u00A0");
    QString picture;
    QChar lastField;
    while (p < end) {
        const std::uint8_t b = *p++;
        if (b % 4 != 3) { // a field, kept apart from a field of the same letter
            const QString &field = fields[(b / 4) % 10];
            if (field[0] == lastField)
                picture += u' ';
            picture += field;
            lastField = field[0];
            continue;
        }
        lastField = QChar();
        if (b & 4) { // quoted text of up to 7 characters, a quote in it doubled
            QString text;
            for (int n = (b >> 3) % 8; n > 0 && p < end; --n, ++p)
                text += QChar(*p == 0 ? u'\'' : char16_t(*p));
            picture += u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
        } else {
            const QChar c = literals[(b >> 3) % literals.size()];
            picture += c == u'\'' ? QStringLiteral("''") : QString(c);
        }
    }
    const DateLocale locale = DateLocale::FromQLocale(qt);
    const QString ours
        = AsciiDigits(FormatDate(date, PictureFromQt(picture, locale.separator), locale));
    const QString theirs = AsciiDigits(qt.toString(date, picture));
    if (ours != theirs)
        Fail(qt.name().toStdString() + ": " + Shown(picture) + " is " + Shown(theirs)
            + " in Qt, carried over as " + Shown(PictureFromQt(picture, locale.separator))
            + " it is " + Shown(ours));
}

// A C library date format built from the bytes, of the conversions that write a date the way
// our fields do and any other text, carried over and written both ways in the C locale.
void StrftimeFormat(const QDate &date, const std::uint8_t *p, const std::uint8_t *end)
{
    if (date.year() < 1000)
        return; // the C library writes such a year without leading zeros, our four digits
    static const char *const conversions[]
        = { "%d", "%-d", "%m", "%-m", "%y", "%Y", "%b", "%h", "%B", "%a", "%A", "%D", "%F", "%%" };
    static const QString literals = QStringLiteral(" .-/,:;'\"dmyDMY%()");
    QString format;
    while (p < end) {
        const std::uint8_t b = *p++;
        if (b % 2 == 0)
            format += QLatin1String(conversions[(b / 2) % std::size(conversions)]);
        else if (const QChar c = literals[(b / 2) % literals.size()]; c == u'%')
            format += QStringLiteral("%%");
        else
            format += c;
    }
    std::tm tm {};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_wday = date.dayOfWeek() % 7;
    char written[2048];
    const std::size_t length = std::strftime(written, sizeof written, format.toUtf8(), &tm);
    if (length == 0 && !format.isEmpty())
        return; // longer than the buffer, or a format that writes nothing
    DateLocale locale = DateLocale::English();
    locale.separator = SeparatorOfStrftime(format);
    const QString picture = PictureFromStrftime(format, locale.separator);
    const QString ours = FormatDate(date, picture, locale);
    const QString theirs = QString::fromUtf8(written, qsizetype(length));
    if (ours != theirs)
        Fail(Shown(format) + " is " + Shown(theirs) + " in the C library, carried over as "
            + Shown(picture) + " it is " + Shown(ours));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 6)
        return 0;
    static const qint64 first = QDate(1, 1, 1).toJulianDay();
    static const qint64 days = QDate(9999, 12, 31).toJulianDay() - first + 1;
    const qint64 offset = data[0] | data[1] << 8 | data[2] << 16;
    const QDate date = QDate::fromJulianDay(first + offset % days);
    const std::uint8_t what = data[3];
    const QLocale &qt = Locales()[(data[4] | data[5] << 8) % Locales().size()];
    const std::uint8_t *rest = data + 6;
    const std::uint8_t *end = data + size;
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char *>(rest), qsizetype(end - rest));

    switch (what % 4) {
    case 0:
        ArbitraryLocale(date, text.split(u'\n'));
        break;
    case 1:
        RealLocale(date, qt, text);
        break;
    case 2:
        QtPicture(date, qt, rest, end);
        break;
    default:
        StrftimeFormat(date, rest, end);
        break;
    }
    return 0;
}
