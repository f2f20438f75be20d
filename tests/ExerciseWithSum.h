// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exercise/Exercise.h"

#include <optional>
#include <string>

/// An exercise whose current problem's addends add up to sum (0 to 20), found by trying clock
/// readings. It has answered twelve problems right first, to draw from the widest tier.
inline std::optional<TExercise> ExerciseWithSum(int sum)
{
    for (int ms = 0; ms < 100000; ++ms) {
        TExercise exercise([ms] { return ms; });
        while (exercise.OperandLimit() < 11)
            exercise.CheckAnswer(std::to_string(exercise.Term1() + exercise.Term2()));
        exercise.NewProblem();
        if (exercise.Term1() + exercise.Term2() == sum)
            return exercise;
    }
    return std::nullopt;
}
