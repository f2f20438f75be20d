// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

// The rules of the addition exercise; knows nothing of windows or sound.
class TExercise
{
public:
    enum class Outcome
    {
        Wrong,
        Right,
        RoundComplete
    };
    struct Check
    {
        Outcome outcome;
        int slot; ///< progress slot to colour (0-based); -1 when wrong
    };

    /// Right answers that fill the progress column and win the round.
    static constexpr int WinTarget = 18;
    /// The round climbs in three tiers of right answers, each a third of it, and each tier
    /// allows larger addends (OperandLimit).
    static constexpr int TierLength = WinTarget / 3;

    /// msOfDayUtc gives the time of day in UTC in milliseconds; it seeds every problem.
    explicit TExercise(std::function<int()> msOfDayUtc);

    /// Exclusive upper bound of an addend for the current Progress.
    int OperandLimit() const;
    void NewProblem();
    Check CheckAnswer(const std::string &text);
    void ResetProgress();

    int Term1() const { return m_term1; }
    int Term2() const { return m_term2; }
    int Progress() const { return m_progress; }
    int RightCount() const { return m_rightCount; }
    int WrongCount() const { return m_wrongCount; }

    /// The answer field's text as a number: leading spaces, then [+-]digits or $hex; else 0.
    static std::int32_t AnswerValue(const std::string &text);

private:
    std::function<int()> m_msOfDayUtc;
    std::mt19937 m_random;
    std::int32_t m_term1 = 0;
    std::int32_t m_term2 = 0;
    std::int32_t m_progress = 0;
    std::int32_t m_rightCount = 0;
    std::int32_t m_wrongCount = 0;
};

/// The system clock's time of day in UTC, in milliseconds.
int SystemMsOfDayUtc();
