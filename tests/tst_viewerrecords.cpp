// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Cp1252.h"
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "results/ResultsStore.h"
#include "results/Strings.h"
#include "viewer/Records.h"

#include <QtTest>

namespace {

/// A record as the game writes it, in Windows-1252 with CR LF, dated in a short date picture.
QByteArray Record(
    const QDate &date, const QString &picture, const QString &name, int right, int wrong)
{
    // Only the picture and the separator differ from the English locale. A picture without dots
    // gets "/", also yyyy-MM-dd, where no separator shows in the date.
    DateLocale locale = DateLocale::English();
    locale.shortPicture = picture;
    locale.separator = picture.contains('.') ? "." : "/";
    // Four lines: the date, the name, the totals and a line with a single space. The skipped
    // counts and line numbers expected below rest on that.
    return TStrings::JoinLines(SummaryRecord(date, name, CountsLine(right, wrong), locale));
}

const QString Swedish = QStringLiteral("yyyy-MM-dd");
const QString American = QStringLiteral("M/d/yy");
const QString German = QStringLiteral("dd.MM.yyyy");
const QDate Dec22(2026, 12, 22);
const QDate Dec23(2026, 12, 23);

/// Each record read, as "date|name|right|wrong".
QStringList Rows(const TRecords &file)
{
    QStringList rows;
    // Date and name are asked of the TRecords the record belongs to and come as Windows-1252
    // bytes, so they are decoded before being compared with the expected text.
    for (const TRecord &r : file.Records())
        rows += QStringLiteral("%1|%2|%3|%4")
                    .arg(FromCp1252(file.Date(r)), FromCp1252(file.Name(r)))
                    .arg(r.right)
                    .arg(r.wrong);
    return rows;
}

} // namespace

// Feeds TRecords with bytes built in memory, whole and damaged, and finally with a file that the
// game's own store has written.
class TstViewerRecords : public QObject
{
    Q_OBJECT

private slots:
    void recordsAreReadInFileOrder_data();
    void recordsAreReadInFileOrder();
    void recordsFollowTheirLinesInTheFile();
    void aFileOfTheGamesOwnSavesReadsWhole();
};

// Each row gives the bytes, the records expected and how many lines belong to no whole record. A
// damaged record counts with every line it has left, so the number also shows where reading picked
// up again.
void TstViewerRecords::recordsAreReadInFileOrder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("skipped");

    const QByteArray lisa = Record(Dec22, Swedish, "LISA", 18, 2);
    const QByteArray olle = Record(Dec23, Swedish, "OLLE", 5, 0);
    QTest::newRow("empty file") << QByteArray() << QStringList {} << 0;
    QTest::newRow("Swedish dates")
        << lisa + olle << QStringList { "2026-12-22|LISA|18|2", "2026-12-23|OLLE|5|0" } << 0;
    // Month and day without leading zeros: 2 January 2027 is read as "1/2/27" and kept as it
    // stands.
    QTest::newRow("American dates") << Record(Dec22, American, "LISA", 18, 2)
            + Record(QDate(2027, 1, 2), American, "OLLE", 0, 0)
                                    << QStringList { "12/22/26|LISA|18|2", "1/2/27|OLLE|0|0" } << 0;
    // 2147483647 is the largest 32-bit int and must still be read; one more is refused under
    // "counts out of shape".
    QTest::newRow("German dates") << Record(Dec22, German, "MAJA", 2147483647, 1)
                                  << QStringList { "22.12.2026|MAJA|2147483647|1" } << 0;
    QTest::newRow("Å and Ö in names")
        << Record(Dec22, Swedish, "ÅSA", 1, 2) + Record(Dec22, Swedish, "ÖRJAN ÄNG", 3, 4)
        << QStringList { "2026-12-22|ÅSA|1|2", "2026-12-22|ÖRJAN ÄNG|3|4" } << 0;
    QTest::newRow("no name") << Record(Dec22, Swedish, "", 0, 0)
                             << QStringList { "2026-12-22||0|0" } << 0;
    QByteArray lf = lisa + olle;
    lf.replace("\r\n", "\n");
    QTest::newRow("LF only") << lf << QStringList { "2026-12-22|LISA|18|2", "2026-12-23|OLLE|5|0" }
                             << 0;
    QByteArray cr = lisa + olle;
    cr.replace("\r\n", "\r");
    QTest::newRow("CR only") << cr << QStringList { "2026-12-22|LISA|18|2", "2026-12-23|OLLE|5|0" }
                             << 0;
    // Two bytes off takes only the last CR LF. The space line is still there, so the record is
    // whole.
    QTest::newRow("last line without its end")
        << lisa + olle.chopped(2) << QStringList { "2026-12-22|LISA|18|2", "2026-12-23|OLLE|5|0" }
        << 0;
    QTest::newRow("stray line between records")
        << lisa + "Klass 2B, h\xF6sten\r\n" + olle
        << QStringList { "2026-12-22|LISA|18|2", "2026-12-23|OLLE|5|0" } << 1;
    QTest::newRow("stray line with digits before a record")
        << "sida 2\r\n" + lisa << QStringList { "2026-12-22|LISA|18|2" } << 1;
    // Nothing follows the torn name line, so the date and the name are the two lines skipped.
    QTest::newRow("record torn at the end") << lisa + "2026-12-23\r\nResultat f\xF6r: OL"
                                            << QStringList { "2026-12-22|LISA|18|2" } << 2;
    // Three bytes off takes the space as well. Without that closing line the record isn't whole,
    // and its date, name and totals are all skipped.
    QTest::newRow("record torn before its space line")
        << lisa + olle.chopped(3) << QStringList { "2026-12-22|LISA|18|2" } << 3;
    // EVA's two lines are skipped, but LISA's date right after them must still start a record and
    // not be used up as EVA's missing totals.
    QTest::newRow("record without its totals in the middle")
        << "2026-12-21\r\nResultat f\xF6r: EVA\r\n" + lisa + olle
        << QStringList { "2026-12-22|LISA|18|2", "2026-12-23|OLLE|5|0" } << 2;
    // Without its date a record's other lines must not be read with a stray line as the date.
    QTest::newRow("record without its date after a stray line")
        << "anteckning\r\nResultat f\xF6r: EVA\r\nAntal R\xE4tt: 1   Antal Fel: 1\r\n \r\n" + olle
        << QStringList { "2026-12-23|OLLE|5|0" } << 4;
    // LISA's space line closes her record, so EVA's three lines can't borrow her date.
    QTest::newRow("record without its date after a record")
        << lisa + "Resultat f\xF6r: EVA\r\nAntal R\xE4tt: 1   Antal Fel: 1\r\n \r\n" + olle
        << QStringList { "2026-12-22|LISA|18|2", "2026-12-23|OLLE|5|0" } << 3;
    // Five records with one flaw each in the totals: a leading zero, a minus sign, two spaces
    // instead of three between the counts, a count one above the int range, and a space at the
    // end. Each loses all its four lines, 20 together.
    QTest::newRow("counts out of shape")
        << QByteArray("1/1/01\r\nResultat f\xF6r: A\r\nAntal R\xE4tt: 01   Antal Fel: 1\r\n \r\n"
                      "1/1/01\r\nResultat f\xF6r: B\r\nAntal R\xE4tt: -1   Antal Fel: 1\r\n \r\n"
                      "1/1/01\r\nResultat f\xF6r: C\r\nAntal R\xE4tt: 1  Antal Fel: 1\r\n \r\n"
                      "1/1/01\r\nResultat f\xF6r: D\r\nAntal R\xE4tt: 2147483648   Antal Fel: 1\r\n"
                      " \r\n"
                      "1/1/01\r\nResultat f\xF6r: E\r\nAntal R\xE4tt: 1   Antal Fel: 1 \r\n \r\n")
        << QStringList {} << 20;
    // In UTF-8 the ö and ä of the fixed texts are two bytes each, so neither the name line nor the
    // totals line matches its Windows-1252 form.
    QTest::newRow("written as UTF-8 by an editor") << QByteArray(
        "2026-12-22\r\nResultat f\xC3\xB6r: LISA\r\nAntal R\xC3\xA4tt: 1   Antal "
        "Fel: 0\r\n \r\n") << QStringList {} << 4;
    // The zero byte is put in afterwards, in place of '#', since a name given as a plain literal
    // would end at it.
    QTest::newRow("byte 0 in a name")
        << Record(Dec22, Swedish, "A#B", 1, 0).replace('#', '\0')
        << QStringList { QStringLiteral("2026-12-22|A%1B|1|0").arg(QChar(0)) } << 0;
    // Four lines: two empty, one with a space, one empty. The last line end starts no fifth, and a
    // space line alone is no record.
    QTest::newRow("blank lines only") << QByteArray("\r\n\r\n \r\n\n") << QStringList {} << 4;
}

void TstViewerRecords::recordsAreReadInFileOrder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(int, skipped);
    const TRecords file = TRecords::Read(bytes);
    QCOMPARE(Rows(file), rows);
    QCOMPARE(file.SkippedLines(), skipped);
    // The reader must count lines as TStrings::SplitLines does, whichever line ends the bytes have
    // and however many lines were skipped.
    QCOMPARE(file.Lines(), TStrings::SplitLines(bytes).size());
}

void TstViewerRecords::recordsFollowTheirLinesInTheFile()
{
    const TRecords file = TRecords::Read(
        "stray\r\n" + Record(Dec22, Swedish, "LISA", 1, 0) + Record(Dec23, Swedish, "OLLE", 2, 0));
    QCOMPARE(file.Count(), 2);
    // Lines count from 0 and a record's line is its date: the stray line is 0, LISA takes 1 to 4
    // and OLLE starts at 5.
    QCOMPARE(file[0].line, 1);
    QCOMPARE(file[1].line, 5);
}

void TstViewerRecords::aFileOfTheGamesOwnSavesReadsWhole()
{
    // Appended by the game's own save, in the locale the C library has here.
    QTemporaryDir dir;
    const QString path = dir.filePath(QFileInfo(ResultsFileName).fileName());
    // The same locale writes the records and formats the expected date below, so the test holds
    // whatever date form the system uses.
    const DateLocale locale = DateLocale::System();
    const TResultsStore store(path, std::make_shared<TDiskFileSteps>());
    // Odd games are ÅSA's and even ones OLLE's, with i right and 30 - i wrong. The last, i = 29,
    // is thus ÅSA's on 30 January with 29 right and 1 wrong.
    for (int i = 0; i < 30; ++i)
        store.Append(SummaryRecord(
            QDate(2026, 1, 1).addDays(i), i % 2 ? "ÅSA" : "OLLE", CountsLine(i, 30 - i), locale));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const TRecords file = TRecords::Read(saved.readAll());
    QCOMPARE(file.Count(), 30);
    // No skipped line means that thirty separate appends left nothing between the records and cut
    // none short.
    QCOMPARE(file.SkippedLines(), 0);
    QCOMPARE(FromCp1252(file.Name(file[29])), QStringLiteral("ÅSA"));
    QCOMPARE(FromCp1252(file.Date(file[29])), FormatDate(QDate(2026, 1, 30), locale));
    QCOMPARE(file[29].right, 29);
    QCOMPARE(file[29].wrong, 1);
}

QTEST_GUILESS_MAIN(TstViewerRecords)
#include "tst_viewerrecords.moc"
