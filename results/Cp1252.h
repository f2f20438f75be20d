// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

// Windows-1252, the single-byte character set of the results file. Qt has no codec for it
// without ICU, so the table is our own. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 controls of the same value, as Windows
// does, so every byte sequence survives a decode and encode unchanged.

/// Encodes text; a character outside the code page becomes '?', one per code point.
QByteArray ToCp1252(const QString &text);
/// Decodes bytes; every byte has a character.
QString FromCp1252(QByteArrayView bytes);
/// Whether ToCp1252 stores the character as itself rather than as '?'.
bool IsCp1252(QChar c);
bool IsCp1252(const QString &text);
