// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/FileSteps.h"

#include "results/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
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

/// Whether an unnamed file can be given a name later: through /proc, or by the capability
/// that lets linkat name a descriptor directly.
bool CanNameUnnamed()
{
    return ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
}

bool NameUnnamed(int fd, const QByteArray &path)
{
    if (::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != ENOENT && errno != EPERM)
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool CloseKeepingErrno(int fd)
{
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    errno = error;
    return closed;
}

/// Reads up to size bytes into to, fewer only at the end of the file; -1 on an error.
qsizetype ReadUpTo(int fd, char *to, qsizetype size)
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

/// Opens (or creates) the lock file. Everyone who may save the results file must be able to
/// open it, so a new one takes the results file's group and read and write bits.
int OpenLockFile(const QByteArray &path, const QByteArray &target)
{
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (;;) {
        int fd = ::open(path.constData(), O_RDWR | Flags);
        if (fd < 0 && errno == EACCES) // a local lock needs no write access
            fd = ::open(path.constData(), O_RDONLY | Flags);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                return fd;
            CloseKeepingErrno(fd);
            errno = EINVAL;
            return -1;
        }
        if (errno != ENOENT)
            return -1;
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | Flags, 0666);
        if (fd >= 0) {
            struct stat old;
            if (::stat(target.constData(), &old) == 0) {
                (void)::fchown(fd, uid_t(-1), old.st_gid);
                ::fchmod(fd, (old.st_mode & 0666) | 0600);
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
}

/// Whether the locked file is still the one under path: a save that ends removes the lock file
/// while it holds it, so a game that was waiting on it must take the next one.
bool StillNamed(int fd, const QByteArray &path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool IsLowerHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

QString TempSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

TDiskFileSteps::TDiskFileSteps(TDiskOptions options)
    : m_options(options)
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
    Unlock();
    const QByteArray path = Native(LockFileOf(target));
    const QByteArray nativeTarget = Native(target);
    const auto deadline = std::chrono::steady_clock::now() + m_options.lockWait;
    auto pause = std::chrono::milliseconds(1);
    int fd = OpenLockFile(path, nativeTarget);
    while (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(fd, path)) {
                m_lockFd = fd;
                m_lockPath = path;
                return true;
            }
            ::close(fd);
            fd = OpenLockFile(path, nativeTarget);
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
    if (fd >= 0)
        CloseKeepingErrno(fd);
    return false;
}

void TDiskFileSteps::Unlock()
{
    if (m_lockFd < 0)
        return;
    // Removed while still held: whoever opened it meanwhile sees that it is gone.
    ::unlink(m_lockPath.constData());
    ::close(m_lockFd);
    m_lockFd = -1;
}

IFileSteps::Opened TDiskFileSteps::Open(const QString &path)
{
    if (m_readFd >= 0) {
        ::close(m_readFd);
        m_readFd = -1;
    }
    const QByteArray native = Native(path);
    // A FIFO or a device is never opened: opening or reading it could wait forever.
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return errno == ENOENT ? Opened::Missing : Opened::Failed;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return Opened::Failed;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return false;
    }
    // Room for a record more, so the lines added at exit do not move the whole text.
    const auto size = qsizetype(st.st_size);
    QByteArray text;
    text.reserve(size + 256);
    text.resize(size);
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

void TDiskFileSteps::RemoveStale(const QString &target)
{
    const QString dir = QFileInfo(target).path();
    DIR *folder = ::opendir(Native(dir).constData());
    if (!folder)
        return;
    const int dirFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!IsTempOf(QFile::decodeName(entry->d_name), target))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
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
    if (m_options.unnamedTemp && CanNameUnnamed()) {
        m_fd = ::open(Native(info.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_unnamed = true;
        else if (!UnnamedUnsupported(errno))
            return {};
    }
    QString temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + TempSuffix() + QStringLiteral(".tmp");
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
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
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
        named = NameUnnamed(fd, m_tempPath);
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
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(native.constData(), target.data(), std::size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return current;
        target.resize(n);
        const QString next = QFile::decodeName(target);
        current = next.startsWith(QLatin1Char('/'))
            ? next
            : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    return current;
}

QByteArray LoadFile(const QString &path, IFileSteps &steps, bool missingIsEmpty)
{
    switch (steps.Open(path)) {
    case IFileSteps::Opened::File: {
        QByteArray bytes;
        if (steps.Read(bytes))
            return bytes;
        break;
    }
    case IFileSteps::Opened::Missing:
        if (missingIsEmpty)
            return {};
        break;
    case IFileSteps::Opened::Failed:
        break;
    }
    throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
}

TSaveLock::TSaveLock(IFileSteps &steps, const QString &path, const QString &target)
    : m_steps(steps)
{
    // Another game's save holds the file, as an open with no sharing would find it.
    if (!m_steps.Lock(target))
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
}

TSaveLock::~TSaveLock()
{
    m_steps.Unlock();
}

void SafeWrite(const QString &path, const QByteArray &content, IFileSteps &steps)
{
    const QString target = FollowLinks(path);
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
        throw EFCreateError(QStringLiteral("Cannot create file %1").arg(path));
    if (!steps.Write(content) || !steps.Sync() || !steps.Close() || !steps.Rename(temp, target)) {
        steps.Discard(temp);
        throw EWriteError(QStringLiteral("Stream write error"));
    }
    // The new file is in place. If its name may not be on disk yet, the save is taken back where
    // that can be done, so that the error box tells the truth; where it cannot (a file system
    // without exchange), the record is there for every reader and counts as written, so a second
    // attempt does not write it twice.
    if (!steps.SyncDir(QFileInfo(target).path()) && steps.RenameBack(temp, target)) {
        steps.Discard(temp);
        throw EWriteError(QStringLiteral("Stream write error"));
    }
    // After an exchange the old content sits under the temporary name.
    steps.Discard(temp);
}
