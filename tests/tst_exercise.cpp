// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise/Exercise.h"

#include <QtTest>

#include <set>

namespace {

// Answers the current problem rightly; returns the exercise's check.
TExercise::Check answerRight(TExercise &exercise)
{
    // Builds the answer from the current addends, so it is right whatever was drawn. No new
    // problem is drawn here, so repeated calls answer the same problem and still count each time.
    return exercise.CheckAnswer(std::to_string(exercise.Term1() + exercise.Term2()));
}

// A problem with chosen addends: search clock readings until the draw gives them.
int clockGiving(int term1, int term2, int progressLimit)
{
    // Returns the first of a million readings whose draw matches, or -1 when none does. Callers
    // must check for -1 before using the result as a clock.
    for (int ms = 0; ms < 1000000; ++ms) {
        // A fresh probe for each reading keeps progress from one attempt out of the next. The
        // reading is captured by value, so the clock stands still for this probe.
        TExercise probe([ms] { return ms; });
        for (int i = 0; i < progressLimit; ++i)
            answerRight(probe);
        // Drawn only after the right answers, because progress sets the operand limit that the
        // draw uses.
        probe.NewProblem();
        if (probe.Term1() == term1 && probe.Term2() == term2)
            return ms;
    }
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Every exercise gets its clock as a callable, which makes the draws repeatable
// without real time.
class TstExercise : public QObject
{
    Q_OBJECT

private slots:
    void operandLimitFollowsProgress_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("limit");
        // The limit is exclusive: 5 means addends 0 to 4. The rows sit on both sides of the steps
        // at 6 and 12, and the last two show that the limit stays at 11 past the end of a round.
        QTest::newRow("start") << 0 << 5;
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("6") << 6 << 8;
        QTest::newRow("11") << 11 << 8;
        QTest::newRow("12") << 12 << 11;
        QTest::newRow("18") << 18 << 11;
        QTest::newRow("19") << 19 << 11;
    }
    void operandLimitFollowsProgress()
    {
        QFETCH(int, progress);
        QFETCH(int, limit);
        TExercise exercise([] { return 1234; });
        exercise.NewProblem();
        for (int i = 0; i < progress; ++i) {
            // The one problem drawn above is answered over and over; progress depends on right
            // answers, not on new problems.
            answerRight(exercise);
        }
        QCOMPARE(exercise.Progress(), progress);
        QCOMPARE(exercise.OperandLimit(), limit);
    }

    void problemsStayWithinTheTierAndCoverIt()
    {
        // Over many clock readings every addend of the tier occurs and none beyond it.
        for (int progress : { 0, 6, 12 }) {
            std::set<int> seen;
            int ms = 0;
            // Captured by reference, so the loop below moves the clock of this same exercise while
            // its progress stays fixed.
            TExercise exercise([&ms] { return ms; });
            for (int i = 0; i < progress; ++i)
                answerRight(exercise);
            for (ms = 0; ms < 5000; ms += 7) {
                exercise.NewProblem();
                seen.insert(exercise.Term1());
                seen.insert(exercise.Term2());
            }
            const int limit = exercise.OperandLimit();
            // These three checks together prove full coverage: with limit 8, eight distinct
            // integers from 0 to 7 leave no gap. The size goes first because a failed QCOMPARE
            // leaves the test, so an empty set is not dereferenced.
            QCOMPARE(int(seen.size()), limit);
            QCOMPARE(*seen.begin(), 0);
            QCOMPARE(*seen.rbegin(), limit - 1);
        }
    }

    void sameClockReadingGivesTheSameProblem()
    {
        int ms = 45296789;
        TExercise first([&ms] { return ms; });
        TExercise second([&ms] { return ms; });
        first.NewProblem();
        second.NewProblem();
        QCOMPARE(first.Term1(), second.Term1());
        QCOMPARE(first.Term2(), second.Term2());
        // Reseeded before every problem, not once: the same reading repeats the problem.
        const int t1 = first.Term1(), t2 = first.Term2();
        first.NewProblem();
        QCOMPARE(first.Term1(), t1);
        QCOMPARE(first.Term2(), t2);
    }

    void answerTextIsJudged_data()
    {
        QTest::addColumn<int>("term1");
        QTest::addColumn<int>("term2");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("right");
        QTest::newRow("plain") << 3 << 4 << "7" << true;
        QTest::newRow("wrong") << 3 << 4 << "8" << false;
        QTest::newRow("leading space") << 3 << 4 << " 7" << true;
        // Leading spaces are skipped, but a trailing one makes the whole text invalid, which reads
        // as 0. So "7 " is wrong for 3 + 4 and right for 0 + 0 in the next row.
        QTest::newRow("trailing space") << 3 << 4 << "7 " << false;
        QTest::newRow("trailing space, zero sum") << 0 << 0 << "7 " << true;
        QTest::newRow("empty, zero sum") << 0 << 0 << "" << true;
        QTest::newRow("empty, other sum") << 1 << 0 << "" << false;
        QTest::newRow("hex") << 4 << 2 << "$6" << true;
        QTest::newRow("minus zero") << 0 << 0 << "-0" << true;
        QTest::newRow("plus sign") << 2 << 3 << "+5" << true;
        QTest::newRow("lone sign") << 2 << 3 << "-" << false;
        QTest::newRow("letter") << 0 << 0 << "a" << true;
        QTest::newRow("letter, other sum") << 2 << 0 << "a" << false;
        // Invalid text is not cut at the bad character: "1a" reads as 0, not 1, and so misses the
        // sum 1.
        QTest::newRow("digits then letter") << 1 << 0 << "1a" << false;
    }
    void answerTextIsJudged()
    {
        QFETCH(int, term1);
        QFETCH(int, term2);
        QFETCH(QString, answer);
        QFETCH(bool, right);
        // With no prior right answers the limit is 5, so both terms of every row must lie between
        // 0 and 4 or the search fails.
        const int ms = clockGiving(term1, term2, 0);
        QVERIFY(ms >= 0);
        TExercise exercise([ms] { return ms; });
        exercise.NewProblem();
        QCOMPARE(exercise.Term1(), term1);
        QCOMPARE(exercise.Term2(), term2);
        const auto check = exercise.CheckAnswer(answer.toStdString());
        QCOMPARE(check.outcome != TExercise::Outcome::Wrong, right);
        QCOMPARE(exercise.RightCount(), right ? 1 : 0);
        QCOMPARE(exercise.WrongCount(), right ? 0 : 1);
    }

    void answerValueReadsTheAcceptedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("hex upper") << "$A" << 10;
        QTest::newRow("hex lower") << "$a" << 10;
        QTest::newRow("hex needs digits") << "$" << 0;
        QTest::newRow("hex then junk") << "$1G" << 0;
        QTest::newRow("negative") << "  -12" << -12;
        QTest::newRow("sign before hex") << "-$1" << 0;
        QTest::newRow("space after sign") << "- 1" << 0;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        // Written as long long because 2147483648 does not fit a 32-bit int before the minus is
        // applied.
        QTest::newRow("int min") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("too large") << "2147483648" << 0;
        // Eight hex digits fill the 32 bits and are taken as two's complement, giving -1. A ninth
        // digit overflows and reads as 0, like a decimal that is too large.
        QTest::newRow("hex full width") << "$FFFFFFFF" << -1;
        QTest::newRow("hex too wide") << "$100000000" << 0;
        QTest::newRow("only spaces") << "   " << 0;
    }
    void answerValueReadsTheAcceptedForms()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(TExercise::AnswerValue(text.toStdString()), value);
    }

    void eighteenthRightAnswerCompletesTheRound()
    {
        TExercise exercise([] { return 777; });
        for (int slot = 0; slot < 17; ++slot) {
            exercise.NewProblem();
            const auto check = answerRight(exercise);
            QCOMPARE(check.outcome, TExercise::Outcome::Right);
            // The slot is the progress before the answer, so the 17 answers here fill slots 0 to
            // 16.
            QCOMPARE(check.slot, slot);
        }
        exercise.NewProblem();
        auto check = answerRight(exercise);
        QCOMPARE(check.outcome, TExercise::Outcome::RoundComplete);
        QCOMPARE(check.slot, 17);

        // Answered again before the hand-over resets the round.
        check = answerRight(exercise);
        // Completion is reported for the eighteenth right answer alone; a further one counts as
        // plain Right and takes progress past the round.
        QCOMPARE(check.outcome, TExercise::Outcome::Right);
        QCOMPARE(check.slot, 18);
        QCOMPARE(exercise.Progress(), 19);
        QCOMPARE(exercise.RightCount(), 19);
    }

    void wrongAnswerKeepsProgressAndCounts()
    {
        TExercise exercise([] { return 5; });
        exercise.NewProblem();
        answerRight(exercise);
        const int wrongSum = exercise.Term1() + exercise.Term2() + 1;
        const auto check = exercise.CheckAnswer(std::to_string(wrongSum));
        QCOMPARE(check.outcome, TExercise::Outcome::Wrong);
        QCOMPARE(exercise.Progress(), 1);
        // The problem stays open after a wrong answer, and repeating the same mistake is counted
        // again.
        exercise.CheckAnswer(std::to_string(wrongSum));
        QCOMPARE(exercise.WrongCount(), 2);
    }

    void resetClearsOnlyProgress()
    {
        TExercise exercise([] { return 99; });
        exercise.NewProblem();
        for (int i = 0; i < 7; ++i)
            answerRight(exercise);
        // Wrong for any problem of this tier, whose largest sum is 4 + 4 = 8.
        exercise.CheckAnswer("99");
        const int t1 = exercise.Term1(), t2 = exercise.Term2();
        exercise.ResetProgress();
        QCOMPARE(exercise.Progress(), 0);
        QCOMPARE(exercise.RightCount(), 7);
        QCOMPARE(exercise.WrongCount(), 1);
        QCOMPARE(exercise.Term1(), t1);
        QCOMPARE(exercise.Term2(), t2);
        // Seven right answers had raised the limit to 8. It falls back to 5 at once, while the
        // addends on show stay until the next draw.
        QCOMPARE(exercise.OperandLimit(), 5);
    }
};

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TstExercise)
#include "tst_exercise.moc"
