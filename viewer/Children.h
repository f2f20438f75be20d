// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

class TRecords;

// The children of a results file, each with its games in file order and its totals. A child is
// a name as the game wrote it, letter for letter.

struct TChild
{
    QByteArrayView key; ///< the name's bytes in the file
    QString name; ///< decoded from Windows-1252
    std::vector<int> games; ///< indexes of its records, in file order
    qint64 right = 0;
    qint64 wrong = 0;
};

/// Every child of records, ordered by name as a Swedish reader orders them (Å, Ä, Ö after Z).
std::vector<TChild> ChildrenOf(const TRecords &records);
