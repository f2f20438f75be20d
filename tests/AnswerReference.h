// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The answer text's rules written out a second time, in a way of their own, so that the game's
// conversion can be checked against them on every short text and on random long ones:
//   - empty text is read as "0";
//   - any number of leading spaces, then either an optional "+" or "-" followed by one or more
//     decimal digits, or "$" followed by one or more hexadecimal digits of either case;
//   - nothing after the digits, not even a space;
//   - any other text reads as 0.
// The answer is a signed 32-bit integer: decimal text outside its range is not a number, and
// hexadecimal text spells the 32 bits of the integer ("$FFFFFFFF" is -1), so more than eight
// significant hexadecimal digits are not a number either.

#include <bit>
#include <cstdint>
#include <string_view>

namespace reference {

inline constexpr std::string_view DecimalDigits = "0123456789";
inline constexpr std::string_view HexDigits = "0123456789abcdef";
inline constexpr std::string_view UpperHexDigits = "0123456789ABCDEF";

/// The digit's value in base 16, or -1 when it is not a hexadecimal digit of either case.
inline int HexValue(char c)
{
    if (const auto at = HexDigits.find(c); at != std::string_view::npos)
        return int(at);
    if (const auto at = UpperHexDigits.find(c); at != std::string_view::npos)
        return int(at);
    return -1;
}

inline bool AllOf(std::string_view digits, std::string_view set)
{
    return !digits.empty() && digits.find_first_not_of(set) == std::string_view::npos;
}

inline bool AllHex(std::string_view digits)
{
    for (const char c : digits)
        if (HexValue(c) < 0)
            return false;
    return !digits.empty();
}

inline std::string_view WithoutLeadingZeros(std::string_view digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

inline std::int32_t AnswerValue(std::string_view text)
{
    if (text.empty())
        text = "0";
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return 0;
    const std::string_view body = text.substr(start);

    if (body.front() == '$') {
        const std::string_view digits = body.substr(1);
        if (!AllHex(digits))
            return 0;
        const std::string_view significant = WithoutLeadingZeros(digits);
        if (significant.size() > 8)
            return 0;
        std::uint32_t bits = 0;
        for (const char c : significant)
            bits = bits << 4 | std::uint32_t(HexValue(c));
        return std::bit_cast<std::int32_t>(bits);
    }

    const bool negative = body.front() == '-';
    const std::string_view digits
        = body.front() == '+' || body.front() == '-' ? body.substr(1) : body;
    if (!AllOf(digits, DecimalDigits))
        return 0;
    const std::string_view significant = WithoutLeadingZeros(digits);
    if (significant.size() > 10)
        return 0;
    std::int64_t magnitude = 0;
    for (const char c : significant)
        magnitude = magnitude * 10 + std::int64_t(DecimalDigits.find(c));
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return 0;
    return std::int32_t(value);
}

/// Whether the answer text is right for a problem whose addends sum to sum.
inline bool IsRight(std::string_view text, int sum)
{
    return AnswerValue(text) == sum;
}

} // namespace reference
