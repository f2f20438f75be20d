// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/SaveLock.h"

#include "results/Posix.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int NoFollow = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr qsizetype MaxHolderText = 4096;

QByteArray ReadSmall(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | NoFollow);
    if (fd < 0)
        return {};
    QByteArray text(MaxHolderText, Qt::Uninitialized);
    const qsizetype got = Posix::ReadUpTo(fd, text.data(), text.size());
    ::close(fd);
    text.resize(std::max<qsizetype>(got, 0));
    return text;
}

QByteArray FirstLine(const QByteArray &path)
{
    QByteArray text = ReadSmall(path);
    return text.left(text.indexOf('\n')).trimmed();
}

QByteArray HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? QByteArray(name) : QByteArray();
}

QByteArray PidNamespace()
{
    char link[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return n > 0 ? QByteArray(link, n) : QByteArray();
}

/// The start of a process of this boot, in clock ticks, from /proc; empty when it is gone.
QByteArray StartOf(qint64 pid)
{
    const QByteArray stat = ReadSmall("/proc/" + QByteArray::number(pid) + "/stat");
    // The command name in parentheses may hold anything; the fields after it are plain.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 22 of the line, the 20th after the name.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

QByteArray Field(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(key + ' '))
            return line.mid(key.size() + 1);
    return {};
}

std::time_t WallNow()
{
    return std::time(nullptr);
}

bool IsHex(const QByteArray &token)
{
    return token.size() <= 16 && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

bool ExistsNoFollow(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

/// Whether a failed exclusive create means that the file is there. SFTP reports a create that
/// lost a race as EPERM.
bool IsTaken(int error, const QByteArray &path)
{
    if (error == EEXIST)
        return true;
    return (error == EPERM || error == EACCES) && ExistsNoFollow(path);
}

/// Whether a failed exclusive create may have lost a race to a file that is gone again: SFTP's
/// EPERM for a file that was there, whose holder removed it before the look that followed.
bool MayHaveVanished(int error, const QByteArray &path)
{
    return error == EPERM && !ExistsNoFollow(path);
}

/// Gives a new lock file its holder's text and target's group and read-write bits.
bool Fill(int fd, const QByteArray &target, const QByteArray &text)
{
    struct stat old;
    if (::stat(target.constData(), &old) == 0) {
        (void)::fchown(fd, uid_t(-1), old.st_gid);
        ::fchmod(fd, (old.st_mode & 0666) | 0600);
    }
    return Posix::WriteAll(fd, text.constData(), text.size()) && ::fsync(fd) == 0;
}

/// Creates path exclusively with text in it; -1 with errno set. Where the file system has
/// unnamed files, the file gets its name only once it is written, so it is never seen empty.
int CreateExclusive(const QByteArray &path, const QByteArray &target, const QByteArray &text,
    int (*lockFn)(int, int))
{
    if (Posix::CanNameUnnamed()) {
        const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
        const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (!Fill(fd, target, text)) {
                Posix::CloseKeepingErrno(fd);
                return -1;
            }
            (void)lockFn(fd, LOCK_EX | LOCK_NB);
            if (Posix::NameUnnamed(fd, path))
                return fd;
            Posix::CloseKeepingErrno(fd);
            return -1;
        }
        // Kernels without O_TMPFILE see a folder opened for writing.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
            return -1;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | NoFollow, 0666);
    if (fd < 0)
        return -1;
    (void)lockFn(fd, LOCK_EX | LOCK_NB);
    if (!Fill(fd, target, text)) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.constData());
        errno = error;
        return -1;
    }
    return fd;
}

QByteArray NewToken()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

/// The folder's clock, as the time a file created there gets; 0 where none can be created.
/// The probe is named as a temporary file of the save, which a later save removes if a kill
/// left it.
std::time_t FolderNow(const QByteArray &target)
{
    const QByteArray probe = QFile::encodeName(TempFileOf(QFile::decodeName(target), NewToken()));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | NoFollow, 0600);
    if (fd < 0)
        return 0;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    // Removed while open, as sshfs may leave a file removed just after its close hidden in the
    // folder for good (see Release).
    ::unlink(probe.constData());
    ::close(fd);
    return known ? st.st_mtime : 0;
}

} // namespace

TFolderLock::TFolderLock(TLockOptions options)
    : m_options(std::move(options))
{
    if (!m_options.flock)
        m_options.flock = ::flock;
    if (m_options.host.isEmpty())
        m_options.host = HostName();
}

TFolderLock::~TFolderLock()
{
    Release();
}

QByteArray TFolderLock::HolderText(const QByteArray &token) const
{
    const qint64 pid = ::getpid();
    return "Vovedad + save lock\nhost " + m_options.host + "\nboot "
        + FirstLine("/proc/sys/kernel/random/boot_id") + "\npidns " + PidNamespace() + "\npid "
        + QByteArray::number(pid) + "\nstart " + StartOf(pid) + "\ntoken " + token + '\n';
}

bool TFolderLock::Take(const QString &lockPath, const QString &target)
{
    Release();
    const QByteArray path = QFile::encodeName(lockPath);
    const QByteArray nativeTarget = QFile::encodeName(target);
    m_token = NewToken();
    const QByteArray text = HolderText(m_token);
    const auto deadline = std::chrono::steady_clock::now() + m_options.wait;
    auto pause = std::chrono::milliseconds(1);
    // A real refusal reported as EPERM fails after these tries, not after the whole wait.
    int vanished = 0;
    for (;;) {
        const int fd = CreateExclusive(path, nativeTarget, text, m_options.flock);
        if (fd >= 0) {
            struct stat st;
            m_takenAt = ::fstat(fd, &st) == 0 ? st.st_mtime : WallNow();
            m_fd = fd;
            m_path = path;
            // A game killed while it broke a lock left its mark; with no stale lock to break
            // later it would stay in the folder.
            RemoveDeadBreaker(path + ".break", nativeTarget);
            return true;
        }
        const int error = errno;
        if (!IsTaken(error, path)) {
            if (MayHaveVanished(error, path) && ++vanished < 5)
                continue;
            errno = error; // the create's reason, not the look's
            return false;
        }
        vanished = 0;
        const bool recovered = RecoverStale(path, nativeTarget);
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        if (!recovered)
            std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(32));
    }
}

void TFolderLock::Release()
{
    if (m_fd < 0)
        return;
    struct stat held, named;
    const bool ours = ::fstat(m_fd, &held) == 0 && ::lstat(m_path.constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    // Removed while still open: sshfs hides a removed file that is open under a name of its
    // own and removes that at the close, but a close that came just before the removal could
    // leave it behind in the folder.
    if (ours)
        ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
}

bool TFolderLock::RecoverStale(const QByteArray &path, const QByteArray &target)
{
    const int fd = ::open(path.constData(), O_RDONLY | NoFollow);
    if (fd < 0)
        return false; // gone meanwhile, most likely: the next try may have it
    struct stat st;
    QByteArray text(MaxHolderText, Qt::Uninitialized);
    const qsizetype got = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        ? Posix::ReadUpTo(fd, text.data(), text.size())
        : -1;
    // A holder of this computer holds its advisory lock for as long as it lives.
    const bool heldHere = m_options.flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    text.resize(std::max<qsizetype>(got, 0));
    // Still open while a stale one is removed (see Release).
    const bool broken
        = got >= 0 && !heldHere && IsStale(target, text, st.st_mtime) && Break(path, target, text);
    ::close(fd);
    return broken;
}

bool TFolderLock::IsStale(const QByteArray &target, const QByteArray &text, std::time_t mtime) const
{
    const QByteArray mine = HolderText({});
    const bool sameRun = !Field(text, "host").isEmpty()
        && Field(text, "host") == Field(mine, "host") && Field(text, "boot") == Field(mine, "boot")
        && Field(text, "pidns") == Field(mine, "pidns");
    if (sameRun) {
        // A process of this computer's present boot: alive only if its pid still names it.
        bool number = false;
        const qint64 pid = Field(text, "pid").toLongLong(&number);
        if (number && pid > 0) {
            const QByteArray start = StartOf(pid);
            // A /proc that hides other users' processes tells nothing: then only a pid that
            // names no process at all is dead.
            if (start.isEmpty())
                return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
            return start != Field(text, "start");
        }
    }
    // Another computer, an earlier boot, or a lock not yet written: only its age tells. The
    // folder's clock decides, as another computer's clock may be ahead of ours.
    const std::time_t staleAge = m_options.staleAge.count();
    if (WallNow() - mtime <= staleAge)
        return false;
    const std::time_t folderNow = FolderNow(target);
    return folderNow != 0 && folderNow - mtime > staleAge;
}

void TFolderLock::RemoveDeadBreaker(const QByteArray &breaker, const QByteArray &target) const
{
    // A game killed while it broke a lock, which takes milliseconds, is judged as a holder.
    struct stat st;
    if (::lstat(breaker.constData(), &st) != 0)
        return;
    const QByteArray was = ReadSmall(breaker);
    if (IsStale(target, was, st.st_mtime) && ReadSmall(breaker) == was)
        ::unlink(breaker.constData());
}

bool TFolderLock::Break(const QByteArray &path, const QByteArray &target, const QByteArray &text)
{
    // Only one game at a time may remove a stale lock, and only the one it judged: another
    // game may have removed it and taken a fresh one since.
    const QByteArray breaker = path + ".break";
    const int fd
        = CreateExclusive(breaker, target, HolderText(m_token), [](int, int) { return 0; });
    if (fd < 0) {
        if (IsTaken(errno, breaker))
            RemoveDeadBreaker(breaker, target);
        return false;
    }
    const int lockFd = ::open(path.constData(), O_RDONLY | NoFollow);
    QByteArray now(MaxHolderText, Qt::Uninitialized);
    const bool same = lockFd >= 0 && Posix::ReadUpTo(lockFd, now.data(), now.size()) == text.size()
        && now.left(text.size()) == text;
    if (same) {
        // Its temporary file first: should this game die in between, the lock still tells.
        const QByteArray token = Field(text, "token");
        if (!token.isEmpty() && IsHex(token))
            ::unlink(QFile::encodeName(TempFileOf(QFile::decodeName(target), token)).constData());
        ::unlink(path.constData());
    }
    if (lockFd >= 0)
        ::close(lockFd);
    ::unlink(breaker.constData());
    ::close(fd);
    return same;
}

QString TempFileOf(const QString &target, const QByteArray &token)
{
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QString::fromLatin1(token) + QStringLiteral(".tmp");
}
