// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Csv.h"

#include "results/Cp1252.h"
#include "viewer/Records.h"
#include "viewer/Source.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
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

// LibreOffice Calc's text import splits at tab and comma as well as at the semicolon unless told
// otherwise, so a field with any of them is quoted: a name "LISA, K" stays in one column.
bool NeedsQuotes(QByteArrayView field)
{
    for (const char c : field)
        if (c == Separator || c == ',' || c == '\t' || c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

// The writers below put bytes at p and return the end; the caller has made room for three bytes
// a byte of input (the longest UTF-8 form, and more than a doubled quote) and two quotes.

char *PutUtf8(char *p, QByteArrayView cp1252)
{
    const TUtf8Table &table = Utf8Table();
    for (const char c : cp1252) {
        const auto b = std::size_t(static_cast<unsigned char>(c));
        if (b < 0x80) {
            *p++ = c;
        } else {
            for (int k = 0; k < table.length[b]; ++k)
                *p++ = table.bytes[b][std::size_t(k)];
        }
    }
    return p;
}

char *PutField(char *p, QByteArrayView cp1252)
{
    if (!NeedsQuotes(cp1252))
        return PutUtf8(p, cp1252);
    *p++ = '"';
    for (qsizetype i = 0; i < cp1252.size(); ++i) {
        if (cp1252[i] == '"')
            *p++ = '"';
        p = PutUtf8(p, cp1252.sliced(i, 1));
    }
    *p++ = '"';
    return p;
}

char *PutNumber(char *p, int n)
{
    char digits[16];
    int k = 0;
    do {
        digits[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0)
        *p++ = digits[--k];
    return p;
}

/// Room for a record's row: its texts at their longest, two counts of ten digits, three
/// separators and CR LF.
constexpr qsizetype RowRoom(const TRecord &r)
{
    return 3 * (r.dateLength + r.nameLength) + 4 + 20 + 3 + 2;
}

} // namespace

QByteArray CsvOf(const TRecords &records)
{
    const QByteArray header = Bom + QStringLiteral("Datum;Namn;Rätt;Fel\r\n").toUtf8();
    qsizetype room = header.size();
    for (const TRecord &r : records.Records())
        room += RowRoom(r);
    // One allocation and a pointer: appending byte by byte took as long as reading the file.
    QByteArray out(room, Qt::Uninitialized);
    char *p = std::copy(header.begin(), header.end(), out.data());
    for (const TRecord &r : records.Records()) {
        p = PutField(p, records.Date(r));
        *p++ = Separator;
        p = PutField(p, records.Name(r));
        *p++ = Separator;
        p = PutNumber(p, r.right);
        *p++ = Separator;
        p = PutNumber(p, r.wrong);
        *p++ = '\r';
        *p++ = '\n';
    }
    out.truncate(p - out.constData());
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
