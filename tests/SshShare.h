// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/// One folder shared as a classroom's computers mount it: an sshd of the test's own on a free
/// loopback port with a throwaway key, and the folder mounted through sshfs several times, as
/// several computers would. Everything is stopped by its pid when the share goes.
class TSshShare
{
public:
    TSshShare() = default;
    Q_DISABLE_COPY(TSshShare)

    ~TSshShare()
    {
        // Unmounting comes first, while sshd still answers, and makes each sshfs end by itself;
        // the kill is for one that has not gone after three seconds. The server stops last, as
        // every mount talks to it.
        for (std::size_t i = 0; i < m_mounts.size(); ++i) {
            QProcess::execute(m_fusermount, { "-u", m_mounts[i] });
            if (!m_sshfs[i]->waitForFinished(3000)) {
                m_sshfs[i]->kill();
                m_sshfs[i]->waitForFinished(1000);
            }
        }
        if (m_sshd.state() != QProcess::NotRunning) {
            m_sshd.terminate();
            if (!m_sshd.waitForFinished(3000))
                m_sshd.kill();
            // Waits for a killed sshd as well, so that m_sshd is not destroyed while its process
            // runs; after a normal end it returns at once.
            m_sshd.waitForFinished(1000);
        }
    }

    /// Shares folder and mounts it count times; empty when they are up, else why not.
    QString Start(const QString &folder, int count)
    {
        const QString sshd = Find("sshd");
        const QString sshfs = Find("sshfs");
        const QString keygen = Find("ssh-keygen");
        // Kept in a member because the destructor unmounts with the same program.
        m_fusermount = Find("fusermount3");
        if (sshd.isEmpty() || keygen.isEmpty())
            return QStringLiteral("no sshd (package openssh-server)");
        if (sshfs.isEmpty() || m_fusermount.isEmpty())
            return QStringLiteral("no sshfs (package sshfs)");
        // Opening the device, rather than looking for its name, also catches one that is there but
        // that this user may not use.
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0)
            return QStringLiteral("no usable /dev/fuse");
        ::close(fuse);
        if (!m_keys.isValid())
            return QStringLiteral("no temporary folder");
        const QString host = m_keys.filePath("host");
        const QString client = m_keys.filePath("client");
        for (const QString &key : { host, client })
            if (QProcess::execute(keygen, { "-q", "-t", "ed25519", "-N", "", "-f", key }) != 0)
                return QStringLiteral("ssh-keygen failed");
        // ssh-keygen put the public half beside the private key as client.pub. Its copy is the
        // whole list of keys sshd accepts, so sshfs has to log in with the client key.
        if (!QFile::copy(client + ".pub", m_keys.filePath("authorized_keys")))
            return QStringLiteral("no authorized keys");
        // sshd run by root wants its privilege separation folder, which its service makes.
        if (::geteuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd"));

        // FreePort gives its port up before sshd takes it, so another process can get in between.
        // sshd then fails to listen, is stopped, and the next round tries a new port, five rounds
        // at most.
        for (int attempt = 0; attempt < 5 && m_sshd.state() == QProcess::NotRunning; ++attempt) {
            m_port = FreePort();
            QFile config(m_keys.filePath("sshd_config"));
            if (!config.open(QIODevice::WriteOnly))
                return QStringLiteral("no sshd_config");
            // The first arg fills %1 with the port, the second %2 and %3 with the two paths.
            // StrictModes is off because sshd otherwise refuses a key list below a folder that
            // others can write to, as /tmp is. Root may log in by key, for a test run as root.
            config.write(QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\n"
                                        "AuthorizedKeysFile %3\nPidFile none\nStrictModes no\n"
                                        "PasswordAuthentication no\nKbdInteractiveAuthentication "
                                        "no\nUsePAM no\nPermitRootLogin prohibit-password\n"
                                        "Subsystem sftp internal-sftp\n")
                             .arg(m_port)
                             .arg(host, m_keys.filePath("authorized_keys"))
                             .toLocal8Bit());
            config.close();
            m_sshd.setProcessChannelMode(QProcess::MergedChannels);
            // With -D sshd stays in the foreground, so m_sshd is the listening process itself and
            // stopping it stops the server. With -e it logs to standard error, which the merged
            // channels bring into the log read below.
            m_sshd.start(sshd, { "-D", "-e", "-f", config.fileName() });
            if (!m_sshd.waitForStarted(3000))
                return QStringLiteral("sshd did not start");
            QByteArray log;
            QElapsedTimer clock;
            clock.start();
            while (!log.contains("Server listening") && m_sshd.state() == QProcess::Running
                && clock.elapsed() < 5000) {
                m_sshd.waitForReadyRead(100);
                // Collected over all reads, so the awaited line is found even when it arrives in
                // two pieces.
                log += m_sshd.readAll();
            }
            if (!log.contains("Server listening")) {
                m_sshd.kill();
                m_sshd.waitForFinished(1000);
                // The output of the last failed round, for the message returned when no round
                // succeeds.
                m_log = log;
            }
        }
        if (m_sshd.state() == QProcess::NotRunning)
            return QStringLiteral("sshd did not listen: ") + QString::fromLocal8Bit(m_log);

        // The login is the user running the test, as an sshd not run by root can only serve its
        // own user.
        const passwd *me = ::getpwuid(::geteuid());
        // Both values go in with one arg call, so a "%1" in the folder's own name stays as it is.
        const QString remote = QStringLiteral("%1@127.0.0.1:%2")
                                   .arg(QString::fromLocal8Bit(me ? me->pw_name : "root"),
                                       QDir(folder).absolutePath());
        for (int i = 0; i < count; ++i) {
            const QString mount = m_keys.filePath(QStringLiteral("computer%1").arg(i + 1));
            QDir().mkpath(mount);
            // Run with -f, sshfs is the process that serves the mount and not a parent that leaves
            // at once. The host key is new for each share, so it is accepted unasked and not
            // written to the user's known hosts; BatchMode keeps ssh from waiting at a prompt.
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            // cache=no: every read sees what another computer wrote last.
            process->start(sshfs,
                { "-f", "-o", "cache=no", "-o", "IdentityFile=" + client, "-o",
                    QStringLiteral("port=%1").arg(m_port), "-o", "StrictHostKeyChecking=no", "-o",
                    "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-o", "LogLevel=ERROR",
                    remote, mount });
            if (!process->waitForStarted(3000))
                return QStringLiteral("sshfs did not start");
            // Stored before the wait, so that the destructor also cleans up after a mount that did
            // not come up in time.
            m_sshfs.push_back(std::move(process));
            m_mounts.push_back(mount);
            if (!WaitMounted(mount, *m_sshfs.back()))
                return QStringLiteral("sshfs did not mount ") + mount;
        }
        return {};
    }

    /// The folder as the computer numbered from 0 sees it.
    QString Mount(int computer) const { return m_mounts[std::size_t(computer)]; }

private:
    // Given folders of its own, the search does not use PATH, which often lacks the sbin folders
    // for ordinary users. The result is an absolute path, which sshd insists on being started by,
    // or empty when nothing is found.
    static QString Find(const QString &name)
    {
        return QStandardPaths::findExecutable(
            name, { "/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/bin" });
    }

    // Binding to port 0 lets the kernel choose an unused port, which getsockname then reads back.
    // The result is 0 when either call fails.
    static int FreePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    /// Whether the mount came up: the folder then lies on a file system of its own.
    static bool WaitMounted(const QString &mount, const QProcess &process)
    {
        const QByteArray path = QFile::encodeName(mount);
        const QByteArray parent = QFile::encodeName(QFileInfo(mount).path());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && process.state() == QProcess::Running) {
            struct stat inside, outside;
            // Before the mount, the folder and its parent share one device number; once sshfs is
            // mounted on it, the folder reports another.
            if (::stat(path.constData(), &inside) == 0 && ::stat(parent.constData(), &outside) == 0
                && inside.st_dev != outside.st_dev)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Holds the keys, sshd's configuration and the mount points, and deletes them all when
    // destroyed. The destructor has to unmount before that, or the deletion would reach through a
    // mount into the shared folder.
    QTemporaryDir m_keys;
    QString m_fusermount;
    QProcess m_sshd;
    int m_port = 0;
    QByteArray m_log;
    // Entry i serves the mount point at entry i of m_mounts; the two grow together, and the
    // destructor relies on it.
    std::vector<std::unique_ptr<QProcess>> m_sshfs;
    // Mount reads this unchecked, so its number must be below the count of mounts started:
    // Mount(0) is the folder computer1.
    std::vector<QString> m_mounts;
};
