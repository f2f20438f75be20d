// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Parked.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps each parked record in a small text file: a three-line header (magic, results path, claim),
// a blank line, then the record's lines. Park and Claim both go through write, which replaces a
// file by way of a synced temporary one, and Parse reads the same form back. A save calls For,
// sorts the entries with IsIn, claims those it takes, puts its content in place and then calls
// Remove; claiming after that step would leave a gap in which a kill gets records written twice.
constexpr char Magic[] = "vovedad parked record";
const QString Suffix = QStringLiteral(".record");

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void Fail(const char *step, const QString &file)
{
    // Taken before the strings are built, as those calls may change errno.
    const int error = errno;
    throw EParkError(
        QStringLiteral("%1 %2: %3")
            .arg(QLatin1String(step), file, QString::fromLocal8Bit(std::strerror(error))));
}

QByteArray ClaimOf(const QByteArray &content)
{
    return QByteArray::number(content.size()) + ' '
        + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

/// A name that sorts by the moment it is made, unique among processes and within one.
QString NewName()
{
    static std::atomic<unsigned> counter { 0 };
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Zero-padded to 20 digits, the nanoseconds sort as text just as they do as numbers, which For
    // relies on for its order. The process id and the counter separate names made at the same
    // instant.
    const qint64 ns = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    return QStringLiteral("%1-%2-%3%4")
        .arg(ns, 20, 10, QLatin1Char('0'))
        .arg(::getpid())
        .arg(counter++, 4, 10, QLatin1Char('0'))
        .arg(Suffix);
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // write may take only part of the bytes, so the loop goes on from where it stopped; a signal
    // that interrupts it before any byte is written just means another try.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

void SyncDir(const QString &dir)
{
    const int fd = ::open(Native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Fail("open the folder", dir);
    // EINVAL and ENOTSUP come from file systems that cannot sync a folder, and do not count as a
    // failure.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        const int error = errno;
        ::close(fd);
        errno = error;
        Fail("sync the folder", dir);
    }
    ::close(fd);
}

struct Parsed
{
    QString results;
    TParkedRecords::Entry entry;
};

/// Reads one parked file; false for anything that is not one whole parked record.
bool Parse(const QString &path, Parsed &parsed)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The first blank line ends the header. The path is percent-encoded, so a line feed in it
    // cannot end the header early.
    const qsizetype body = bytes.indexOf("\n\n");
    if (body < 0)
        return false;
    const QList<QByteArray> header = bytes.left(body).split('\n');
    if (header.size() != 3 || header[0] != Magic || !header[1].startsWith("results ")
        || !header[2].startsWith("claim "))
        return false;
    parsed.results = QFile::decodeName(QByteArray::fromPercentEncoding(header[1].mid(8)));
    const QByteArray claim = header[2].mid(6);
    parsed.entry.claim = claim == "-" ? QByteArray() : claim;
    QByteArray text = bytes.mid(body + 2);
    // A record cut off before its last line end is refused here, as is one with no lines at all.
    if (!text.endsWith("\r\n"))
        return false;
    // Without the last CR LF, split yields no extra empty line: "a\r\nb\r\n" becomes "a\r" and
    // "b", and the loop strips the CR left on the first.
    text.chop(2);
    parsed.entry.lines = text.split('\n');
    for (QByteArray &line : parsed.entry.lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return true;
}

} // namespace

TParkedRecords::TParkedRecords(QString dir)
    : m_dir(std::move(dir))
{ }

QString TParkedRecords::DefaultDir()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is not valid, and is ignored like an unset one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/vovedad");
}

void TParkedRecords::write(const QString &name, const QString &resultsPath,
    const QList<QByteArray> &record, const QByteArray &claim) const
{
    // An unclaimed record gets "-" as its claim, which Parse turns back into an empty one.
    QByteArray bytes = QByteArray(Magic) + "\nresults " + Native(resultsPath).toPercentEncoding()
        + "\nclaim " + (claim.isEmpty() ? QByteArray("-") : claim) + "\n\n";
    for (const QByteArray &line : record)
        bytes += line + "\r\n";

    // The name ends in .tmp, so the *.record filter of For and Stranded passes over a half-written
    // file.
    const QString temp = m_dir + QStringLiteral("/.") + name + QStringLiteral(".tmp");
    const QByteArray nativeTemp = Native(temp);
    // Left by a game killed while it wrote a claim of this record: only a save holding the
    // results file's lock claims a record, so nobody else writes it now.
    ::unlink(nativeTemp.constData());
    const int fd = ::open(nativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        Fail("create", temp);
    // Closing and unlinking may change errno, so the failing step's value is put back for Fail to
    // report.
    const auto fail = [&](const char *step) {
        const int error = errno;
        ::close(fd);
        ::unlink(nativeTemp.constData());
        errno = error;
        Fail(step, temp);
    };
    if (!WriteAll(fd, bytes))
        fail("write");
    // Synced before the rename, so that after a power loss the final name does not stand for
    // missing content.
    if (::fsync(fd) != 0)
        fail("sync");
    // close can still report a write error. The fail helper is not used here, as it would close
    // the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(nativeTemp.constData());
        errno = error;
        Fail("close", temp);
    }
    const QString path = m_dir + QLatin1Char('/') + name;
    if (::rename(nativeTemp.constData(), Native(path).constData()) != 0) {
        const int error = errno;
        ::unlink(nativeTemp.constData());
        errno = error;
        Fail("rename to", path);
    }
    // The rename itself lasts through a power loss only once the folder is synced.
    SyncDir(m_dir);
}

void TParkedRecords::Park(const QString &resultsPath, const QList<QByteArray> &record) const
{
    const QFileInfo dir(m_dir);
    // Only the parents are made by mkpath; the folder itself comes from mkdir, so that it is
    // created with mode 0700, open to its owner alone.
    if (!QDir().mkpath(dir.path()))
        Fail("create the folder", dir.path());
    if (::mkdir(Native(m_dir).constData(), 0700) != 0 && errno != EEXIST)
        Fail("create the folder", m_dir);
    // What games killed while parking left; one that old is no park still under way.
    const QDir folder(m_dir);
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QFileInfo &temp :
        folder.entryInfoList({ QStringLiteral(".*.tmp") }, QDir::Files | QDir::Hidden))
        if (temp.lastModified().toUTC() < old)
            QFile::remove(temp.filePath());
    write(NewName(), resultsPath, record, {});
}

QList<TParkedRecords::Entry> TParkedRecords::For(const QString &resultsPath) const
{
    QList<Entry> entries;
    const QDir dir(m_dir);
    QStringList names = dir.entryList({ QStringLiteral("*") + Suffix }, QDir::Files);
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        Parsed parsed;
        // The folder holds records for any number of results files; the stored path must equal
        // resultsPath exactly, character for character.
        if (!Parse(dir.filePath(name), parsed) || parsed.results != resultsPath)
            continue;
        parsed.entry.file = name;
        entries.push_back(std::move(parsed.entry));
    }
    return entries;
}

bool TParkedRecords::IsIn(const Entry &entry, const QByteArray &content)
{
    if (entry.claim.isEmpty())
        return false;
    const qsizetype space = entry.claim.indexOf(' ');
    bool ok = false;
    // The claim "120 <hash>" is checked against the first 120 bytes only, so it still matches
    // after later saves have grown the file to 180. A file shorter than the claim cannot hold it.
    const qsizetype length = entry.claim.left(space).toLongLong(&ok);
    return ok && length <= content.size() && ClaimOf(content.left(length)) == entry.claim;
}

void TParkedRecords::Claim(QList<Entry> &entries, const QByteArray &content) const
{
    const QByteArray claim = ClaimOf(content);
    for (Entry &entry : entries) {
        Parsed parsed;
        // Read again for the results path, which Entry does not carry.
        if (!Parse(m_dir + QLatin1Char('/') + entry.file, parsed))
            Fail("read", m_dir + QLatin1Char('/') + entry.file);
        // Written under the same name, the record keeps its place in the order. If a later entry
        // throws, the earlier ones keep their claims, which match nothing unless that content
        // reaches the results file.
        write(entry.file, parsed.results, entry.lines, claim);
        entry.claim = claim;
    }
}

void TParkedRecords::Remove(const QList<Entry> &entries) const
{
    if (entries.isEmpty())
        return;
    // All files are unlinked first, so one sync of the folder covers them.
    for (const Entry &entry : entries)
        ::unlink(Native(m_dir + QLatin1Char('/') + entry.file).constData());
    try {
        SyncDir(m_dir);
    } catch (const EParkError &) {
        // Their claims still tell the next save that they are written.
    }
}

QStringList TParkedRecords::Stranded() const
{
    QStringList stranded;
    const QDir dir(m_dir);
    QStringList names = dir.entryList({ QStringLiteral("*") + Suffix }, QDir::Files);
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        Parsed parsed;
        // Only the folder has to exist: a results file not yet created there does not make its
        // record stranded.
        if (Parse(dir.filePath(name), parsed) && !QFileInfo(parsed.results).dir().exists())
            stranded << parsed.results;
    }
    return stranded;
}
