#include "results/DateFormat.h"

#include <QtTest>

namespace {

// A hand-written Swedish description, so the tests do not depend on Qt's locale data.
DateLocale Swedish()
{
    DateLocale sv;
    sv.shortPicture = QStringLiteral("yyyy-MM-dd");
    sv.longPicture = QStringLiteral("\"den\" d mmmm yyyy");
    sv.separator = QStringLiteral("-");
    sv.shortMonths = QStringList { "jan", "feb", "mars", "apr", "maj", "juni", "juli", "aug", "sep",
        "okt", "nov", "dec" };
    sv.longMonths = QStringList { "januari", "februari", "mars", "april", "maj", "juni", "juli",
        "augusti", "september", "oktober", "november", "december" };
    sv.shortDays = QStringList { "sön", "mån", "tis", "ons", "tor", "fre", "lör" };
    sv.longDays
        = QStringList { "söndag", "måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag" };
    return sv;
}

const QDate Friday(2001, 3, 9);

} // namespace

class TestDateFormat : public QObject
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
};

void TestDateFormat::picturesFormatTheDate_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("swedish");
    QTest::addColumn<QString>("expected");

    const QDate christmas(2001, 12, 25);
    const QDate sunday(2001, 3, 11);
    const QDate saturday(2001, 3, 10);
    const QDate earlyYear(999, 1, 5);

    QTest::newRow("sv_SE short") << "yyyy-MM-dd" << Friday << true << "2001-03-09";
    QTest::newRow("en_US short") << "M/d/yy" << Friday << false << "3/9/01";
    QTest::newRow("slash is the separator") << "d/m/yyyy" << Friday << true << "9-3-2001";
    QTest::newRow("d") << "d" << Friday << false << "9";
    QTest::newRow("dd") << "dd" << Friday << false << "09";
    QTest::newRow("ddd") << "ddd" << Friday << false << "Fri";
    QTest::newRow("ddd sv") << "ddd" << Friday << true << "fre";
    QTest::newRow("dddd") << "dddd" << Friday << false << "Friday";
    QTest::newRow("dddd sv") << "dddd" << Friday << true << "fredag";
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
    QTest::newRow("y") << "y" << Friday << false << "01";
    QTest::newRow("yy") << "yy" << Friday << false << "01";
    QTest::newRow("yyy") << "yyy" << Friday << false << "2001";
    QTest::newRow("yyyy") << "yyyy" << Friday << false << "2001";
    QTest::newRow("yyyyy") << "yyyyy" << Friday << false << "2001";
    QTest::newRow("four-digit year is padded") << "yyyy" << earlyYear << false << "0999";
    QTest::newRow("two-digit year") << "yy" << earlyYear << false << "99";
    QTest::newRow("upper case") << "DD.MM.YYYY" << Friday << false << "09.03.2001";
    QTest::newRow("DDDD") << "DDDD" << Friday << false << "Friday";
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
    QTest::newRow("double quote inside single") << "'a\"b' d" << Friday << false << "a\"b 9";
    QTest::newRow("single quote inside double") << "\"it's\" d" << Friday << false << "it's 9";
    QTest::newRow("doubled quote") << "'It''s' d" << Friday << false << "Its 9";
    QTest::newRow("empty quotes") << "d''m" << Friday << false << "93";
    QTest::newRow("unclosed quote") << "d 'day" << Friday << false << "9 day";
    QTest::newRow("other characters")
        << "[d. m. yyyy] h:n" << Friday << false << "[9. 3. 2001] h:n";
    QTest::newRow("non-ASCII text") << "d:e mmmm" << Friday << true << "9:e mars";
    QTest::newRow("empty picture") << "" << Friday << false << "";
}

void TestDateFormat::picturesFormatTheDate()
{
    QFETCH(QString, picture);
    QFETCH(QDate, date);
    QFETCH(bool, swedish);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(date, picture, swedish ? Swedish() : DateLocale::English()), expected);
}

void TestDateFormat::localeShortPictureIsTheDefault()
{
    QCOMPARE(FormatDate(Friday, Swedish()), QStringLiteral("2001-03-09"));
    QCOMPARE(FormatDate(Friday, DateLocale::English()), QStringLiteral("3/9/01"));
}

void TestDateFormat::emptyLocaleFallsBackToAmericanPictureAndEnglishNames()
{
    const DateLocale none;
    QCOMPARE(FormatDate(Friday, none), QStringLiteral("3/9/01"));
    QCOMPARE(FormatDate(Friday, QStringLiteral("dddd d mmmm, ddd mmm"), none),
        QStringLiteral("Friday 9 March, Fri Mar"));
    QCOMPARE(FormatDate(Friday, QStringLiteral("dddddd"), none), QStringLiteral("March 9, 2001"));
}

void TestDateFormat::missingNamesAreEnglish()
{
    DateLocale partial = Swedish();
    partial.longMonths[2].clear();
    partial.shortDays = QStringList { "sön" };
    QCOMPARE(FormatDate(Friday, QStringLiteral("mmmm ddd"), partial), QStringLiteral("March Fri"));
    QCOMPARE(FormatDate(QDate(2001, 3, 11), QStringLiteral("ddd"), partial), QStringLiteral("sön"));
}

void TestDateFormat::selfReferringPictureEnds()
{
    DateLocale loop;
    loop.shortPicture = QStringLiteral("d ddddd");
    // Nested pictures go two levels deep; the third level's ddddd gives nothing.
    QCOMPARE(FormatDate(Friday, loop), QStringLiteral("9 9 9 "));
}

void TestDateFormat::swedishAndAmericanLocalesGiveTheirDates_data()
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

void TestDateFormat::swedishAndAmericanLocalesGiveTheirDates()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    const DateLocale described = DateLocale::FromQLocale(QLocale(locale));
    QCOMPARE(described.separator, separator);
    QCOMPARE(described.shortMonths.size(), 12);
    QCOMPARE(described.longDays.size(), 7);
    QCOMPARE(FormatDate(Friday, described), expected);
}

void TestDateFormat::qtPicturesMapOntoOurs_data()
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
    QTest::newRow("slash of another separator") << "yyyy-MM/dd"
                                                << "-"
                                                << "yyyy-MM\"/\"dd";
    QTest::newRow("slash in a long picture") << "d/M yyyy"
                                             << "."
                                             << "d\"/\"M yyyy";
    QTest::newRow("quoted words") << "dddd, d 'de' MMMM 'de' yyyy"
                                  << "/"
                                  << "dddd, d\" de \"MMMM\" de \"yyyy";
    QTest::newRow("quoted text without fields") << "d.MM.yy 'г'."
                                                << "."
                                                << "d.MM.yy г.";
    QTest::newRow("doubled quote") << "'It''s' d"
                                   << "/"
                                   << "\"It's \"d";
    QTest::newRow("quote outside quotes") << "d''M"
                                          << "/"
                                          << "d\"'\"M";
    QTest::newRow("double quote") << "d\"M"
                                  << "/"
                                  << "d'\"'M";
    QTest::newRow("both quotes") << "'a\"y''' d"
                                 << "/"
                                 << "a'\"''y'\"'\" d";
    QTest::newRow("Qt's literal letters") << "d DD m Y"
                                          << "/"
                                          << "d\" DD m Y\"";
}

void TestDateFormat::qtPicturesMapOntoOurs()
{
    QFETCH(QString, qt);
    QFETCH(QString, separator);
    QFETCH(QString, ours);
    QCOMPARE(PictureFromQt(qt, separator), ours);
}

void TestDateFormat::separatorIsTheFirstSeparatingCharacter_data()
{
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("separator");
    QTest::newRow("hyphen") << "yyyy-MM-dd"
                            << "-";
    QTest::newRow("slash") << "M/d/yy"
                           << "/";
    QTest::newRow("full stop") << "dd.MM.yy"
                               << ".";
    QTest::newRow("spaces only") << "d MMM yyyy"
                                 << "";
    QTest::newRow("after a mark") << QStringLiteral("d\u200F/M\u200F/yyyy") << "/";
    QTest::newRow("quoted text skipped") << "'x-' d/M"
                                         << "/";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDateFormat::separatorIsTheFirstSeparatingCharacter()
{
    QFETCH(QString, qt);
    QFETCH(QString, separator);
    QCOMPARE(SeparatorOfQtPicture(qt), separator);
}

void TestDateFormat::mappedLocalePicturesFormatAsQtDoes_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : { "C", "en_US", "en_GB", "sv_SE", "de_DE", "fr_FR", "es_ES", "fi_FI",
             "hu_HU", "pl_PL", "nl_NL", "bg_BG", "ja_JP", "ru_RU" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDateFormat::mappedLocalePicturesFormatAsQtDoes()
{
    QFETCH(QString, locale);
    const QLocale qt(locale);
    const DateLocale ours = DateLocale::FromQLocale(qt);
    for (const QDate &date : { Friday, QDate(2024, 12, 29), QDate(1999, 1, 31) }) {
        QCOMPARE(FormatDate(date, ours), qt.toString(date, QLocale::ShortFormat));
        QCOMPARE(FormatDate(date, QStringLiteral("dddddd"), ours),
            qt.toString(date, QLocale::LongFormat));
    }
}

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
