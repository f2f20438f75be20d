// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the results file: loading never fails or hangs, it gives back every byte
// of every line as the line rules cut them, saving writes each line followed by CR LF and a
// record after them, and the saved file loads as the same lines.

#include "fuzz/Fail.h"
#include "results/FileSteps.h"
#include "results/Strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// The line rules, from their words: a line ends at CR, at LF, or at CR followed by LF; a last
// line without an ending is still a line; an empty file has no lines; every other byte is kept.
QList<QByteArray> ReferenceLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    QByteArray line;
    bool open = false; // a line has begun and not yet ended
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line.append(c);
            open = true;
        }
    }
    if (open)
        lines.append(line);
    return lines;
}

QByteArray Saved(const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::string Shown(const QByteArray &bytes)
{
    return ::Shown(bytes.toStdString());
}

// Saving syncs to disk; a folder in memory keeps that cheap, so the fuzzer keeps its pace.
QString Folder()
{
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = qEnvironmentVariableIsEmpty("TMPDIR") && QDir(memory).exists()
        ? memory
        : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/vovedad-fuzz-XXXXXX"));
    if (!dir.isValid())
        Fail("cannot make a folder for the results file");
    return dir.path();
}

QByteArray ReadBack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("the saved file cannot be read");
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = Folder() + QStringLiteral("/Res.zub");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            Fail("cannot write the results file");
    }

    const QList<QByteArray> expected = ReferenceLines(bytes);
    TDiskFileSteps disk;
    TStrings list;
    list.LoadFromFile(path, disk);
    if (list.Lines() != expected)
        Fail(Shown(bytes) + " loads as other lines than the rules cut");
    if (list.Count() != expected.size())
        Fail(Shown(bytes) + " counts " + std::to_string(list.Count()) + " lines, not "
            + std::to_string(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (list[i] != expected[i])
            Fail(Shown(bytes) + ": line " + std::to_string(i) + " is " + Shown(list[i]));

    const QList<QByteArray> record
        = { "2001-03-09", "Resultat f\xF6r: LISA", "Antal R\xE4tt: 18   Antal Fel: 2", " " };
    for (const QByteArray &line : record)
        list.Add(line);
    list.SaveToFile(path, disk);
    const QByteArray saved = ReadBack(path);
    if (saved != Saved(expected + record))
        Fail(Shown(bytes) + " saves as " + Shown(saved));
    if (QDir(Folder()).entryList(QDir::Files | QDir::Hidden) != QStringList { "Res.zub" })
        Fail("the save left another file beside the results file");

    TStrings again;
    again.LoadFromFile(path, disk);
    if (again.Lines() != expected + record || again.Text() != saved)
        Fail(Shown(bytes) + ": the saved file loads as other lines");
    return 0;
}
