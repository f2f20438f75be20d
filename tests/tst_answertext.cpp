// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise/Exercise.h"
#include "tests/AnswerReference.h"
#include "tests/ExerciseWithSum.h"

#include <QtTest>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The bytes the rules name, and the bytes a slip would confuse with them: the neighbours of
// every range and sign, other white space, byte 0, and the same characters with the top bit
// set (a signed char, a mask of 0x7F). The answer reaches the rules in Windows-1252, where 0xA0
// is a no-break space and 0xAD a soft hyphen.
const std::string &Alphabet()
{
    // The middle part begins with byte 0, so its length of 15 is given; without it the string
    // would end before its first character. The three parts have 26, 15 and 10 bytes, the 51 that
    // the count of texts further down builds on.
    static const std::string alphabet = std::string(" +-$0123456789abcdefABCDEF")
        + std::string("\0\t\x1F!#%*,./:@G`g", 15) + "\x80\xA0\xA4\xAB\xAD\xB0\xB9\xC1\xE1\xFF";
    return alphabet;
}

QString Shown(const std::string &text)
{
    QString shown = QStringLiteral("\"");
    // The bytes are taken as unsigned, since a signed char would turn 0x80 and above into negative
    // numbers. A tab followed by 7 is shown as "\x097".
    for (const unsigned char c : text)
        shown += c >= 0x20 && c < 0x7F ? QString(QChar(c))
                                       : QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    return shown + QLatin1Char('"');
}

// Calls visit(text) for every text of length 0 to maxLength over the given bytes.
template <typename Visit> void EveryText(const std::string &bytes, int maxLength, Visit visit)
{
    // Works like an odometer: digits holds an index into bytes for each place, and text is kept in
    // step with it. With the bytes "ab" and a maxLength of 2 the visits are the empty text, a, b,
    // aa, ab, ba, bb. The same buffer is reused for each visit, so a visitor that wants to keep a
    // text must copy it.
    std::string text;
    std::vector<std::size_t> digits;
    for (int length = 0; length <= maxLength; ++length) {
        // front() needs at least one byte, so bytes must not be empty.
        text.assign(std::size_t(length), bytes.front());
        digits.assign(std::size_t(length), 0);
        while (true) {
            visit(text);
            int i = length - 1;
            // Advances the last place; a place that has run through all the bytes goes back to the
            // first one and carries to the place on its left.
            while (i >= 0 && ++digits[std::size_t(i)] == bytes.size()) {
                digits[std::size_t(i)] = 0;
                text[std::size_t(i)] = bytes.front();
                --i;
            }
            // The carry has run off the left end, so this length is done. For length 0 this is so
            // at once, after the empty text has been visited a single time.
            if (i < 0)
                break;
            text[std::size_t(i)] = bytes[digits[std::size_t(i)]];
        }
    }
}

std::string EveryByte()
{
    std::string bytes;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

// One exercise per sum 0..20, and the counts each should reach.
struct Problems
{
    Problems()
    {
        for (int sum = 0; sum <= 20; ++sum) {
            // ExerciseWithSum may return nothing. Such a place stays empty with both counts at 0,
            // and the test checks for it before it uses any.
            bySum[std::size_t(sum)] = ExerciseWithSum(sum);
            if (bySum[std::size_t(sum)]) {
                // The expected counts start from what the exercise has already counted, so only
                // the checks made by the test have to be added.
                right[std::size_t(sum)] = bySum[std::size_t(sum)]->RightCount();
                wrong[std::size_t(sum)] = bySum[std::size_t(sum)]->WrongCount();
            }
        }
    }
    std::array<std::optional<TExercise>, 21> bySum;
    std::array<int, 21> right {}, wrong {};
};

} // namespace

class TstAnswerText : public QObject
{
    Q_OBJECT

private slots:
    void theReferenceReadsTheRulesExamples_data()
    {
        // Ties the reference to values written out by hand, since the tests below judge TExercise
        // by what the reference says.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("leading space") << QByteArray(" 7") << 7;
        QTest::newRow("trailing space") << QByteArray("7 ") << 0;
        QTest::newRow("hex") << QByteArray("$A") << 10;
        QTest::newRow("hex, lower case") << QByteArray("$a") << 10;
        QTest::newRow("minus zero") << QByteArray("-0") << 0;
        QTest::newRow("letter") << QByteArray("a") << 0;
        QTest::newRow("lone sign") << QByteArray("-") << 0;
        QTest::newRow("sign before hex") << QByteArray("+$1") << 0;
        QTest::newRow("negative") << QByteArray("  -12") << -12;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        QTest::newRow("beyond the largest") << QByteArray("2147483648") << 0;
        // Leading zeros do not count towards the limit, and the negative side reaches one further
        // than the positive: 2147483648 alone gives 0, but with a minus it fits.
        QTest::newRow("smallest") << QByteArray("-000002147483648") << int(INT32_MIN);
        // Hexadecimal digits fill the 32 bits directly, so eight Fs set them all and read as -1,
        // where a decimal number that large would give 0. The next row needs a 33rd bit and gives
        // 0.
        QTest::newRow("hex, all 32 bits") << QByteArray("$0FFFFFFFF") << -1;
        QTest::newRow("hex, 33 bits") << QByteArray("$100000000") << 0;
    }
    void theReferenceReadsTheRulesExamples()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QCOMPARE(reference::AnswerValue(text.toStdString()), value);
    }

    // Every text of up to three bytes of any value (1 + 256 + 256^2 + 256^3 = 16,843,009), and
    // every text of up to four bytes over the alphabet above (1 + 51 + ... + 51^4 = 6,900,505).
    void everyShortTextIsReadAsTheRulesSay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxLength");
        const std::string every = EveryByte();
        // The size is passed along because the bytes include 0, at which a plain C string would
        // end.
        QTest::newRow("any byte, up to 3")
            << QByteArray(every.data(), qsizetype(every.size())) << 3;
        const std::string &alphabet = Alphabet();
        QTest::newRow("alphabet, up to 4")
            << QByteArray(alphabet.data(), qsizetype(alphabet.size())) << 4;
    }
    void everyShortTextIsReadAsTheRulesSay()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxLength);
        const std::string alphabet = bytes.toStdString();
        // A byte listed twice would not show in the count below, as repeated texts would be
        // counted like new ones, so the bytes are checked to be distinct here.
        QCOMPARE(std::set<char>(alphabet.begin(), alphabet.end()).size(), alphabet.size());
        qint64 count = 0;
        // Adds up the powers of the number of bytes. texts is multiplied once more after the last
        // length, which for 256 bytes and length 3 makes 2^32, so it needs 64 bits.
        for (qint64 length = 0, texts = 1; length <= maxLength; ++length, texts *= bytes.size())
            count += texts;

        QStringList differences;
        qint64 seen = 0;
        // Differences are gathered and tested after the walk, because a QCOMPARE inside the lambda
        // would return from the lambda only and the walk would go on.
        EveryText(alphabet, maxLength, [&](const std::string &text) {
            ++seen;
            // The empty text is handed over as "0", while the reference gets it as it is and must
            // give 0 for it by itself.
            const std::int32_t got = TExercise::AnswerValue(text.empty() ? std::string("0") : text);
            const std::int32_t expected = reference::AnswerValue(text);
            // Only the first 20 differences are kept, so a broken rule does not fill the report
            // with millions of lines; the walk still runs to its end.
            if (got != expected && differences.size() < 20)
                differences << QStringLiteral("%1 reads as %2, the rules say %3")
                                   .arg(Shown(text))
                                   .arg(got)
                                   .arg(expected);
        });
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
        QCOMPARE(seen, count); // the walk really went through every text
    }

    // The judgement itself: each text is right for the sum it reads as and wrong for another.
    void everyShortTextIsJudgedAsTheRulesSay()
    {
        Problems problems;
        // The lambda below dereferences these without a test of its own.
        for (const auto &exercise : problems.bySum)
            QVERIFY(exercise.has_value());
        QStringList differences;
        qint64 index = 0;
        EveryText(Alphabet(), 4, [&](const std::string &text) {
            const std::int32_t value = reference::AnswerValue(text);
            // A text that reads as 0 to 20 is tried on that very sum; other values match no sum,
            // so the running index spreads them over all 21. A value of 45 at index 100 is tried
            // on 100 % 21 = 16 and then on 17.
            const int sum = value >= 0 && value <= 20 ? value : int(index % 21);
            // The second sum is the next one, with 20 going round to 0. So "7" is judged for 7 and
            // for 8.
            for (const int k : { sum, (sum + 1) % 21 }) {
                const bool right = reference::IsRight(text, k);
                const TExercise::Check check = problems.bySum[std::size_t(k)]->CheckAnswer(text);
                // Adds to the tally of the expected verdict for this sum, not of the one given, so
                // that the totals can be compared after the walk.
                ++(right ? problems.right : problems.wrong)[std::size_t(k)];
                // Any outcome other than Wrong counts as right. On a difference the exercise has
                // said the opposite of the reference, which is why the message names the verdict
                // the other way round.
                if ((check.outcome != TExercise::Outcome::Wrong) != right
                    && differences.size() < 20)
                    differences << QStringLiteral("%1 judged %2 for the sum %3")
                                       .arg(Shown(text), right ? "wrong" : "right")
                                       .arg(k);
            }
            ++index;
        });
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
        // Catches an exercise that gives the right verdict but adds to the wrong count, or adds
        // more than once for a single check.
        for (std::size_t k = 0; k < 21; ++k) {
            QCOMPARE(problems.bySum[k]->RightCount(), problems.right[k]);
            QCOMPARE(problems.bySum[k]->WrongCount(), problems.wrong[k]);
        }
    }
};

// Runs with a QCoreApplication, as nothing here needs a window or a display.
QTEST_GUILESS_MAIN(TstAnswerText)
#include "tst_answertext.moc"
