// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/FileSteps.h"

#include "results/Errors.h"
#include "results/Posix.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

/// Asks the kernel to back the whole huge pages inside [data, data + size) with huge pages, a
/// hint only: on a virtual machine the first touch of each small page can cost more than
/// copying it, so that reading a long file costs several times what its bytes do.
void AdviseHugePages(char *data, qsizetype size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = (at + std::uintptr_t(size)) & ~(Huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

/// Room for a file of size bytes and a record more, so the lines added at exit do not move the
/// whole text; its size is the file's.
QByteArray RoomFor(qsizetype size)
{
    QByteArray text;
    text.reserve(size + 256);
    text.resize(size);
    AdviseHugePages(text.data(), size);
    return text;
}

bool Exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

/// Swaps two names in one step, so the old file is never missing; false with errno set.
bool Exchange(const QByteArray &a, const QByteArray &b)
{
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
}

bool ExchangeUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool UnnamedUnsupported(int error)
{
    // Kernels without O_TMPFILE see a folder opened for writing.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

} // namespace

bool Posix::CanNameUnnamed()
{
    return ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
}

bool Posix::NameUnnamed(int fd, const QByteArray &path)
{
    if (::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != ENOENT && errno != EPERM)
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool Posix::CloseKeepingErrno(int fd)
{
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    errno = error;
    return closed;
}

qsizetype Posix::ReadUpTo(int fd, char *to, qsizetype size)
{
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, to + got, std::size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

bool Posix::WriteAll(int fd, const char *bytes, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= n;
    }
    return true;
}

namespace {

using Posix::CloseKeepingErrno;
using Posix::ReadUpTo;

/// A new file takes over the old one's owner, group and mode, as rewriting it in place would
/// keep them; the owner and group only where the system allows the change.
void TakeIdentity(int fd, const struct stat &old)
{
    struct stat now;
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), old.st_gid);
    }
    // After the owner, whose change would clear the set-id bits.
    ::fchmod(fd, old.st_mode & 07777);
}

bool IsLowerHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

QByteArray TempSuffix()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

TDiskFileSteps::TDiskFileSteps(TDiskOptions options)
    : m_options(options)
    , m_lock({ .wait = options.lockWait,
          .staleAge = options.staleAge,
          .flock = options.flock,
          .host = options.host })
{ }

TDiskFileSteps::~TDiskFileSteps()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_readFd >= 0)
        ::close(m_readFd);
    Unlock();
}

QString TDiskFileSteps::LockFileOf(const QString &target)
{
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

bool TDiskFileSteps::IsTempOf(const QString &name, const QString &target)
{
    const QString prefix = QLatin1Char('.') + QFileInfo(target).fileName() + QLatin1Char('.');
    const QString suffix = QStringLiteral(".tmp");
    const qsizetype hexLength = name.size() - prefix.size() - suffix.size();
    if (hexLength < 1 || hexLength > 16 || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QStringView hex = QStringView(name).mid(prefix.size(), hexLength);
    return std::all_of(hex.begin(), hex.end(), IsLowerHex);
}

bool TDiskFileSteps::Lock(const QString &target)
{
    return m_lock.Take(LockFileOf(target), target);
}

void TDiskFileSteps::Unlock()
{
    m_lock.Release();
}

IFileSteps::Opened TDiskFileSteps::Open(const QString &path)
{
    if (m_readFd >= 0) {
        ::close(m_readFd);
        m_readFd = -1;
    }
    const QByteArray native = Native(path);
    // A FIFO or a device is never opened: opening or reading it could wait forever. Nor is a
    // link: its chain was followed, by the rule on whose links count, before this.
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT ? Opened::Missing : Opened::Failed;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return Opened::Failed;
    }
    const int fd
        = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Opened::Missing : Opened::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseKeepingErrno(fd);
        errno = EINVAL;
        return Opened::Failed;
    }
    m_readFd = fd;
    return Opened::File;
}

bool TDiskFileSteps::Read(QByteArray &bytes)
{
    const int fd = std::exchange(m_readFd, -1);
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    // The size from the file server itself: a network file system may still hold the size the
    // file had before another computer replaced it, and would end the read there.
    struct statx fresh;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &fresh) != 0
        && errno != ENOSYS && errno != EINVAL) {
        CloseKeepingErrno(fd);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return false;
    }
    const auto size = qsizetype(st.st_size);
    QByteArray text = m_room.valid() ? m_room.get() : QByteArray();
    if (text.capacity() >= size + 256)
        text.resize(size);
    else
        text = RoomFor(size);
    const qsizetype got = ReadUpTo(fd, text.data(), size);
    if (got < 0) {
        CloseKeepingErrno(fd);
        return false;
    }
    text.resize(got);
    // Whatever the size did not tell, as for a file still growing.
    char more[4096];
    for (;;) {
        const qsizetype n = ReadUpTo(fd, more, sizeof more);
        if (n < 0) {
            CloseKeepingErrno(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(more, n);
    }
    ::close(fd);
    bytes = std::move(text);
    return true;
}

void TDiskFileSteps::PrepareRead(const QString &path)
{
    // A short file's memory is ready at once; a thread would cost more than it saves.
    constexpr off_t Long = off_t(1) << 20;
    struct stat st;
    if (m_room.valid() || ::stat(Native(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size < Long)
        return;
    // Fresh memory costs about as much to provide, page by page, as a read costs to fill it:
    // here that is paid before the read, beside the caller's work.
    try {
        m_room = std::async(std::launch::async, [size = qsizetype(st.st_size)] {
            try {
                QByteArray text = RoomFor(size);
                constexpr qsizetype Page = 4096;
                for (qsizetype at = 0; at < size; at += Page)
                    text.data()[at] = 0;
                return text;
            } catch (const std::bad_alloc &) {
                return QByteArray();
            }
        });
    } catch (const std::system_error &) {
        // No thread to spare: the read makes its memory ready itself.
    }
}

void TDiskFileSteps::RemoveStale(const QString &target)
{
    const QString dir = QFileInfo(target).path();
    DIR *folder = ::opendir(Native(dir).constData());
    if (!folder)
        return;
    const int dirFd = ::dirfd(folder);
    // Only what is provably dead. A live save's file carries the token of the lock this save
    // holds now; a holder that died was found out, and its file removed, when its lock was
    // broken. What else is left has been untouched for longer than any save takes before this
    // save took its lock: a file of a killed save that got no name from a token, or of an
    // older version of the game.
    const std::time_t before = m_lock.TakenAt() - m_lock.StaleAge().count();
    while (const dirent *entry = ::readdir(folder)) {
        if (!IsTempOf(QFile::decodeName(entry->d_name), target))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_mtime < before)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(folder);
}

QString TDiskFileSteps::CreateTemp(const QString &target)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_swap = Swap::None;
    const QFileInfo info(target);
    const QByteArray nativeTarget = Native(target);
    // A file its owner made read-only is not to be replaced, as it could not be rewritten.
    if (::access(nativeTarget.constData(), F_OK) == 0
        && ::access(nativeTarget.constData(), W_OK) != 0)
        return {};
    struct stat old;
    const bool hasOld = ::stat(nativeTarget.constData(), &old) == 0;

    // Unnamed, it leaves nothing behind if the game is killed while writing it.
    m_unnamed = false;
    if (m_options.unnamedTemp && Posix::CanNameUnnamed()) {
        m_fd = ::open(Native(info.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_unnamed = true;
        else if (!UnnamedUnsupported(errno))
            return {};
    }
    QString temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Named by the lock's token, so whoever finds the lock stale knows its file.
        temp = TempFileOf(target, attempt == 0 ? m_lock.Token() : TempSuffix());
        m_tempPath = Native(temp);
        if (m_unnamed) {
            if (!Exists(m_tempPath))
                break;
            continue;
        }
        m_fd = ::open(m_tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST)
            return {};
    }
    if (m_fd < 0)
        return {};
    if (hasOld)
        TakeIdentity(m_fd, old);
    return temp;
}

bool TDiskFileSteps::Write(const QByteArray &bytes)
{
    return Posix::WriteAll(m_fd, bytes.constData(), bytes.size());
}

bool TDiskFileSteps::Sync()
{
    return ::fsync(m_fd) == 0;
}

bool TDiskFileSteps::Close()
{
    const int fd = std::exchange(m_fd, -1);
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    bool named = true;
    if (std::exchange(m_unnamed, false))
        named = Posix::NameUnnamed(fd, m_tempPath);
    // A network file system may report a failed write only here.
    const bool closed = CloseKeepingErrno(fd);
    return named && closed;
}

bool TDiskFileSteps::Rename(const QString &temp, const QString &target)
{
    const QByteArray from = Native(temp);
    const QByteArray to = Native(target);
    if (Exists(to)) {
        if (m_options.exchange) {
            if (Exchange(from, to)) {
                m_swap = Swap::Exchanged;
                return true;
            }
            if (!ExchangeUnsupported(errno))
                return false;
        }
        // A file system without exchange: the plain rename is still atomic, only not undoable.
        if (::rename(from.constData(), to.constData()) != 0)
            return false;
        m_swap = Swap::Replaced;
        return true;
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return false;
    m_swap = Swap::Moved;
    return true;
}

bool TDiskFileSteps::SyncDir(const QString &dir)
{
    const int fd = ::open(Native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder at all; their renames are as durable as they get.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    CloseKeepingErrno(fd);
    return synced;
}

bool TDiskFileSteps::RenameBack(const QString &temp, const QString &target)
{
    const QByteArray from = Native(temp);
    const QByteArray to = Native(target);
    bool undone = false;
    if (m_swap == Swap::Exchanged)
        undone = Exchange(from, to);
    else if (m_swap == Swap::Moved)
        undone = ::rename(to.constData(), from.constData()) == 0;
    else
        errno = ENOTSUP;
    if (undone)
        m_swap = Swap::None;
    return undone;
}

void TDiskFileSteps::Discard(const QString &temp)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_unnamed = false;
    ::unlink(Native(temp).constData());
    m_swap = Swap::None;
}

QString FollowLinks(const QString &path)
{
    QString current = path;
    // As many links as the system itself follows; a longer chain fails when it is opened.
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray native = Native(current);
        struct stat st;
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // The kernel's rule for links in sticky folders: in a folder others may write to, a
        // link someone else put there must not lead this user's game to a file of its choice.
        struct stat folder;
        const QString dir = QFileInfo(current).path();
        if (st.st_uid != ::geteuid()
            && (::stat(Native(dir).constData(), &folder) != 0 || folder.st_uid != st.st_uid))
            return {};
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(native.constData(), target.data(), std::size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return current;
        target.resize(n);
        const QString next = QFile::decodeName(target);
        current = next.startsWith(QLatin1Char('/')) ? next : dir + QLatin1Char('/') + next;
    }
    return current;
}

namespace {

/// "<step> <file>: <the system's reason>", read from errno at once, before anything changes it.
QString StepFailed(const char *step, const QString &file)
{
    const int error = errno;
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(step), file, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QString FollowLinksOrThrow(const QString &path)
{
    const QString target = FollowLinks(path);
    if (target.isEmpty())
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path),
            QStringLiteral("follow the links of %1: too many, or a loop").arg(path));
    return target;
}

QByteArray LoadFile(const QString &path, IFileSteps &steps, bool missingIsEmpty)
{
    return LoadTarget(path, FollowLinksOrThrow(path), steps, missingIsEmpty);
}

QByteArray LoadTarget(
    const QString &path, const QString &target, IFileSteps &steps, bool missingIsEmpty)
{
    QString reason;
    switch (steps.Open(target)) {
    case IFileSteps::Opened::File: {
        QByteArray bytes;
        if (steps.Read(bytes))
            return bytes;
        reason = StepFailed("read", target);
        break;
    }
    case IFileSteps::Opened::Missing:
        if (missingIsEmpty)
            return {};
        reason = StepFailed("open", target);
        break;
    case IFileSteps::Opened::Failed:
        reason = StepFailed("open", target);
        break;
    }
    throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path), reason);
}

TSaveLock::TSaveLock(IFileSteps &steps, const QString &path, const QString &target)
    : m_steps(steps)
{
    // Another game's save holds the file, as an open with no sharing would find it.
    if (!m_steps.Lock(target))
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path),
            StepFailed("lock file", TDiskFileSteps::LockFileOf(target)));
}

TSaveLock::~TSaveLock()
{
    m_steps.Unlock();
}

void SafeWrite(const QString &path, const QByteArray &content, IFileSteps &steps)
{
    const QString target = FollowLinksOrThrow(path);
    const TSaveLock lock(steps, path, target);
    SafeWriteLocked(path, target, content, steps);
}

void SafeWriteLocked(
    const QString &path, const QString &target, const QByteArray &content, IFileSteps &steps)
{
    // Only a save that holds the lock may take what earlier saves left: no other is running.
    steps.RemoveStale(target);
    const QString temp = steps.CreateTemp(target);
    if (temp.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create file %1").arg(path),
            StepFailed("create a new file for", target));
    const auto fail = [&](const char *step, const QString &file) {
        const QString reason = StepFailed(step, file);
        steps.Discard(temp);
        throw EWriteError(QStringLiteral("Stream write error"), reason);
    };
    if (!steps.Write(content))
        fail("write", temp);
    if (!steps.Sync())
        fail("sync", temp);
    if (!steps.Close())
        fail("close", temp);
    if (!steps.Rename(temp, target))
        fail("rename to", target);
    // The new file is in place. If its name may not be on disk yet, the save is taken back where
    // that can be done, so that the error box tells the truth; where it cannot (a file system
    // without exchange), the record is there for every reader and counts as written, so a second
    // attempt does not write it twice.
    if (!steps.SyncDir(QFileInfo(target).path())) {
        const QString reason = StepFailed("sync the folder of", target);
        if (steps.RenameBack(temp, target)) {
            steps.Discard(temp);
            throw EWriteError(QStringLiteral("Stream write error"), reason);
        }
    }
    // After an exchange the old content sits under the temporary name.
    steps.Discard(temp);
}
