// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Cp1252.h"

#include <QtTest>

// Checks the conversion between Unicode text and Windows-1252 bytes in both directions, together
// with the test for whether a character can be stored. Fixed tables pin single letters and the
// irregular block 0x80 to 0x9F, loops cover the remaining bytes and a round trip of all 256, and
// the last tests cover text that does not fit. Storability and encoding have to agree: what cannot
// be stored is written as a question mark. The tests share no state.
class TstCp1252 : public QObject
{
    Q_OBJECT

private slots:
    void swedishLettersHaveTheirBytes_data();
    void swedishLettersHaveTheirBytes();
    void highBlockFollowsTheCodePage_data();
    void highBlockFollowsTheCodePage();
    void latinOneRangeIsItsOwnByte();
    void everyByteSurvivesDecodeAndEncode();
    void swedishTextRoundTrips();
    void charactersOutsideTheCodePageBecomeOneQuestionMark_data();
    void charactersOutsideTheCodePageBecomeOneQuestionMark();
    void isCp1252TellsWhatCanBeStored_data();
    void isCp1252TellsWhatCanBeStored();
};

void TstCp1252::swedishLettersHaveTheirBytes_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("byte");
    QTest::newRow("å") << QChar(u'å') << 229;
    QTest::newRow("ä") << QChar(u'ä') << 228;
    QTest::newRow("ö") << QChar(u'ö') << 246;
    QTest::newRow("Å") << QChar(u'Å') << 197;
    QTest::newRow("Ä") << QChar(u'Ä') << 196;
    QTest::newRow("Ö") << QChar(u'Ö') << 214;
}

void TstCp1252::swedishLettersHaveTheirBytes()
{
    QFETCH(QChar, letter);
    QFETCH(int, byte);
    // The cast keeps the low eight bits, so 229 becomes the byte 0xE5 even where char is signed.
    QCOMPARE(ToCp1252(QString(letter)), QByteArray(1, char(byte)));
    QCOMPARE(FromCp1252(QByteArray(1, char(byte))), QString(letter));
}

void TstCp1252::highBlockFollowsTheCodePage_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    // Windows-1252 bytes 0x80..0x9F; unassigned bytes stand for the C1 control of their value.
    const QList<QPair<int, int>> table = {
        { 0x80, 0x20AC },
        { 0x81, 0x0081 },
        { 0x82, 0x201A },
        { 0x83, 0x0192 },
        { 0x84, 0x201E },
        { 0x85, 0x2026 },
        { 0x86, 0x2020 },
        { 0x87, 0x2021 },
        { 0x88, 0x02C6 },
        { 0x89, 0x2030 },
        { 0x8A, 0x0160 },
        { 0x8B, 0x2039 },
        { 0x8C, 0x0152 },
        { 0x8D, 0x008D },
        { 0x8E, 0x017D },
        { 0x8F, 0x008F },
        { 0x90, 0x0090 },
        { 0x91, 0x2018 },
        { 0x92, 0x2019 },
        { 0x93, 0x201C },
        { 0x94, 0x201D },
        { 0x95, 0x2022 },
        { 0x96, 0x2013 },
        { 0x97, 0x2014 },
        { 0x98, 0x02DC },
        { 0x99, 0x2122 },
        { 0x9A, 0x0161 },
        { 0x9B, 0x203A },
        { 0x9C, 0x0153 },
        { 0x9D, 0x009D },
        { 0x9E, 0x017E },
        { 0x9F, 0x0178 },
    };
    // The row name is the byte in hexadecimal, such as 0x8A, so a failure points straight at the
    // table entry.
    for (const auto &[byte, codePoint] : table)
        QTest::addRow("0x%X", byte) << byte << codePoint;
}

void TstCp1252::highBlockFollowsTheCodePage()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    const QString text { QChar(char16_t(codePoint)) };
    QCOMPARE(FromCp1252(QByteArray(1, char(byte))), text);
    QCOMPARE(ToCp1252(text), QByteArray(1, char(byte)));
    // This holds for the unassigned bytes too: U+0081 counts as storable because byte 0x81 decodes
    // to it.
    QVERIFY(IsCp1252(text.at(0)));
}

void TstCp1252::latinOneRangeIsItsOwnByte()
{
    for (int b = 0; b < 256; ++b) {
        // This block is where bytes and code points part ways, and it has its own table above.
        // Elsewhere the two are equal: 0xE5 is U+00E5.
        if (b >= 0x80 && b <= 0x9F)
            continue;
        QCOMPARE(FromCp1252(QByteArray(1, char(b))).at(0).unicode(), char16_t(b));
    }
}

void TstCp1252::everyByteSurvivesDecodeAndEncode()
{
    // The bytes are appended one at a time, so the zero byte is an ordinary element and does not
    // end the data.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = FromCp1252(all);
    // One character per byte, none dropped or merged. The round trip below can then succeed only
    // if no two bytes decode to the same character.
    QCOMPARE(text.size(), 256);
    QVERIFY(IsCp1252(text));
    QCOMPARE(ToCp1252(text), all);
}

void TstCp1252::swedishTextRoundTrips()
{
    const QString text = QStringLiteral("ÅÄÖåäö");
    // Each hex escape ends at the next backslash, so the literal holds exactly six bytes.
    const QByteArray bytes("\xC5\xC4\xD6\xE5\xE4\xF6");
    QCOMPARE(ToCp1252(text), bytes);
    QCOMPARE(FromCp1252(bytes), text);
}

void TstCp1252::charactersOutsideTheCodePageBecomeOneQuestionMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Ā") << QStringLiteral("Ā") << QByteArray("?");
    QTest::newRow("Greek between ASCII") << QStringLiteral("AΩB") << QByteArray("A?B");
    // U+0080 cannot be stored because byte 0x80 belongs to the euro sign. The controls of
    // unassigned bytes, such as U+0081, can.
    QTest::newRow("C1 control of an assigned byte") << QString(QChar(0x80)) << QByteArray("?");
    QTest::newRow("emoji is one code point") << QStringLiteral("a😀b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TstCp1252::charactersOutsideTheCodePageBecomeOneQuestionMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToCp1252(text), bytes);
    // One character that does not fit makes the whole text unstorable, as in "AΩB", where A and B
    // would fit.
    QVERIFY(!IsCp1252(text));
}

void TstCp1252::isCp1252TellsWhatCanBeStored_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("stored");
    QTest::newRow("A") << QChar(u'A') << true;
    QTest::newRow("space") << QChar(u' ') << true;
    QTest::newRow("Ö") << QChar(u'Ö') << true;
    QTest::newRow("ÿ") << QChar(u'ÿ') << true;
    QTest::newRow("euro") << QChar(0x20AC) << true;
    QTest::newRow("trade mark") << QChar(0x2122) << true;
    QTest::newRow("U+0080") << QChar(0x0080) << false;
    QTest::newRow("Ā") << QChar(0x0100) << false;
    QTest::newRow("Ж") << QChar(0x0416) << false;
}

void TstCp1252::isCp1252TellsWhatCanBeStored()
{
    QFETCH(QChar, c);
    QFETCH(bool, stored);
    QCOMPARE(IsCp1252(c), stored);
    // Ties the two functions together: a character is storable exactly when encoding gives
    // something other than "?". A row for the question mark itself would break this, since it
    // encodes to "?" although it can be stored.
    QCOMPARE(ToCp1252(QString(c)) != "?", stored);
}

QTEST_GUILESS_MAIN(TstCp1252)
#include "tst_cp1252.moc"
