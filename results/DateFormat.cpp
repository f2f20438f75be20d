// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/DateFormat.h"

#include "results/Cp1252.h"

#include <algorithm>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <utility>

namespace {

// Writes dates as text from pictures, where runs of d, m and y are fields, a slash is the locale's
// separator and quoted text is literal. Pictures come from Qt's date formats or the C library's: a
// reader walks the foreign format and reports fields and literals, from which the separator is
// found first and the picture is then built with it. Append later walks the picture and writes the
// date. Whatever a DateLocale leaves empty is filled in with these English defaults when a date is
// formatted.
const QString DefaultShortPicture = QStringLiteral("m/d/yy");
const QString DefaultLongPicture = QStringLiteral("mmmm d, yyyy");
const QString DefaultSeparator = QStringLiteral("/");

const QStringList EnglishShortMonths
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const QStringList EnglishLongMonths = { "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December" };
const QStringList EnglishShortDays = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
const QStringList EnglishLongDays
    = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

// A short picture holding ddddd would nest forever; nesting stops at this depth.
constexpr int MaxNesting = 2;

// value() gives an empty string for an index the list does not have, so a locale without names
// falls back to English. The English list has no such guard: i must lie inside it.
QString NameOrEnglish(const QStringList &names, const QStringList &english, qsizetype i)
{
    const QString name = names.value(i);
    return name.isEmpty() ? english.at(i) : name;
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Appends date to out by walking the picture once. A run of five or more d's calls Append again
// with the locale's short or long picture and depth + 1. With a short picture of "ddddd", the
// calls at depth 0 and 1 expand it and the one at depth 2 writes nothing, which ends the
// recursion.
void Append(
    QString &out, const QDate &date, const QString &picture, const DateLocale &locale, int depth)
{
    const QString separator = locale.separator.isEmpty() ? DefaultSeparator : locale.separator;
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and leaves the others,
    // matching the order of the day names.
    const int weekday = date.dayOfWeek() % 7; // Sunday first
    const int month = date.month() - 1;
    const qsizetype n = picture.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = picture.at(i);
        const char16_t lower = c.toLower().unicode();
        if (lower == u'd' || lower == u'm' || lower == u'y') {
            qsizetype run = 1;
            // The run is compared by exact case, so "dd" is one field but "dD" is two, each
            // writing the day without padding.
            while (i + run < n && picture.at(i + run) == c)
                ++run;
            i += run;
            if (lower == u'd') {
                if (run == 1)
                    out += QString::number(date.day());
                else if (run == 2)
                    out += TwoDigits(date.day());
                else if (run == 3)
                    out += NameOrEnglish(locale.shortDays, EnglishShortDays, weekday);
                else if (run == 4)
                    out += NameOrEnglish(locale.longDays, EnglishLongDays, weekday);
                else if (depth < MaxNesting) {
                    // Five d's stand for the short picture, six or more for the long one.
                    const QString &nested = run == 5 ? locale.shortPicture : locale.longPicture;
                    const QString &fallback = run == 5 ? DefaultShortPicture : DefaultLongPicture;
                    Append(out, date, nested.isEmpty() ? fallback : nested, locale, depth + 1);
                }
            } else if (lower == u'm') {
                if (run == 1)
                    out += QString::number(date.month());
                else if (run == 2)
                    out += TwoDigits(date.month());
                else if (run == 3)
                    out += NameOrEnglish(locale.shortMonths, EnglishShortMonths, month);
                else
                    out += NameOrEnglish(locale.longMonths, EnglishLongMonths, month);
            } else {
                // The year 2001 gives 1 and so "01" here; three or more y's give "2001".
                if (run <= 2)
                    out += TwoDigits(date.year() % 100);
                else
                    out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            }
        } else if (c == u'/') {
            out += separator;
            ++i;
        } else if (c == u'\'' || c == u'"') {
            // Text between two quotes of the same kind is copied unread, so the other kind may
            // stand inside. Without a closing quote it runs to the picture's end. An empty pair
            // writes nothing but still parts two fields, which PictureFromStrftime relies on.
            const qsizetype close = picture.indexOf(c, i + 1);
            const qsizetype stop = close < 0 ? n : close;
            out += QStringView(picture).sliced(i + 1, stop - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            out += c;
            ++i;
        }
    }
}

/// Whether c may stand between a date's fields as their separator in a picture.
bool CanSeparate(QChar c)
{
    // Spaces are refused so that "d MMMM yyyy" yields no separator, and format characters because
    // invisible direction marks can stand in a locale's date format.
    return !c.isLetterOrNumber() && !c.isSpace() && c.category() != QChar::Other_Format
        && c.category() != QChar::Other_Control;
}

bool IsFieldOfOurs(QChar c)
{
    const char16_t lower = c.toLower().unicode();
    return lower == u'd' || lower == u'm' || lower == u'y';
}

/// Literal text of a Qt picture, quoted where our rules would read it otherwise.
void AppendLiteral(QString &out, const QString &text, bool slashIsSeparator)
{
    // These characters would be read as a field, a quote or the separator if they stood bare. A
    // slash may stay bare only when the separator is a slash too.
    const auto special = [slashIsSeparator](QChar c) {
        return IsFieldOfOurs(c) || c == u'\'' || c == u'"' || (c == u'/' && !slashIsSeparator);
    };
    if (std::none_of(text.begin(), text.end(), special)) {
        out += text;
    } else if (!text.contains(u'"')) {
        // The text is wrapped in whichever quote it does not hold: " de " between two fields has a
        // d, so it goes into double quotes as a whole.
        out += u'"' + text + u'"';
    } else if (!text.contains(u'\'')) {
        out += u'\'' + text + u'\'';
    } else {
        // With both kinds of quote in the text, no single pair can hold it, so each special
        // character gets a pair of its own: the apostrophe in double quotes, the others in single
        // ones.
        for (const QChar c : text) {
            if (!special(c))
                out += c;
            else if (c == u'\'')
                out += QStringLiteral("\"'\"");
            else
                out += u'\'' + QString(c) + u'\'';
        }
    }
}

/// Walks a Qt picture: field(c) for each d, M or y outside quotes, literal(text, outside)
/// for the other text in order, outside telling whether it stood outside quotes.
template <typename Field, typename Literal>
void ReadQtPicture(const QString &picture, Field field, Literal literal)
{
    // Field letters are reported one by one, so "yyyy" makes four calls and the caller rebuilds
    // the run by appending them. Literal text outside quotes also comes a character at a time,
    // while a quoted stretch comes whole.
    const qsizetype n = picture.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = picture.at(i);
        if (c == u'\'') {
            if (i + 1 < n && picture.at(i + 1) == u'\'') { // '' is a quote
                literal(QString(c), false);
                ++i;
                continue;
            }
            QString quoted;
            // The loop ends with i on the closing quote, which the outer loop then steps over, or
            // at n when the quote is never closed.
            for (++i; i < n; ++i) {
                if (picture.at(i) != u'\'')
                    quoted += picture.at(i);
                else if (i + 1 < n && picture.at(i + 1) == u'\'')
                    quoted += picture.at(++i);
                else
                    break;
            }
            if (!quoted.isEmpty())
                literal(quoted, false);
        } else if (c == u'd' || c == u'M' || c == u'y') {
            field(c);
        } else {
            literal(QString(c), true);
        }
    }
}

/// Walks a C library date format: field(ours) for each date conversion, in our picture's
/// letters, and literal(text) for the text between them.
template <typename Field, typename Literal>
void ReadStrftime(QStringView format, Field field, Literal literal, bool nested = false)
{
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (format.at(i) != u'%') {
            literal(QString(format.at(i)));
            continue;
        }
        // Flags, a width and the E and O modifiers change only how a field looks; "-" drops
        // the leading zero.
        qsizetype j = i + 1;
        // "%d" becomes "dd" and "%-d" becomes "d"; only the day and month conversions look at
        // this.
        bool unpadded = false;
        for (; j < n && QStringView(u"_-0^#").contains(format.at(j)); ++j)
            unpadded = unpadded || format.at(j) == u'-';
        while (j < n && format.at(j).isDigit())
            ++j;
        if (j < n && (format.at(j) == u'E' || format.at(j) == u'O'))
            ++j;
        // A format that breaks off inside a conversion ends here, and the unfinished part is
        // dropped.
        if (j >= n)
            return;
        i = j;
        switch (format.at(j).unicode()) {
        case u'd':
            field(unpadded ? u"d" : u"dd");
            break;
        case u'e':
            field(u"d");
            break;
        case u'm':
            field(unpadded ? u"m" : u"mm");
            break;
        case u'y':
        case u'g':
            field(u"yy");
            break;
        case u'Y':
        case u'G':
            field(u"yyyy");
            break;
        case u'b':
        case u'h':
            field(u"mmm");
            break;
        case u'B':
            field(u"mmmm");
            break;
        case u'a':
            field(u"ddd");
            break;
        case u'A':
            field(u"dddd");
            break;
        case u'D':
            // The expanded format holds neither D nor F, so the expansion goes one level deep. Its
            // slashes reach literal() like any others and can become the separator.
            if (!nested)
                ReadStrftime(u"%m/%d/%y", field, literal, true);
            break;
        case u'F':
            if (!nested)
                ReadStrftime(u"%Y-%m-%d", field, literal, true);
            break;
        case u'n':
        case u't':
            literal(QStringLiteral(" ")); // a line break would split the record
            break;
        case u'%':
            literal(QStringLiteral("%"));
            break;
        // Conversions with no date field in our pictures, such as %H, add nothing; the literal
        // text around them is still reported.
        default:
            break;
        }
    }
}

bool IsCLocale(const QByteArray &name)
{
    // These names select the C library's built-in locale, sometimes with a character set added, as
    // in "C.UTF-8". FromLcTime leaves the result empty for them, so the English defaults apply.
    return name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C.")
        || name.startsWith("C@");
}

/// A text of the C library's locale data, in that locale's own character set.
QString Decode(const char *text, locale_t locale)
{
    // mbsrtowcs decodes by the calling thread's current locale. uselocale switches this thread
    // alone, and the previous locale must be put back before either return.
    const locale_t previous = ::uselocale(locale);
    std::mbstate_t state {};
    const char *source = text;
    // With no destination the call only counts the wide characters, without the terminator, or
    // gives size_t(-1) when the bytes are not valid in this character set.
    const std::size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
    std::wstring wide(length == std::size_t(-1) ? 0 : length, L'\0');
    if (length != std::size_t(-1)) {
        // The second pass starts from the beginning with a fresh state. Its limit is the counted
        // length, so no terminator is written.
        source = text;
        state = {};
        std::mbsrtowcs(wide.data(), &source, length, &state);
    }
    ::uselocale(previous);
    // Text that the locale's character set cannot decode is read as UTF-8 instead.
    if (length == std::size_t(-1))
        return QString::fromUtf8(text);
    return QString::fromWCharArray(wide.data(), qsizetype(wide.size()));
}

} // namespace

DateLocale DateLocale::English()
{
    return { DefaultShortPicture, DefaultLongPicture, DefaultSeparator, EnglishShortMonths,
        EnglishLongMonths, EnglishShortDays, EnglishLongDays };
}

DateLocale DateLocale::FromQLocale(const QLocale &locale)
{
    DateLocale result;
    const QString qtShort = locale.dateFormat(QLocale::ShortFormat);
    // The separator has to be known before either picture is built, as it decides whether a slash
    // in them is quoted. It comes from the short format and serves the long one too.
    result.separator = SeparatorOfQtPicture(qtShort);
    result.shortPicture = PictureFromQt(qtShort, result.separator);
    result.longPicture = PictureFromQt(locale.dateFormat(QLocale::LongFormat), result.separator);
    for (int m = 1; m <= 12; ++m) {
        result.shortMonths.append(locale.monthName(m, QLocale::ShortFormat));
        result.longMonths.append(locale.monthName(m, QLocale::LongFormat));
    }
    // Sunday goes first because Append looks the names up with Sunday as 0.
    for (int d : { 7, 1, 2, 3, 4, 5, 6 }) { // Qt counts from Monday
        result.shortDays.append(locale.dayName(d, QLocale::ShortFormat));
        result.longDays.append(locale.dayName(d, QLocale::LongFormat));
    }
    return result;
}

DateLocale DateLocale::System()
{
    // The empty name makes newlocale choose by the environment: LC_ALL, then LC_TIME, then LANG.
    return FromLcTime("");
}

DateLocale DateLocale::FromLcTime(const char *name)
{
    // A locale object of our own rather than setlocale, which would change the whole process.
    locale_t locale = ::newlocale(LC_TIME_MASK, name, locale_t(nullptr));
    if (!locale) // a locale the system does not have sets nothing
        return {};
    // This is the name the locale resolved to, which matters when the given name is empty.
    // QByteArray takes a copy, so the name stays valid while locale is replaced below.
    const QByteArray chosen = ::nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale);
    DateLocale result;
    if (!IsCLocale(chosen)) {
        // Its texts are in its own character set, which its LC_CTYPE part knows.
        if (const locale_t withCharacters = ::newlocale(LC_CTYPE_MASK, chosen.constData(), locale))
            locale = withCharacters;
        // A successful newlocale takes over the locale passed as its base, and a failed one leaves
        // it alone, so locale is the one handle in both cases. The lambda copies that handle and
        // is therefore made only after the replacement. Decode returns a QString of its own, so
        // the texts outlive freelocale.
        const auto text
            = [locale](nl_item item) { return Decode(::nl_langinfo_l(item, locale), locale); };
        const QString format = text(D_FMT);
        result.separator = SeparatorOfStrftime(format);
        result.shortPicture = PictureFromStrftime(format, result.separator);
        for (int m = 0; m < 12; ++m) {
            result.shortMonths.append(text(nl_item(ABMON_1 + m)));
            result.longMonths.append(text(nl_item(MON_1 + m)));
        }
        for (int d = 0; d < 7; ++d) { // Sunday first, as ours
            result.shortDays.append(text(nl_item(ABDAY_1 + d)));
            result.longDays.append(text(nl_item(DAY_1 + d)));
        }
    }
    ::freelocale(locale);
    return result;
}

QString FormatDate(const QDate &date, const DateLocale &locale)
{
    // An empty short picture falls back to "m/d/yy": with an empty separator as well, 9 March 2001
    // becomes "3/9/01".
    return FormatDate(
        date, locale.shortPicture.isEmpty() ? DefaultShortPicture : locale.shortPicture, locale);
}

QString FormatDate(const QDate &date, const QString &picture, const DateLocale &locale)
{
    QString out;
    Append(out, date, picture, locale, 0);
    return out;
}

QString RecordDate(const QDate &date, const DateLocale &locale)
{
    const QString text = FormatDate(date, locale);
    // The date must fit on one line of a Windows-1252 file. Control characters are tested
    // separately because IsCp1252 accepts them, line breaks included.
    const bool writable = std::all_of(text.begin(), text.end(),
        [](QChar c) { return c.category() != QChar::Other_Control && IsCp1252(c); });
    // One unfit character replaces the whole date, picture and names alike, rather than leaving a
    // '?' in it.
    return writable ? text : FormatDate(date, DateLocale::English());
}

QString SeparatorOfQtPicture(const QString &qtPicture)
{
    QString separator;
    ReadQtPicture(
        qtPicture, [](QChar) {},
        [&separator](const QString &text, bool outsideQuotes) {
            // The first fitting character wins: "yyyy-MM-dd" gives "-". Quoted text is passed
            // over, since it is wording rather than a separator. The result stays empty when
            // nothing fits.
            if (!separator.isEmpty() || !outsideQuotes)
                return;
            const QChar c = text.at(0);
            if (CanSeparate(c))
                separator = c;
        });
    return separator;
}

QString PictureFromQt(const QString &qtPicture, const QString &separator)
{
    // A slash of Qt's is a plain slash; ours stands for the separator, so it keeps its bare
    // form only where the two are the same.
    const bool slashIsSeparator = separator == u"/";
    QString picture;
    QString pending;
    // Neighbouring literals gather in pending until a field or the end, so they are quoted
    // together: d 'de' M becomes d" de "M. The capital M can stay, as Append ignores case when it
    // recognises a field.
    ReadQtPicture(
        qtPicture,
        [&](QChar c) {
            AppendLiteral(picture, std::exchange(pending, QString()), slashIsSeparator);
            picture += c;
        },
        [&pending](const QString &text, bool) { pending += text; });
    // Text after the last field has no field call to write it out, so it is added here.
    AppendLiteral(picture, pending, slashIsSeparator);
    return picture;
}

QString SeparatorOfStrftime(const QString &format)
{
    QString separator;
    ReadStrftime(
        format, [](QStringView) {},
        [&separator](const QString &text) {
            const QChar c = text.at(0);
            // A percent sign is the literal from "%%" and is not taken as a separator; the space
            // reported for %n or %t fails CanSeparate. "%d.%m.%Y" gives ".".
            if (separator.isEmpty() && c != u'%' && CanSeparate(c))
                separator = c;
        });
    return separator;
}

QString PictureFromStrftime(const QString &format, const QString &separator)
{
    const bool slashIsSeparator = separator == u"/";
    QString picture;
    QString pending;
    // Works as in PictureFromQt, except that each call brings a whole field such as "yyyy" rather
    // than one letter.
    ReadStrftime(
        format,
        [&](QStringView field) {
            AppendLiteral(picture, std::exchange(pending, QString()), slashIsSeparator);
            // Two fields of one letter side by side would read as one longer field.
            if (!picture.isEmpty() && picture.back() == field.front())
                picture += QStringLiteral("\"\"");
            // For "%d%a" the picture is now dd""ddd, read as the two-digit day and the short day
            // name; without the empty quotes, five d's would ask for the short picture.
            picture += field;
        },
        [&pending](const QString &text) { pending += text; });
    AppendLiteral(picture, pending, slashIsSeparator);
    return picture;
}
