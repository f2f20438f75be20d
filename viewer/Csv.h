// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class TRecords;

// The records as a spreadsheet reads them: UTF-8 with a byte-order mark, ';' between fields
// (what a spreadsheet under Swedish settings expects, where ',' is the decimal comma), fields
// quoted as RFC 4180 says (and those with a comma or a tab, where Calc splits by default), CR LF
// after every row, a header row, then one row per whole record in file order: the date as
// written, the name, right and wrong.

QByteArray CsvOf(const TRecords &records);

/// Writes CsvOf(records) to out, whole or not at all. Throws TViewError, also when out is the
/// results file source itself, which is never written.
void SaveCsv(const TRecords &records, const QString &out, const QString &source);
