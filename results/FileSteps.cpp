#include "results/FileSteps.h"

#include "results/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

TDiskFileSteps::~TDiskFileSteps()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TDiskFileSteps::CreateTemp(const QString &target)
{
    const QFileInfo info(target);
    const QByteArray nativeTarget = Native(target);
    // A file its owner made read-only is not to be replaced, as it could not be rewritten.
    if (::access(nativeTarget.constData(), F_OK) == 0
        && ::access(nativeTarget.constData(), W_OK) != 0)
        return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
        const QString temp = info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
            + suffix + QStringLiteral(".tmp");
        m_fd = ::open(Native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The new file takes over the old one's permissions, as rewriting it in place would.
        struct stat st;
        if (::stat(nativeTarget.constData(), &st) == 0)
            ::fchmod(m_fd, st.st_mode & 07777);
        m_swap = Swap::None;
        return temp;
    }
    return {};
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

bool TDiskFileSteps::FlushAndSync()
{
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return synced && closed;
}

bool TDiskFileSteps::Rename(const QString &temp, const QString &target)
{
    const QByteArray from = Native(temp);
    const QByteArray to = Native(target);
    if (Exists(to)) {
        if (Exchange(from, to)) {
            m_swap = Swap::Exchanged;
            return true;
        }
        if (!ExchangeUnsupported(errno))
            return false;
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
    ::close(fd);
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
    ::unlink(Native(temp).constData());
    m_swap = Swap::None;
}

QString TFailingFileSteps::CreateTemp(const QString &target)
{
    return m_failing == FileStep::CreateTemp ? QString() : m_real.CreateTemp(target);
}

bool TFailingFileSteps::Write(const QByteArray &bytes)
{
    if (m_failing != FileStep::Write)
        return m_real.Write(bytes);
    m_real.Write(bytes.left(bytes.size() / 2));
    return false;
}

bool TFailingFileSteps::FlushAndSync()
{
    return m_failing != FileStep::FlushAndSync && m_real.FlushAndSync();
}

bool TFailingFileSteps::Rename(const QString &temp, const QString &target)
{
    return m_failing != FileStep::Rename && m_real.Rename(temp, target);
}

bool TFailingFileSteps::SyncDir(const QString &dir)
{
    return m_failing != FileStep::SyncDir && m_real.SyncDir(dir);
}

bool TFailingFileSteps::RenameBack(const QString &temp, const QString &target)
{
    return m_real.RenameBack(temp, target);
}

void TFailingFileSteps::Discard(const QString &temp)
{
    m_real.Discard(temp);
}

void SafeWrite(const QString &path, const QByteArray &content, IFileSteps &steps)
{
    const QString temp = steps.CreateTemp(path);
    if (temp.isEmpty())
        throw EFCreateError(QStringLiteral("Cannot create file %1").arg(path));
    if (!steps.Write(content) || !steps.FlushAndSync() || !steps.Rename(temp, path)) {
        steps.Discard(temp);
        throw EWriteError(QStringLiteral("Stream write error"));
    }
    if (!steps.SyncDir(QFileInfo(path).path())) {
        steps.RenameBack(temp, path);
        steps.Discard(temp);
        throw EWriteError(QStringLiteral("Stream write error"));
    }
    // After an exchange the old content sits under the temporary name.
    steps.Discard(temp);
}
