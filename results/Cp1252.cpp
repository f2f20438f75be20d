// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Cp1252.h"

#include <array>

namespace {

// Bytes 0x80..0x9F; the unassigned ones map to the C1 control of the same value.
constexpr std::array<char16_t, 32> HighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

/// The byte of a character, or -1 when the code page has none.
int ByteOf(char16_t u)
{
    // In these two ranges the code page and Unicode agree, so the character's value is its byte:
    // U+00E9 gives 0xE9.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < HighBlock.size(); ++i) {
        // The position in the table gives the byte: U+20AC stands at 0 and gives 0x80, U+0178 at
        // 31 and gives 0x9F.
        if (HighBlock[i] == u)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

QByteArray ToCp1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int b = ByteOf(c.unicode());
        if (b >= 0) {
            bytes.append(char(b));
            continue;
        }
        bytes.append('?');
        // A surrogate pair is two QChars but one character; stepping over its low half keeps it to
        // a single '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return bytes;
}

QString FromCp1252(QByteArrayView bytes)
{
    // The characters may start uninitialized because the loop writes exactly one for each byte.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char ch : bytes) {
        // Where char is signed, byte 0x80 would be negative and miss the table's range; the cast
        // keeps it at 128.
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b >= 0x80 && b <= 0x9F ? HighBlock[b - 0x80] : char16_t(b));
    }
    return text;
}

bool IsCp1252(QChar c)
{
    return ByteOf(c.unicode()) >= 0;
}

bool IsCp1252(const QString &text)
{
    for (const QChar c : text) {
        if (!IsCp1252(c))
            return false;
    }
    return true;
}
