// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Csv.h"

#include "results/Cp1252.h"
#include "viewer/Records.h"
#include "viewer/Source.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <array>

namespace {

/// Each byte's UTF-8 form, taken from the code page's one table.
struct TUtf8Table
{
    std::array<std::array<char, 3>, 256> bytes {};
    std::array<unsigned char, 256> length {};

    TUtf8Table()
    {
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QByteArray utf8 = FromCp1252(QByteArrayView(&c, 1)).toUtf8();
            length[std::size_t(b)] = static_cast<unsigned char>(utf8.size());
            for (qsizetype i = 0; i < utf8.size(); ++i)
                bytes[std::size_t(b)][std::size_t(i)] = utf8[i];
        }
    }
};

const TUtf8Table &Utf8Table()
{
    static const TUtf8Table table;
    return table;
}

constexpr char Separator = ';';
const QByteArray Bom("\xEF\xBB\xBF");

bool NeedsQuotes(QByteArrayView field)
{
    for (const char c : field)
        if (c == Separator || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

void AppendField(QByteArray &out, QByteArrayView cp1252)
{
    if (!NeedsQuotes(cp1252)) {
        AppendUtf8(out, cp1252);
        return;
    }
    out.append('"');
    for (qsizetype i = 0; i < cp1252.size(); ++i) {
        if (cp1252[i] == '"')
            out.append('"');
        AppendUtf8(out, cp1252.sliced(i, 1));
    }
    out.append('"');
}

void AppendNumber(QByteArray &out, int n)
{
    char digits[16];
    int k = 0;
    do {
        digits[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0)
        out.append(digits[--k]);
}

} // namespace

void AppendUtf8(QByteArray &out, QByteArrayView cp1252)
{
    const TUtf8Table &table = Utf8Table();
    for (const char c : cp1252) {
        const auto b = std::size_t(static_cast<unsigned char>(c));
        if (b < 0x80)
            out.append(c);
        else
            out.append(table.bytes[b].data(), table.length[b]);
    }
}

QByteArray CsvOf(const TRecords &records)
{
    QByteArray out;
    // Dates and names are short; this is seldom outgrown.
    out.reserve(64 + records.Count() * 32);
    out.append(Bom);
    out.append(QStringLiteral("Datum;Namn;Rätt;Fel\r\n").toUtf8());
    for (const TRecord &r : records.Records()) {
        AppendField(out, records.Date(r));
        out.append(Separator);
        AppendField(out, records.Name(r));
        out.append(Separator);
        AppendNumber(out, r.right);
        out.append(Separator);
        AppendNumber(out, r.wrong);
        out.append("\r\n", 2);
    }
    return out;
}

void SaveCsv(const TRecords &records, const QString &out, const QString &source)
{
    struct stat a, b;
    if (::stat(QFile::encodeName(out).constData(), &a) == 0
        && ::stat(QFile::encodeName(source).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino)
        throw TViewError(
            QStringLiteral("%1 är resultatfilen själv och skrivs aldrig över.").arg(out));
    QSaveFile file(out);
    const QByteArray csv = CsvOf(records);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
        throw TViewError(
            QStringLiteral("Filen %1 kan inte skrivas: %2").arg(out, file.errorString()));
}
