// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Records.h"

#include "results/Cp1252.h"
#include "results/ResultsFile.h"

#include <array>
#include <climits>

namespace {

struct TLine
{
    qsizetype start = 0;
    qsizetype length = 0;
};

/// The record's fixed texts as the file holds them.
struct TLeads
{
    QByteArray name = ToCp1252(NameLead);
    QByteArray right = ToCp1252(RightLead);
    QByteArray wrong = ToCp1252(WrongLead);
};

const TLeads &Leads()
{
    static const TLeads leads;
    return leads;
}

/// A count as the game writes it: decimal, no sign, no leading zero, within an int. Reads from
/// text at pos and moves pos past the digits.
bool ReadCount(QByteArrayView text, qsizetype &pos, int &value)
{
    const qsizetype first = pos;
    long long n = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        n = n * 10 + (text[pos] - '0');
        if (n > INT_MAX)
            return false;
        ++pos;
    }
    const qsizetype digits = pos - first;
    if (digits == 0 || (digits > 1 && text[first] == '0'))
        return false;
    value = int(n);
    return true;
}

bool ReadCounts(QByteArrayView line, int &right, int &wrong)
{
    const TLeads &leads = Leads();
    if (!line.startsWith(leads.right))
        return false;
    qsizetype pos = leads.right.size();
    if (!ReadCount(line, pos, right) || !line.sliced(pos).startsWith(leads.wrong))
        return false;
    pos += leads.wrong.size();
    return ReadCount(line, pos, wrong) && pos == line.size();
}

bool IsDate(QByteArrayView line)
{
    bool digit = false;
    for (const char c : line)
        digit = digit || (c >= '0' && c <= '9');
    if (!digit)
        return false;
    // A counts line has digits too; a record that lost its date must not take it for one.
    int right = 0, wrong = 0;
    return !line.startsWith(Leads().name) && !ReadCounts(line, right, wrong);
}

} // namespace

TRecords TRecords::Read(QByteArray bytes)
{
    TRecords file;
    file.m_bytes = std::move(bytes);
    const char *begin = file.m_bytes.constData();
    const qsizetype size = file.m_bytes.size();
    const QByteArray &nameLead = Leads().name;

    // The last four lines not yet taken; a record is taken whole, or its first line skipped.
    std::array<TLine, 4> window;
    int held = 0;
    const auto view = [begin](const TLine &l) { return QByteArrayView(begin + l.start, l.length); };
    const auto take = [&](const TLine &line) {
        window[std::size_t(held++)] = line;
        ++file.m_lines;
        if (held < 4)
            return;
        TRecord r;
        if (window[0].length <= INT_MAX && window[1].length <= INT_MAX
            && view(window[3]) == RecordEnd && view(window[1]).startsWith(nameLead)
            && ReadCounts(view(window[2]), r.right, r.wrong) && IsDate(view(window[0]))) {
            r.date = window[0].start;
            r.dateLength = int(window[0].length);
            r.name = window[1].start + nameLead.size();
            r.nameLength = int(window[1].length - nameLead.size());
            r.line = file.m_lines - 4;
            file.m_records.push_back(r);
            held = 0;
            return;
        }
        ++file.m_skipped;
        window = { window[1], window[2], window[3], TLine {} };
        held = 3;
    };

    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = begin[i];
        if (c != '\r' && c != '\n')
            continue;
        take({ start, i - start });
        if (c == '\r' && i + 1 < size && begin[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        take({ start, size - start });
    file.m_skipped += held;
    return file;
}
