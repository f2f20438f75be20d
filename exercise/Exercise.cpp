// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise/Exercise.h"

#include <chrono>
#include <climits>

// Deals addition problems, judges typed answers and tracks how far the round has got. NewProblem
// draws both addends below a limit that grows with m_progress; CheckAnswer parses the text and
// compares it with their sum. It leaves the addends in place, so a problem stays open until
// NewProblem is called again.
TExercise::TExercise(std::function<int()> msOfDayUtc)
    : m_msOfDayUtc(std::move(msOfDayUtc))
{ }

int TExercise::OperandLimit() const
{
    // With TierLength 6, progress 0 to 5 gives addends up to 4, 6 to 11 up to 7, and from 12 on up
    // to 10.
    if (m_progress < TierLength)
        return 5;
    if (m_progress < 2 * TierLength)
        return 8;
    return 11;
}

void TExercise::NewProblem()
{
    // Reseeding before every problem makes a problem depend only on the clock reading.
    m_random.seed(static_cast<std::mt19937::result_type>(m_msOfDayUtc()));
    const int limit = OperandLimit();
    // Both bounds are inclusive, hence limit - 1.
    std::uniform_int_distribution<int> draw(0, limit - 1);
    m_term1 = draw(m_random);
    m_term2 = draw(m_random);
}

TExercise::Check TExercise::CheckAnswer(const std::string &text)
{
    const std::int32_t answer = AnswerValue(text.empty() ? std::string("0") : text);
    if (answer != m_term1 + m_term2) {
        ++m_wrongCount;
        return { Outcome::Wrong, -1 };
    }
    ++m_rightCount;
    // The slot is the count before the increment: the 18th right answer returns slot 17 with
    // RoundComplete.
    const int slot = m_progress++;
    return { m_progress == WinTarget ? Outcome::RoundComplete : Outcome::Right, slot };
}

void TExercise::ResetProgress()
{
    // The right and wrong counts are kept, so they run on across rounds.
    m_progress = 0;
}

std::int32_t TExercise::AnswerValue(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return 0;

    bool negative = false;
    int base = 10;
    if (text[i] == '$') {
        base = 16;
        ++i;
    } else if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return 0;

    // Accumulated unsigned in 64 bits and bounded by UINT32_MAX, so "-2147483648" and every
    // 32-bit hexadecimal value fit before the sign or two's complement is applied.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        // Testing the bound after each digit keeps this product far inside 64 bits, however long
        // the text.
        value = value * base + digit;
        if (value > std::int64_t(UINT32_MAX))
            return 0;
    }
    // "$FFFFFFFF" gives -1.
    if (base == 16) // hexadecimal covers the full 32 bits, as two's complement
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<std::int32_t>(value);
}

int SystemMsOfDayUtc()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    // The remainder drops whole days, leaving at most 86,399,999, which fits an int.
    return static_cast<int>(duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000));
}
