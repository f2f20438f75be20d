// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <array>

// The reward window's ice creams, one row each in the order of the design's handlers
// (glass1litenClick, Timer1Timer, ...). The window, the picture tool and the tests read their
// pictures, places, bites and colours here; adding an ice cream is adding a row and drawing
// its pictures.
namespace IceCreams {

/// A picture laid over the big ice cream, at its place in the window's layout pixels.
struct Bite
{
    const char *name;
    QRect place;
};

/// Three scoops' colours, 0xAARRGGBB, as the picture tool draws them.
struct Flavours
{
    unsigned top, left, right;
};

struct Row
{
    const char *small; ///< the one the child clicks
    QRect smallPlace;
    const char *big; ///< shown at BigPlace once chosen
    /// Where the big picture lies among the window's pictures: below the choice (the small ones
    /// and the title) when negative, above it when positive, lower numbers under higher.
    int bigLayer;
    const char *timer; ///< the timer that eats it, a bite a tick
    const char *scoops; ///< the scoops, as a screen reader says them
    Flavours flavours;
    std::array<Bite, 3> ownBites; ///< the first three bites, its own scoops
};

inline constexpr QRect BigPlace { 288, 64, 215, 461 };

inline constexpr std::array<Row, 3> Table { {
    { "glass1liten", { 56, 172, 115, 247 }, "glassstor1", -1, "Timer1",
        "två orange och en brun kula", { 0xffff9429, 0xffce6300, 0xffa54a00 },
        { { { "m1a", { 347, 65, 110, 62 } }, { "m1b", { 288, 73, 115, 152 } },
            { "m1c", { 326, 74, 177, 186 } } } } },
    { "glass2liten", { 328, 172, 115, 247 }, "glassstor2", 1, "Timer2",
        "en grön, en blå och en rosa kula", { 0xff00b510, 0xff426bff, 0xffff5ac6 },
        { { { "m2a", { 347, 65, 110, 62 } }, { "m2b", { 288, 73, 115, 152 } },
            { "m2c", { 326, 74, 177, 186 } } } } },
    { "glass3liten", { 608, 172, 115, 247 }, "glassstor3", -2, "Timer3",
        "en gul, en röd och en blå kula", { 0xffffff31, 0xffff1842, 0xff1839ff },
        { { { "m3a", { 347, 65, 110, 62 } }, { "m3b", { 288, 73, 115, 152 } },
            { "m3c", { 326, 74, 177, 186 } } } } },
} };

/// Bites four and five, the same for every ice cream once its scoops are gone; they are cut
/// from the picture of Table[SharedFrom], whose number their names keep.
inline constexpr std::array<Bite, 2> SharedBites { {
    { "m2d", { 288, 181, 213, 156 } },
    { "m2e", { 289, 268, 197, 168 } },
} };
inline constexpr std::size_t SharedFrom = 1;
/// The last bite: black over all that is left of the cone, reaching below the window.
inline constexpr Bite LastBite { "m2f", { 297, 316, 200, 400 } };

} // namespace IceCreams
