// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the results file the view reads: reading never fails or hangs, it finds the
// records that the record rules, written out again here from their words, find, skipping the
// same lines; every record written back is its lines byte for byte, and the CSV is the rows
// RFC 4180 makes of them.

#include "fuzz/Fail.h"
#include "results/Cp1252.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"
#include "viewer/Csv.h"
#include "viewer/Records.h"

#include <QRegularExpression>

#include <cstdint>

namespace {

struct TExpected
{
    qsizetype line;
    QString date, name;
    int right, wrong;
};

bool CountOk(const QString &digits)
{
    bool ok = false;
    digits.toInt(&ok);
    return ok;
}

// A record: a line with a digit that is neither a name line nor a counts line, then
// "Resultat för: " and the name, then "Antal Rätt: R   Antal Fel: W" (decimal, no leading zero,
// within an int), then a single space.
bool IsRecord(const QStringList &lines, qsizetype i, TExpected &r)
{
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression counts(
        QStringLiteral("^Antal Rätt: (0|[1-9][0-9]*)   Antal Fel: (0|[1-9][0-9]*)$"));
    if (i + 3 >= lines.size())
        return false;
    const auto isCounts = [](const QString &line, QRegularExpressionMatch *m) {
        const QRegularExpressionMatch match = counts.match(line);
        if (m)
            *m = match;
        return match.hasMatch() && CountOk(match.captured(1)) && CountOk(match.captured(2));
    };
    QRegularExpressionMatch m;
    const QString &date = lines[i];
    if (!date.contains(digit) || date.startsWith(QStringLiteral("Resultat för: "))
        || isCounts(date, nullptr))
        return false;
    if (!lines[i + 1].startsWith(QStringLiteral("Resultat för: ")) || !isCounts(lines[i + 2], &m)
        || lines[i + 3] != QStringLiteral(" "))
        return false;
    r = { i, date, lines[i + 1].mid(14), m.captured(1).toInt(), m.captured(2).toInt() };
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> raw = TStrings::SplitLines(bytes);
    QStringList lines;
    for (const QByteArray &line : raw)
        lines += FromCp1252(line);

    QList<TExpected> expected;
    qsizetype skipped = 0;
    for (qsizetype i = 0; i < lines.size();) {
        TExpected r;
        if (IsRecord(lines, i, r)) {
            expected += r;
            i += 4;
        } else {
            ++skipped;
            ++i;
        }
    }

    const TRecords file = TRecords::Read(bytes);
    if (file.Lines() != lines.size())
        Fail(Shown(bytes.toStdString()) + ": other lines than the line rules cut");
    if (file.SkippedLines() != skipped || file.Count() != expected.size())
        Fail(Shown(bytes.toStdString()) + ": " + std::to_string(file.Count()) + " records and "
            + std::to_string(file.SkippedLines()) + " skipped lines, not "
            + std::to_string(expected.size()) + " and " + std::to_string(skipped));
    QByteArray whole;
    for (qsizetype k = 0; k < file.Count(); ++k) {
        const TRecord &r = file[k];
        const TExpected &e = expected[k];
        if (r.line != e.line || FromCp1252(file.Date(r)) != e.date
            || FromCp1252(file.Name(r)) != e.name || r.right != e.right || r.wrong != e.wrong)
            Fail(Shown(bytes.toStdString()) + ": record " + std::to_string(k) + " differs");
        const QList<QByteArray> back
            = { file.Date(r).toByteArray(), ToCp1252(NameLead) + file.Name(r).toByteArray(),
                  ToCp1252(CountsLine(r.right, r.wrong)), RecordEnd };
        if (back != raw.mid(r.line, 4))
            Fail(Shown(bytes.toStdString()) + ": record " + std::to_string(k)
                + " written back is not its lines");
        whole += TStrings::JoinLines(back);
    }

    // The whole records alone are read as the same records, with nothing skipped.
    const TRecords again = TRecords::Read(whole);
    if (again.Count() != file.Count() || again.SkippedLines() != 0)
        Fail(Shown(bytes.toStdString()) + ": its records alone read otherwise");

    // The CSV, from the words of RFC 4180: a field with the separator, a quote or a line end is
    // quoted, and its quotes doubled; so is one with a comma or a tab, where Calc splits too.
    const auto field = [](const QString &text) {
        if (!text.contains(';') && !text.contains(',') && !text.contains('\t')
            && !text.contains('"') && !text.contains('\r') && !text.contains('\n'))
            return text;
        return '"' + QString(text).replace("\"", "\"\"") + '"';
    };
    QString reference = QStringLiteral("\uFEFFDatum;Namn;Rätt;Fel\r\n");
    for (const TExpected &e : expected)
        reference += field(e.date) + ';' + field(e.name) + ';' + QString::number(e.right) + ';'
            + QString::number(e.wrong) + "\r\n";
    const QByteArray csv = CsvOf(file);
    if (csv != reference.toUtf8())
        Fail(Shown(bytes.toStdString()) + ": the CSV is " + Shown(csv.toStdString()));
    const QByteArray bom("\xEF\xBB\xBF");
    if (!csv.startsWith(bom) || QString::fromUtf8(csv.sliced(3)).toUtf8() != csv.sliced(3))
        Fail(Shown(bytes.toStdString()) + ": the CSV is not valid UTF-8");
    if (csv.count("\r\n") < file.Count() + 1)
        Fail(Shown(bytes.toStdString()) + ": the CSV lacks rows");
    return 0;
}
