// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Strings.h"

#include "results/FileSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps a list of lines as one byte buffer in which CR LF ends each line, and finds lines by
// offsets into it. SetText takes in loaded or split text: bytes already in that form are adopted
// whole, others are rebuilt with their offsets noted on the way. After an adoption the offsets
// wait for Index, which Count and operator[] call first. Both Add and SetText must keep the form,
// since Index and LengthOf rely on it without checking.
constexpr QByteArrayView CrLf("\r\n", 2);

const char *FindLineEnd(const char *p, const char *end)
{
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Neither ending is above CR, so one comparison passes over ordinary text.
        if (c <= '\r' && (c == '\r' || c == '\n'))
            return p;
    }
    return end;
}

bool HoldsLineEnd(QByteArrayView line)
{
    return FindLineEnd(line.begin(), line.end()) != line.end();
}

/// Whether every CR is followed by LF, every LF follows a CR, and the text ends with one.
bool InSavedForm(const QByteArray &bytes)
{
    const auto *u = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n == 0)
        return true;
    // The loops below compare neighbours only, so an LF at the very start and a CR at the very end
    // have to be caught here.
    if (n < 2 || u[0] == '\n' || u[n - 2] != '\r' || u[n - 1] != '\n')
        return false;
    // Fixed-length blocks let the compiler compare many byte pairs at once.
    constexpr qsizetype Block = 64;
    unsigned char bad = 0;
    qsizetype i = 0;
    // The last pair of a block reads u[i + Block], hence the strict bound: 64 bytes go wholly to
    // the loop below, 65 fill one block.
    for (; i + Block < n; i += Block) {
        for (qsizetype k = i; k < i + Block; ++k)
            bad |= (u[k] == '\r') ^ (u[k + 1] == '\n');
        if (bad)
            return false;
    }
    for (; i + 1 < n; ++i)
        bad |= (u[i] == '\r') ^ (u[i + 1] == '\n');
    return !bad;
}

} // namespace

void TStrings::LoadFromFile(const QString &path, IFileSteps &steps)
{
    SetText(LoadFile(path, steps, false));
}

void TStrings::SaveToFile(const QString &path, IFileSteps &steps) const
{
    SafeWrite(path, m_text, steps);
}

void TStrings::Add(QByteArrayView line)
{
    // An empty line holds no ending and is added as an empty line; "a\nb" is split first, so no
    // stray ending enters m_text.
    if (!HoldsLineEnd(line)) {
        AddOne(line);
        return;
    }
    for (const QByteArray &piece : SplitLines(line.toByteArray()))
        AddOne(piece);
}

void TStrings::AddOne(QByteArrayView line)
{
    // Without an index nothing is noted: Index later scans the whole text, this line included.
    if (m_indexed)
        m_starts.append(m_text.size());
    m_text.append(line);
    m_text.append(CrLf);
}

void TStrings::Clear()
{
    m_text.clear();
    m_starts.clear();
    m_indexed = true;
}

qsizetype TStrings::Count() const
{
    Index();
    return m_starts.size();
}

void TStrings::Index() const
{
    if (m_indexed)
        return;
    // In the saved form every line ends with exactly CR LF.
    const char *begin = m_text.constData();
    const char *end = begin + m_text.size();
    m_starts.clear();
    m_starts.reserve(std::count(begin, end, '\n'));
    for (const char *p = begin; p < end;) {
        m_starts.append(p - begin);
        // memchr cannot return null here, because the saved form ends with LF.
        p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))) + 1;
    }
    m_indexed = true;
}

qsizetype TStrings::LengthOf(qsizetype i) const
{
    // For "ab\r\nc\r\n" the starts are 0 and 4 and the size 7, giving lengths 4 - 0 - 2 = 2 and 7
    // - 4 - 2 = 1.
    const qsizetype next = i + 1 < m_starts.size() ? m_starts[i + 1] : m_text.size();
    return next - m_starts[i] - CrLf.size();
}

QByteArray TStrings::operator[](qsizetype i) const
{
    // The caller keeps i within 0 and Count() - 1.
    Index();
    return m_text.mid(m_starts[i], LengthOf(i));
}

QList<QByteArray> TStrings::Lines() const
{
    const qsizetype count = Count();
    QList<QByteArray> lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        lines.append((*this)[i]);
    return lines;
}

void TStrings::SetText(QByteArray bytes)
{
    if (InSavedForm(bytes)) {
        m_text = std::move(bytes);
        m_starts.clear();
        m_indexed = false;
        return;
    }
    QList<qsizetype> starts;
    QByteArray text;
    // A lone CR or LF grows by one byte; the extra eighth covers lines of eight bytes or more on
    // average.
    text.reserve(bytes.size() + bytes.size() / 8 + 256);
    const char *end = bytes.constData() + bytes.size();
    for (const char *p = bytes.constData(); p < end;) {
        const char *q = FindLineEnd(p, end);
        starts.append(text.size());
        text.append(p, q - p);
        text.append(CrLf);
        // An unended last line has just got its CR LF, and there is no ending at q to step over.
        if (q == end)
            break;
        p = q + (*q == '\r' && q + 1 < end && q[1] == '\n' ? 2 : 1);
    }
    m_text = std::move(text);
    m_starts = std::move(starts);
    m_indexed = true;
}

QList<QByteArray> TStrings::SplitLines(const QByteArray &bytes)
{
    TStrings list;
    list.SetText(bytes);
    return list.Lines();
}

QByteArray TStrings::JoinLines(const QList<QByteArray> &lines)
{
    qsizetype size = 0;
    for (const QByteArray &line : lines)
        size += line.size() + CrLf.size();
    QByteArray text;
    text.reserve(size);
    for (const QByteArray &line : lines) {
        text.append(line);
        text.append(CrLf);
    }
    return text;
}
