// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/DateFormat.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"

#include <QtTest>

#include <clocale>
#include <ctime>

namespace {

// A hand-written Swedish description, so the tests do not depend on Qt's locale data.
DateLocale Swedish()
{
    DateLocale sv;
    sv.shortPicture = QStringLiteral("yyyy-MM-dd");
    // The quotes keep the d of "den" from being read as a day field.
    sv.longPicture = QStringLiteral("\"den\" d mmmm yyyy");
    sv.separator = QStringLiteral("-");
    // Index 0 is January. The short names differ in length, so code that cut long names to three
    // letters would fail on "mars" or "juni".
    sv.shortMonths = QStringList { "jan", "feb", "mars", "apr", "maj", "juni", "juli", "aug", "sep",
        "okt", "nov", "dec" };
    sv.longMonths = QStringList { "januari", "februari", "mars", "april", "maj", "juni", "juli",
        "augusti", "september", "oktober", "november", "december" };
    // Index 0 is Sunday, so Friday is index 5.
    sv.shortDays = QStringList { "sön", "mån", "tis", "ons", "tor", "fre", "lör" };
    sv.longDays
        = QStringList { "söndag", "måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag" };
    return sv;
}

// Day and month both have one digit, so padded and unpadded fields give different text: 9 against
// 09, 3 against 03.
const QDate Friday(2001, 3, 9);

} // namespace

// Checks how dates are turned into text, from picture strings up to the record written to the
// results file. Pictures are first formatted directly; then Qt pictures and strftime formats are
// translated into the same picture language and the results compared with fixed text or with what
// Qt and the C library print themselves. The system locale tests build their own locales in a
// temporary folder and change environment variables for the length of one call. The last tests
// cover dates the results file cannot hold, where a numeric date takes their place.
class TstDateFormat : public QObject
{
    Q_OBJECT

private slots:
    void picturesFormatTheDate_data();
    void picturesFormatTheDate();
    void localeShortPictureIsTheDefault();
    void emptyLocaleFallsBackToAmericanPictureAndEnglishNames();
    void missingNamesAreEnglish();
    void selfReferringPictureEnds();
    void swedishAndAmericanLocalesGiveTheirDates_data();
    void swedishAndAmericanLocalesGiveTheirDates();
    void qtPicturesMapOntoOurs_data();
    void qtPicturesMapOntoOurs();
    void separatorIsTheFirstSeparatingCharacter_data();
    void separatorIsTheFirstSeparatingCharacter();
    void mappedLocalePicturesFormatAsQtDoes_data();
    void mappedLocalePicturesFormatAsQtDoes();
    void cLibraryFormatsMapOntoOurs_data();
    void cLibraryFormatsMapOntoOurs();
    void mappedCLibraryFormatsFormatAsTheCLibraryDoes_data();
    void mappedCLibraryFormatsFormatAsTheCLibraryDoes();
    void systemDateFollowsTheLcTimeLocale_data();
    void systemDateFollowsTheLcTimeLocale();
    void recordDateIsNumericWhereTheFileCannotHoldTheDate_data();
    void recordDateIsNumericWhereTheFileCannotHoldTheDate();
    void recordIsFourLinesInLocalesWhoseDateTheFileCannotHold_data();
    void recordIsFourLinesInLocalesWhoseDateTheFileCannotHold();
};

void TstDateFormat::picturesFormatTheDate_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("swedish");
    QTest::addColumn<QString>("expected");

    // Christmas gives two-digit day and month, Sunday and Saturday are the two ends of the day
    // name list, and year 999 shows whether years are padded.
    const QDate christmas(2001, 12, 25);
    const QDate sunday(2001, 3, 11);
    const QDate saturday(2001, 3, 10);
    const QDate earlyYear(999, 1, 5);

    QTest::newRow("sv_SE short") << "yyyy-MM-dd" << Friday << true << "2001-03-09";
    QTest::newRow("en_US short") << "M/d/yy" << Friday << false << "3/9/01";
    // A bare slash stands for the locale's separator, so with the Swedish hyphen d/m/yyyy gives
    // 9-3-2001.
    QTest::newRow("slash is the separator") << "d/m/yyyy" << Friday << true << "9-3-2001";
    QTest::newRow("d") << "d" << Friday << false << "9";
    QTest::newRow("dd") << "dd" << Friday << false << "09";
    QTest::newRow("ddd") << "ddd" << Friday << false << "Fri";
    QTest::newRow("ddd sv") << "ddd" << Friday << true << "fre";
    QTest::newRow("dddd") << "dddd" << Friday << false << "Friday";
    QTest::newRow("dddd sv") << "dddd" << Friday << true << "fredag";
    // Five d's insert the locale's short picture; six or more insert the long one.
    QTest::newRow("ddddd") << "ddddd" << Friday << true << "2001-03-09";
    QTest::newRow("dddddd") << "dddddd" << Friday << true << "den 9 mars 2001";
    QTest::newRow("ddddddd") << "ddddddd" << Friday << true << "den 9 mars 2001";
    QTest::newRow("dddddd en") << "dddddd" << Friday << false << "March 9, 2001";
    QTest::newRow("d two digits") << "d" << christmas << false << "25";
    QTest::newRow("Sunday") << "dddd" << sunday << false << "Sunday";
    QTest::newRow("Saturday") << "ddd" << saturday << true << "lör";
    QTest::newRow("m") << "m" << Friday << false << "3";
    QTest::newRow("mm") << "mm" << Friday << false << "03";
    QTest::newRow("m two digits") << "m" << christmas << false << "12";
    QTest::newRow("mmm") << "mmm" << Friday << false << "Mar";
    QTest::newRow("mmmm") << "mmmm" << Friday << false << "March";
    QTest::newRow("mmmmm") << "mmmmm" << Friday << false << "March";
    QTest::newRow("mmm sv") << "mmm" << christmas << true << "dec";
    QTest::newRow("mmmm sv") << "mmmm" << christmas << true << "december";
    // One or two y's give two digits, three or more give four.
    QTest::newRow("y") << "y" << Friday << false << "01";
    QTest::newRow("yy") << "yy" << Friday << false << "01";
    QTest::newRow("yyy") << "yyy" << Friday << false << "2001";
    QTest::newRow("yyyy") << "yyyy" << Friday << false << "2001";
    QTest::newRow("yyyyy") << "yyyyy" << Friday << false << "2001";
    QTest::newRow("four-digit year is padded") << "yyyy" << earlyYear << false << "0999";
    QTest::newRow("two-digit year") << "yy" << earlyYear << false << "99";
    QTest::newRow("upper case") << "DD.MM.YYYY" << Friday << false << "09.03.2001";
    QTest::newRow("DDDD") << "DDDD" << Friday << false << "Friday";
    // A field is a run of the same letter in the same case, though either case is accepted. So dD
    // is two day fields, 9 and 9, not 09, and mmmM is Mar followed by 3.
    QTest::newRow("dD is two days") << "dD" << Friday << false << "99";
    QTest::newRow("Dd is two days") << "Dd" << Friday << false << "99";
    QTest::newRow("ddDD") << "ddDD" << Friday << false << "0909";
    QTest::newRow("dDd") << "dDd" << Friday << false << "999";
    QTest::newRow("mM") << "mM" << Friday << false << "33";
    QTest::newRow("MMmm") << "MMmm" << Friday << false << "0303";
    QTest::newRow("mmmM") << "mmmM" << Friday << false << "Mar3";
    QTest::newRow("yY") << "yY" << Friday << false << "0101";
    QTest::newRow("YYyy") << "YYyy" << Friday << false << "0101";
    QTest::newRow("single quotes") << "'d' d" << Friday << false << "d 9";
    QTest::newRow("double quotes") << "\"mm/yy\" mm" << Friday << false << "mm/yy 03";
    // Inside quotes the other kind of quote is plain text.
    QTest::newRow("double quote inside single") << "'a\"b' d" << Friday << false << "a\"b 9";
    QTest::newRow("single quote inside double") << "\"it's\" d" << Friday << false << "it's 9";
    // Doubling a quote does not escape it: the first closes the text and the second opens a new
    // one, so 'It''s' gives It and s with no apostrophe.
    QTest::newRow("doubled quote") << "'It''s' d" << Friday << false << "Its 9";
    // Empty quotes print nothing but still separate the fields beside them, which the strftime
    // translation relies on.
    QTest::newRow("empty quotes") << "d''m" << Friday << false << "93";
    // An unclosed quote runs to the end of the picture, so the d of "day" stays a letter.
    QTest::newRow("unclosed quote") << "d 'day" << Friday << false << "9 day";
    QTest::newRow("other characters")
        << "[d. m. yyyy] h:n" << Friday << false << "[9. 3. 2001] h:n";
    QTest::newRow("non-ASCII text") << "d:e mmmm" << Friday << true << "9:e mars";
    // A picture passed in as empty gives empty text. An empty short picture in the locale is
    // different: it falls back to 3/9/01.
    QTest::newRow("empty picture") << "" << Friday << false << "";
}

void TstDateFormat::picturesFormatTheDate()
{
    QFETCH(QString, picture);
    QFETCH(QDate, date);
    QFETCH(bool, swedish);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(date, picture, swedish ? Swedish() : DateLocale::English()), expected);
}

void TstDateFormat::localeShortPictureIsTheDefault()
{
    // Without a picture argument the locale's own short picture is used.
    QCOMPARE(FormatDate(Friday, Swedish()), QStringLiteral("2001-03-09"));
    QCOMPARE(FormatDate(Friday, DateLocale::English()), QStringLiteral("3/9/01"));
}

void TstDateFormat::emptyLocaleFallsBackToAmericanPictureAndEnglishNames()
{
    // All fields are left at their defaults, so both pictures and all names have to come from the
    // fallbacks.
    const DateLocale none;
    QCOMPARE(FormatDate(Friday, none), QStringLiteral("3/9/01"));
    QCOMPARE(FormatDate(Friday, QStringLiteral("dddd d mmmm, ddd mmm"), none),
        QStringLiteral("Friday 9 March, Fri Mar"));
    QCOMPARE(FormatDate(Friday, QStringLiteral("dddddd"), none), QStringLiteral("March 9, 2001"));
}

void TstDateFormat::missingNamesAreEnglish()
{
    DateLocale partial = Swedish();
    // Names are replaced one by one: an empty entry in a full list gives March, while the other
    // months stay Swedish.
    partial.longMonths[2].clear();
    // A list that is too short is no error. Friday is index 5, past the end, and becomes Fri;
    // Sunday is index 0 and stays sön.
    partial.shortDays = QStringList { "sön" };
    QCOMPARE(FormatDate(Friday, QStringLiteral("mmmm ddd"), partial), QStringLiteral("March Fri"));
    QCOMPARE(FormatDate(QDate(2001, 3, 11), QStringLiteral("ddd"), partial), QStringLiteral("sön"));
}

void TstDateFormat::selfReferringPictureEnds()
{
    DateLocale loop;
    // The picture contains itself. The outer level writes "9 " and expands ddddd, the first nested
    // level does the same, and the second writes "9 " and stops, which makes "9 9 9 " with its
    // trailing space.
    loop.shortPicture = QStringLiteral("d ddddd");
    // Nested pictures go two levels deep; the third level's ddddd gives nothing.
    QCOMPARE(FormatDate(Friday, loop), QStringLiteral("9 9 9 "));
}

void TstDateFormat::swedishAndAmericanLocalesGiveTheirDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sv_SE") << "sv_SE"
                           << "-"
                           << "2001-03-09";
    QTest::newRow("en_US") << "en_US"
                           << "/"
                           << "3/9/01";
    QTest::newRow("de_DE") << "de_DE"
                           << "."
                           << "09.03.01";
}

void TstDateFormat::swedishAndAmericanLocalesGiveTheirDates()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // The expected texts rest on Qt's own locale data, unlike the tests that use the hand-written
    // Swedish description.
    const DateLocale described = DateLocale::FromQLocale(QLocale(locale));
    QCOMPARE(described.separator, separator);
    // The name lists must come out complete, or the English fallback would quietly fill the gaps.
    QCOMPARE(described.shortMonths.size(), 12);
    QCOMPARE(described.longDays.size(), 7);
    QCOMPARE(FormatDate(Friday, described), expected);
}

void TstDateFormat::qtPicturesMapOntoOurs_data()
{
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("ours");
    QTest::newRow("fields pass") << "yyyy-MM-dd"
                                 << "-"
                                 << "yyyy-MM-dd";
    QTest::newRow("slash separator stays") << "M/d/yy"
                                           << "/"
                                           << "M/d/yy";
    // In a Qt picture a slash is a literal, but in ours it stands for the separator. It may stay
    // bare when the separator is a slash; here the separator is a hyphen, so it needs quotes to
    // remain a slash.
    QTest::newRow("slash of another separator") << "yyyy-MM/dd"
                                                << "-"
                                                << "yyyy-MM\"/\"dd";
    QTest::newRow("slash in a long picture") << "d/M yyyy"
                                             << "."
                                             << "d\"/\"M yyyy";
    // Literal text is quoted when it holds letters that we would read as fields: the d of "de"
    // would become a day. The comma and space before the day need no quotes.
    QTest::newRow("quoted words") << "dddd, d 'de' MMMM 'de' yyyy"
                                  << "/"
                                  << "dddd, d\" de \"MMMM\" de \"yyyy";
    QTest::newRow("quoted text without fields") << "d.MM.yy 'г'."
                                                << "."
                                                << "d.MM.yy г.";
    // Qt writes an apostrophe as a doubled quote, which our pictures do not know, so the text
    // moves into double quotes.
    QTest::newRow("doubled quote") << "'It''s' d"
                                   << "/"
                                   << "\"It's \"d";
    QTest::newRow("quote outside quotes") << "d''M"
                                          << "/"
                                          << "d\"'\"M";
    QTest::newRow("double quote") << "d\"M"
                                  << "/"
                                  << "d'\"'M";
    // Our quotes cannot contain their own kind, so the text a"y' is split up: the double quote
    // goes into single quotes, the y is quoted because it is a field letter, and the apostrophe
    // goes into double quotes.
    QTest::newRow("both quotes") << "'a\"y''' d"
                                 << "/"
                                 << "a'\"''y'\"'\" d";
    // Capital D and Y and small m are plain letters in a Qt date picture but fields in ours, which
    // accept both cases, so they have to be quoted.
    QTest::newRow("Qt's literal letters") << "d DD m Y"
                                          << "/"
                                          << "d\" DD m Y\"";
}

void TstDateFormat::qtPicturesMapOntoOurs()
{
    QFETCH(QString, qt);
    QFETCH(QString, separator);
    QFETCH(QString, ours);
    QCOMPARE(PictureFromQt(qt, separator), ours);
}

void TstDateFormat::separatorIsTheFirstSeparatingCharacter_data()
{
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("separator");
    QTest::newRow("hyphen") << "yyyy-MM-dd"
                            << "-";
    QTest::newRow("slash") << "M/d/yy"
                           << "/";
    QTest::newRow("full stop") << "dd.MM.yy"
                               << ".";
    // A space does not count as a separator, so the result is empty.
    QTest::newRow("spaces only") << "d MMM yyyy"
                                 << "";
    // The invisible right-to-left mark comes before the slash and has to be passed over to find
    // it.
    QTest::newRow("after a mark") << QStringLiteral("d\u200F/M\u200F/yyyy") << "/";
    // The hyphen inside the quoted text comes first but is not a separator.
    QTest::newRow("quoted text skipped") << "'x-' d/M"
                                         << "/";
    QTest::newRow("empty") << ""
                           << "";
}

void TstDateFormat::separatorIsTheFirstSeparatingCharacter()
{
    QFETCH(QString, qt);
    QFETCH(QString, separator);
    QCOMPARE(SeparatorOfQtPicture(qt), separator);
}

void TstDateFormat::mappedLocalePicturesFormatAsQtDoes_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : { "C", "en_US", "en_GB", "sv_SE", "de_DE", "fr_FR", "es_ES", "fi_FI",
             "hu_HU", "pl_PL", "nl_NL", "bg_BG", "ja_JP", "ru_RU" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstDateFormat::mappedLocalePicturesFormatAsQtDoes()
{
    QFETCH(QString, locale);
    const QLocale qt(locale);
    const DateLocale ours = DateLocale::FromQLocale(qt);
    // Besides the Friday, both other dates are Sundays, which Qt numbers 7 but our day lists keep
    // at index 0. They also bring two-digit days, a two-digit month and a year from the previous
    // century.
    for (const QDate &date : { Friday, QDate(2024, 12, 29), QDate(1999, 1, 31) }) {
        // Qt's own output is the expected value, so this compares the two formatters rather than
        // fixed text.
        QCOMPARE(FormatDate(date, ours), qt.toString(date, QLocale::ShortFormat));
        QCOMPARE(FormatDate(date, QStringLiteral("dddddd"), ours),
            qt.toString(date, QLocale::LongFormat));
    }
}

void TstDateFormat::cLibraryFormatsMapOntoOurs_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("date");
    QTest::newRow("sv_SE") << "%Y-%m-%d"
                           << "yyyy-mm-dd"
                           << "2001-03-09";
    QTest::newRow("C") << "%m/%d/%y"
                       << "mm/dd/yy"
                       << "03/09/01";
    QTest::newRow("de_DE") << "%d.%m.%Y"
                           << "dd.mm.yyyy"
                           << "09.03.2001";
    QTest::newRow("en_GB") << "%d/%m/%y"
                           << "dd/mm/yy"
                           << "09/03/01";
    QTest::newRow("unpadded") << "%-d/%-m/%Y"
                              << "d/m/yyyy"
                              << "9/3/2001";
    // strftime pads a one-digit %e with a space, but our pictures have no such field, so it
    // becomes a plain d and gives 9.03.2001. That is why %e does not appear in the comparison with
    // the C library below.
    QTest::newRow("space-padded day") << "%e.%m.%Y"
                                      << "d.mm.yyyy"
                                      << "9.03.2001";
    QTest::newRow("names") << "%a %e %b %Y"
                           << "ddd d mmm yyyy"
                           << "Fri 9 Mar 2001";
    QTest::newRow("long names") << "%A, %B %d"
                                << "dddd, mmmm dd"
                                << "Friday, March 09";
    QTest::newRow("%D") << "%D"
                        << "mm/dd/yy"
                        << "03/09/01";
    QTest::newRow("%F") << "%F"
                        << "yyyy-mm-dd"
                        << "2001-03-09";
    // The modifiers E and O, which ask for a locale's alternative forms, are dropped and the plain
    // field is kept.
    QTest::newRow("modifiers") << "%Oy/%Om/%Od %EY"
                               << "yy/mm/dd yyyy"
                               << "01/03/09 2001";
    // Without the empty quotes dd and d would run together into ddd and print Fri. Kept apart they
    // print 09 and 9.
    QTest::newRow("same letter side by side") << "%d%e"
                                              << "dd\"\"d"
                                              << "099";
    QTest::newRow("words with our letters") << "%d de %B de %Y"
                                            << "dd\" de \"mmmm\" de \"yyyy"
                                            << "09 de March de 2001";
    QTest::newRow("CJK") << "%Y年%m月%d日"
                         << "yyyy年mm月dd日"
                         << "2001年03月09日";
    QTest::newRow("slash of another separator") << "%Y-%m/%d"
                                                << "yyyy-mm\"/\"dd"
                                                << "2001-03/09";
    // Both %n and %t turn into a space, so a line break written this way never reaches the date.
    QTest::newRow("line break becomes a space") << "%d%n%m%t%y"
                                                << "dd mm yy"
                                                << "09 03 01";
    QTest::newRow("percent") << "%d%%"
                             << "dd%"
                             << "09%";
    // Only the time field disappears. The space before it stays, so the date ends in a space.
    QTest::newRow("time of day left out") << "%d.%m. %H"
                                          << "dd.mm. "
                                          << "09.03. ";
    // An empty format gives an empty short picture, which FormatDate() replaces with its American
    // default.
    QTest::newRow("empty") << ""
                           << ""
                           << "3/9/01";
}

void TstDateFormat::cLibraryFormatsMapOntoOurs()
{
    QFETCH(QString, format);
    QFETCH(QString, picture);
    QFETCH(QString, date);
    DateLocale locale;
    // The separator has to be found first, because the translation needs it to decide whether a
    // slash must be quoted. The name lists stay empty, so names print in English.
    locale.separator = SeparatorOfStrftime(format);
    locale.shortPicture = PictureFromStrftime(format, locale.separator);
    QCOMPARE(locale.shortPicture, picture);
    QCOMPARE(FormatDate(Friday, locale), date);
}

void TstDateFormat::mappedCLibraryFormatsFormatAsTheCLibraryDoes_data()
{
    QTest::addColumn<QString>("format");
    // The date formats of a range of the C library's locales, and some with names.
    for (const char *format :
        { "%Y-%m-%d", "%m/%d/%Y", "%d/%m/%y", "%d.%m.%Y", "%d/%m/%Y", "%d-%m-%y", "%Y. %m. %d.",
            "%Y年%m月%d日", "%D", "%F", "%a %d %b %Y", "%A %d %B %y", "%-d.%-m.%Y" })
        QTest::newRow(format) << QString::fromUtf8(format);
}

void TstDateFormat::mappedCLibraryFormatsFormatAsTheCLibraryDoes()
{
    QFETCH(QString, format);
    DateLocale ours;
    ours.separator = SeparatorOfStrftime(format);
    ours.shortPicture = PictureFromStrftime(format, ours.separator);
    // A locale object of its own keeps the comparison independent of the locale the test process
    // runs in.
    const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    QVERIFY(c);
    for (const QDate &date :
        { Friday, QDate(2024, 12, 29), QDate(1999, 1, 31), QDate(2026, 12, 22) }) {
        std::tm tm {};
        // The C library counts years from 1900 and months from 0, so March 2001 is stored as 101
        // and 2.
        tm.tm_year = date.year() - 1900;
        tm.tm_mon = date.month() - 1;
        tm.tm_mday = date.day();
        // strftime reads the weekday from this field and does not work it out from the date. Qt
        // counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves Friday
        // at 5.
        tm.tm_wday = date.dayOfWeek() % 7;
        char text[128];
        const std::size_t n = ::strftime_l(text, sizeof text, format.toUtf8().constData(), &tm, c);
        // The text is taken by the returned length, which is 0 when the buffer is too small, as
        // the buffer's content cannot be relied on then.
        QCOMPARE(FormatDate(date, ours), QString::fromUtf8(text, qsizetype(n)));
    }
    ::freelocale(c);
}

namespace {

/// Locales of the C library built into a folder of their own, so the test does not depend on
/// which locales the machine has generated. A name whose source was written into the folder
/// (see WriteLocaleSource) is built from it. Empty when the locale sources are missing.
QString BuiltLocales(const QStringList &names)
{
    // Static, so all calls share one folder and a locale built for one test row is still there for
    // the next. It is removed when the program ends.
    static QTemporaryDir dir;
    // Each name is tried once per run, whether or not its build succeeds. A source of our own must
    // therefore be written before its name is first asked for.
    static QStringList tried;
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QString &name : names) {
        if (tried.contains(name))
            continue;
        tried.append(name);
        // "sv_SE.UTF-8" splits into the source sv_SE and the character set UTF-8. A name must
        // contain a dot, since parts[1] is read without a check.
        const QStringList parts = name.split(u'.');
        const QString ownSource = dir.filePath(parts[0] + QStringLiteral(".src"));
        auto localedef = std::make_unique<QProcess>();
        // The processes are started without waiting, so the locales build side by side. The output
        // is a full path, which makes localedef write a folder there instead of adding to the
        // system's archive.
        localedef->start("localedef",
            { "-i", QFileInfo::exists(ownSource) ? ownSource : parts[0], "-f", parts[1],
                dir.filePath(name) });
        // QProcess cannot be copied, so the list owns it through a pointer and keeps it alive
        // until the wait below.
        running.push_back(std::move(localedef));
    }
    for (auto &localedef : running) {
        // localedef warns about some sources but builds them; the result is what counts.
        localedef->waitForFinished(60000);
    }
    // One absent locale makes the whole answer empty, which the callers take as a reason to skip.
    // With no names at all, the folder's path is returned and nothing is built.
    for (const QString &name : names)
        if (!QFileInfo(dir.filePath(name)).isDir())
            return {};
    return dir.path();
}

/// Writes the source of a locale of our own, built by BuiltLocales under its name: English
/// names, with the given short date format in localedef's notation.
void WriteLocaleSource(const QString &base, const QByteArray &dateFormat)
{
    // Asking for no locales just gives the shared folder, the same one in which BuiltLocales()
    // looks for a .src file.
    const QString folder = BuiltLocales({});
    QFile source(QDir(folder).filePath(base + QStringLiteral(".src")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    QByteArray text;
    // These categories are copied from en_US, so building needs that source on the machine.
    // LC_TIME is the one written out in full, because it holds the date format.
    for (const char *category :
        { "LC_IDENTIFICATION", "LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_MESSAGES",
            "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT" })
        text += QByteArray(category) + "\ncopy \"en_US\"\nEND " + category + "\n";
    // Names start with Sunday. The date format is inserted as given, so characters such as a line
    // break must already be in localedef's <U000A> form.
    text += "LC_TIME\n"
            "abday \"Sun\";\"Mon\";\"Tue\";\"Wed\";\"Thu\";\"Fri\";\"Sat\"\n"
            "day \"Sunday\";\"Monday\";\"Tuesday\";\"Wednesday\";\"Thursday\";\"Friday\";"
            "\"Saturday\"\n"
            "abmon \"Jan\";\"Feb\";\"Mar\";\"Apr\";\"May\";\"Jun\";\"Jul\";\"Aug\";\"Sep\";"
            "\"Oct\";\"Nov\";\"Dec\"\n"
            "mon \"January\";\"February\";\"March\";\"April\";\"May\";\"June\";\"July\";"
            "\"August\";\"September\";\"October\";\"November\";\"December\"\n"
            "d_t_fmt \"%a %d %b %Y %T\"\n"
            "d_fmt \""
        + dateFormat
        + "\"\n"
          "t_fmt \"%T\"\n"
          "am_pm \"AM\";\"PM\"\n"
          "t_fmt_ampm \"%I:%M:%S %p\"\n"
          "END LC_TIME\n";
    // Opening for writing replaces earlier content, so a second row writes the same source again
    // without harm.
    QCOMPARE(source.write(text), text.size());
}

/// The date settings of the C library's LC_TIME locale of that name, built as BuiltLocales
/// builds it, with the environment as it was before.
DateLocale SystemWith(const QString &locPath, const QByteArray &lcAll, const QByteArray &lcTime,
    const QByteArray &lang)
{
    // The order matters: the restoring calls below refer to these values by position, 0 for
    // LOCPATH up to 3 for LANG.
    const QByteArray saved[]
        = { qgetenv("LOCPATH"), qgetenv("LC_ALL"), qgetenv("LC_TIME"), qgetenv("LANG") };
    // An empty value removes the variable, which is how a test row leaves one out.
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("LOCPATH", QFile::encodeName(locPath));
    set("LC_ALL", lcAll);
    set("LC_TIME", lcTime);
    set("LANG", lang);
    // LOCPATH points the C library at the freshly built locales, so the settings must be read
    // between setting the variables and restoring them. The environment belongs to the whole
    // process, and without restoring it later tests would see this row's values.
    const DateLocale system = DateLocale::System();
    set("LOCPATH", saved[0]);
    set("LC_ALL", saved[1]);
    set("LC_TIME", saved[2]);
    set("LANG", saved[3]);
    return system;
}

} // namespace

void TstDateFormat::systemDateFollowsTheLcTimeLocale_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcTime");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("names");
    const QString english = "Tuesday 22 December, Tue Dec";
    const QString swedish = "tisdag 22 december, tis dec";
    // Where the system sets no date format of its own: m/d/yy and English names.
    QTest::newRow("C") << QByteArray("C") << QByteArray() << QByteArray() << "12/22/26" << english;
    QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray() << QByteArray() << "12/22/26"
                           << english;
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray() << QByteArray() << "12/22/26"
                             << english;
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << "12/22/26"
                                 << english;
    // A locale that cannot be found must not be an error; it gives the same numeric date and
    // English names as when nothing is set.
    QTest::newRow("a locale the system lacks")
        << QByteArray("xx_YY.UTF-8") << QByteArray() << QByteArray() << "12/22/26" << english;
    QTest::newRow("sv_SE.UTF-8") << QByteArray("sv_SE.UTF-8") << QByteArray() << QByteArray()
                                 << "2026-12-22" << swedish;
    // The same language in another character set has to give the same text, so the names are
    // decoded by the locale's own encoding.
    QTest::newRow("sv_SE in Latin-1") << QByteArray("sv_SE.ISO-8859-1") << QByteArray()
                                      << QByteArray() << "2026-12-22" << swedish;
    QTest::newRow("de_DE.UTF-8") << QByteArray("de_DE.UTF-8") << QByteArray() << QByteArray()
                                 << "22.12.2026"
                                 << "Dienstag 22 Dezember, Di Dez";
    // The last two rows check precedence: LANG counts when the others are unset, and LC_TIME wins
    // over it, giving the German date although LANG is Swedish.
    QTest::newRow("LANG") << QByteArray() << QByteArray() << QByteArray("sv_SE.UTF-8")
                          << "2026-12-22" << swedish;
    QTest::newRow("LC_TIME before LANG")
        << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray("sv_SE.UTF-8") << "22.12.2026"
        << "Dienstag 22 Dezember, Di Dez";
}

void TstDateFormat::systemDateFollowsTheLcTimeLocale()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcTime);
    QFETCH(QByteArray, lang);
    QFETCH(QString, date);
    QFETCH(QString, names);
    // All three locales are requested on each row, but the first row builds them and later rows
    // reuse the result.
    const QString built = BuiltLocales({ "sv_SE.UTF-8", "sv_SE.ISO-8859-1", "de_DE.UTF-8" });
    if (built.isEmpty())
        QSKIP("localedef could not build the locales (package locales)");
    const DateLocale system = SystemWith(built, lcAll, lcTime, lang);

    const QDate day(2026, 12, 22);
    QCOMPARE(FormatDate(day, system), date);
    QCOMPARE(FormatDate(day, QStringLiteral("dddd d mmmm, ddd mmm"), system), names);
}

void TstDateFormat::recordDateIsNumericWhereTheFileCannotHoldTheDate_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("longMonths");
    QTest::addColumn<QString>("date");
    // An empty list, so the month names fall back to English.
    const QStringList english;
    QTest::newRow("Swedish") << "yyyy-MM-dd" << english << "2026-12-24";
    // The é has a byte in Windows-1252, so the locale's own date is kept. The eleven empty names
    // do not matter, as only December is used.
    QTest::newRow("letters the file holds")
        << "d mmmm yyyy"
        << QStringList { "", "", "", "", "", "", "", "", "", "", "", "d\u00E9cembre" }
        << "24 d\u00E9cembre 2026";
    // Control characters also count as unfit. A line break would split the date over several lines
    // of a record made of lines, so the date becomes month/day/year: 12/24/26.
    QTest::newRow("a line break") << "dd\nmm\nyyyy" << english << "12/24/26";
    QTest::newRow("a carriage return") << "dd\rmm" << english << "12/24/26";
    QTest::newRow("a tab") << "dd\tmm\tyyyy" << english << "12/24/26";
    // The text is joined from pieces because a NUL inside a plain C string would end it there.
    QTest::newRow("a NUL") << QStringLiteral("dd") + QChar(0) + QStringLiteral("mm") << english
                           << "12/24/26";
    QTest::newRow("Japanese") << "yyyy\u5E74mm\u6708dd\u65E5" << english << "12/24/26";
    QTest::newRow("an Arabic month") << "d mmmm yyyy"
                                     << QStringList { "", "", "", "", "", "", "", "", "", "", "",
                                            "\u062F\u064A\u0633\u0645\u0628\u0631" }
                                     << "12/24/26";
    // The mark is invisible on screen but has no byte in the code page, so it forces the numeric
    // date too.
    QTest::newRow("a right-to-left mark") << "dd\u200F/mm/yyyy" << english << "12/24/26";
}

void TstDateFormat::recordDateIsNumericWhereTheFileCannotHoldTheDate()
{
    QFETCH(QString, picture);
    QFETCH(QStringList, longMonths);
    QFETCH(QString, date);
    DateLocale locale;
    // The same picture can pass or fail depending on the month name put into it: d mmmm yyyy is
    // kept with décembre and replaced with the Arabic name.
    locale.shortPicture = picture;
    locale.longMonths = longMonths;
    QCOMPARE(RecordDate(QDate(2026, 12, 24), locale), date);
}

void TstDateFormat::recordIsFourLinesInLocalesWhoseDateTheFileCannotHold_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a line break in d_fmt")
        << QByteArray("xx_BR.UTF-8") << QStringLiteral("24\n12\n2026");
    QTest::newRow("ja_JP.UTF-8") << QByteArray("ja_JP.UTF-8")
                                 << QStringLiteral("2026\u5E7412\u670824\u65E5");
}

void TstDateFormat::recordIsFourLinesInLocalesWhoseDateTheFileCannotHold()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    // Must come before BuiltLocales(), which uses this source only if the file exists when it
    // starts localedef. <U000A> is a line break, so the format spreads the date over three lines.
    WriteLocaleSource(QStringLiteral("xx_BR"), "%d<U000A>%m<U000A>%Y");
    const QString built = BuiltLocales({ QString::fromLatin1(name) });
    if (built.isEmpty())
        QSKIP("localedef could not build the locales (package locales)");
    // The name goes into LC_ALL, which overrides the two variables left empty here.
    const DateLocale system = SystemWith(built, name, QByteArray(), QByteArray());
    const QDate day(2026, 12, 24);
    QCOMPARE(FormatDate(day, system), shown); // the locale's own date, which the file cannot hold

    QByteArray saved;
    // Each line gets its own CR LF, as in the saved text compared below.
    for (const QByteArray &line :
        SummaryRecord(day, QStringLiteral("LISA"), CountsLine(3, 1), system))
        saved += line + "\r\n";
    // In place of the locale's date comes the numeric one. The hex escapes are ö and ä in
    // Windows-1252; each ends at the next letter, since r and t are not hex digits. The fourth
    // line is a single space.
    QCOMPARE(saved,
        QByteArray(
            "12/24/26\r\nResultat f\xF6r: LISA\r\nAntal R\xE4tt: 3   Antal Fel: 1\r\n \r\n"));
    TStrings lines;
    lines.SetText(saved);
    // Reading the text back must give four lines, with no fifth after the final line end. With the
    // locale's own date, 24, 12 and 2026 would each take a line and make it six.
    QCOMPARE(lines.Count(), 4);
}

QTEST_GUILESS_MAIN(TstDateFormat)
#include "tst_dateformat.moc"
