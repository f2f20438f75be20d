// SPDX-License-Identifier: GPL-3.0-or-later
// Random answer texts, most longer than the exhaustive test reaches: the conversion agrees with
// the rules written out in the reference, and a check is right exactly when the reference's
// value is the problem's sum.

#include "exercise/Exercise.h"
#include "fuzz/Fail.h"
#include "tests/AnswerReference.h"
#include "tests/ExerciseWithSum.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static std::array<std::optional<TExercise>, 21> bySum = [] {
        std::array<std::optional<TExercise>, 21> exercises;
        for (int sum = 0; sum <= 20; ++sum) {
            exercises[std::size_t(sum)] = ExerciseWithSum(sum);
            if (!exercises[std::size_t(sum)])
                Fail("no clock reading gives the sum " + std::to_string(sum));
        }
        return exercises;
    }();

    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::int32_t expected = reference::AnswerValue(text);
    const std::int32_t got = TExercise::AnswerValue(text.empty() ? std::string("0") : text);
    if (got != expected)
        Fail(Shown(text) + " reads as " + std::to_string(got) + ", the rules say "
            + std::to_string(expected));

    // Right for its own sum, wrong for the next; a text that is no sum is tried on one from
    // its length.
    const int sum = expected >= 0 && expected <= 20 ? expected : int(size % 21);
    for (const int k : { sum, (sum + 1) % 21 }) {
        TExercise &exercise = *bySum[std::size_t(k)];
        const int rightBefore = exercise.RightCount();
        const bool right = reference::IsRight(text, k);
        const bool judgedRight = exercise.CheckAnswer(text).outcome != TExercise::Outcome::Wrong;
        if (judgedRight != right || exercise.RightCount() != rightBefore + (right ? 1 : 0))
            Fail(Shown(text) + " judged " + (judgedRight ? "right" : "wrong") + " for the sum "
                + std::to_string(k));
    }
    return 0;
}
