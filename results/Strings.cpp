#include "Strings.h"

#include "Errors.h"
#include "FileSteps.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr QByteArrayView CrLf("\r\n", 2);

const char *FindLineEnd(const char *p, const char *end)
{
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c <= '\r' && (c == '\r' || c == '\n'))
            return p;
    }
    return end;
}

/// The line starts of bytes when it is already in the saved form; false when it is not.
bool ScanSavedForm(const QByteArray &bytes, QList<qsizetype> &starts)
{
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    for (const char *p = begin; p < end;) {
        const char *q = FindLineEnd(p, end);
        if (q == end || *q != '\r' || q + 1 == end || q[1] != '\n')
            return false;
        starts.append(p - begin);
        p = q + 2;
    }
    return true;
}

} // namespace

void TStrings::LoadFromFile(const QString &path)
{
    Load(path, false);
}

void TStrings::LoadFromFileOrEmpty(const QString &path)
{
    Load(path, true);
}

void TStrings::Load(const QString &path, bool missingIsEmpty)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (missingIsEmpty && !QFileInfo::exists(path)) {
            Clear();
            return;
        }
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
    }
    // Room for a record more, so the lines added at exit do not move the whole text.
    const qint64 size = file.size();
    QByteArray bytes;
    bytes.reserve(size + 256);
    bytes.resize(size);
    const qint64 got = file.read(bytes.data(), size);
    if (got < 0 || file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
    bytes.resize(got);
    bytes += file.readAll(); // whatever the size did not tell, as for a file still growing
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
    SetText(std::move(bytes));
}

void TStrings::SaveToFile(const QString &path) const
{
    TDiskFileSteps steps;
    SaveToFile(path, steps);
}

void TStrings::SaveToFile(const QString &path, IFileSteps &steps) const
{
    SafeWrite(path, m_text, steps);
}

void TStrings::Add(QByteArrayView line)
{
    m_starts.append(m_text.size());
    m_text.append(line);
    m_text.append(CrLf);
}

void TStrings::Clear()
{
    m_text.clear();
    m_starts.clear();
}

qsizetype TStrings::LengthOf(qsizetype i) const
{
    const qsizetype next = i + 1 < m_starts.size() ? m_starts[i + 1] : m_text.size();
    return next - m_starts[i] - CrLf.size();
}

QByteArray TStrings::operator[](qsizetype i) const
{
    return m_text.mid(m_starts[i], LengthOf(i));
}

QList<QByteArray> TStrings::Lines() const
{
    QList<QByteArray> lines;
    lines.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        lines.append((*this)[i]);
    return lines;
}

void TStrings::SetText(QByteArray bytes)
{
    QList<qsizetype> starts;
    if (ScanSavedForm(bytes, starts)) {
        m_text = std::move(bytes);
        m_starts = std::move(starts);
        return;
    }
    starts.clear();
    QByteArray text;
    text.reserve(bytes.size() + bytes.size() / 8 + 256);
    const char *end = bytes.constData() + bytes.size();
    for (const char *p = bytes.constData(); p < end;) {
        const char *q = FindLineEnd(p, end);
        starts.append(text.size());
        text.append(p, q - p);
        text.append(CrLf);
        if (q == end)
            break;
        p = q + (*q == '\r' && q + 1 < end && q[1] == '\n' ? 2 : 1);
    }
    m_text = std::move(text);
    m_starts = std::move(starts);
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
