// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/DateFormat.h"
#include "results/Errors.h"
#include "results/FileSteps.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"

#include <QtTest>

#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// A folder a whole group of pupils may write to, with real users that the test creates: one
// member's links and planted names must never make another member's game or launcher read or
// write that member's own files.

namespace {

/// The results file's name in the test's own folder, wherever the game's name points.
const QString ResultsName = QFileInfo(ResultsFileName).fileName();

const QByteArray Old = "1/2/03\r\nResultat f\xF6r: KIM\r\nAntal R\xE4tt: 1   Antal Fel: 0\r\n \r\n";
const QByteArray Diary = "Dagbok: i dag var det roligt\n";
const QStringList Sounds
    = { "fel.wav", "g1.wav", "namvg.wav", "rätt.wav", "smack.wav", "tack.wav", "vinner.wav" };

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

QList<QByteArray> Summary()
{
    return SummaryRecord(QDate(2001, 3, 9), "OLLE", CountsLine(4, 2), DateLocale::English());
}

/// Runs tool with args; retries while another program holds the user database's lock.
bool Run(const QString &tool, const QStringList &args)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(tool, args);
        if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

/// A user of this computer for the length of the test, with a group of its own.
class TTestUser
{
public:
    explicit TTestUser(const QString &name)
        : m_name(name)
    {
        if (!Run("useradd",
                { "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", "--user-group",
                    name }))
            return;
        const passwd *entry = ::getpwnam(Native(name).constData());
        if (entry) {
            uid = entry->pw_uid;
            gid = entry->pw_gid;
        }
    }
    ~TTestUser()
    {
        if (uid != 0)
            Run("userdel", { m_name });
    }
    Q_DISABLE_COPY(TTestUser)

    uid_t uid = 0;
    gid_t gid = 0;

private:
    QString m_name;
};

/// Runs work in a process of the user's own, a member of group too; its exit code, or -1.
int RunAs(const TTestUser &user, gid_t group, const std::function<int()> &work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = { user.gid, group };
        if (::setgroups(2, groups) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0
            || ::setresuid(user.uid, user.uid, user.uid) != 0)
            ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QStringList Entries(const QString &folder)
{
    QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

} // namespace

class TstGroupFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            return; // the tests that need users of their own say so
        const QString tag = QStringLiteral("vvd%1").arg(::getpid());
        m_victim = std::make_unique<TTestUser>(tag + "v");
        m_member = std::make_unique<TTestUser>(tag + "m");
        m_class = std::make_unique<TTestUser>(tag + "c");
        QVERIFY2(m_victim->uid && m_member->uid && m_class->uid, "useradd failed");
    }
    void cleanupTestCase()
    {
        m_victim.reset();
        m_member.reset();
        m_class.reset();
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QCOMPARE(::chmod(Native(m_dir->path()).constData(), 0755), 0);
    }
    void cleanup() { m_dir.reset(); }

    void anotherMembersLinkIsNeitherReadNorWrittenThrough_data()
    {
        QTest::addColumn<bool>("byPlayer");
        QTest::addColumn<bool>("folderOfMember");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another member's link") << false << false << false;
        QTest::newRow("the player's own link") << true << false << true;
        QTest::newRow("the link of the folder's owner") << false << true << true;
    }
    void anotherMembersLinkIsNeitherReadNorWrittenThrough()
    {
        QFETCH(bool, byPlayer);
        QFETCH(bool, folderOfMember);
        QFETCH(bool, followed);
        if (!m_victim)
            QSKIP("creating the users of a group folder needs root");
        const QString diary = PrivateFile();
        const QString folder = GroupFolder("class", folderOfMember ? m_member->uid : 0);
        const QString results = folder + "/Res.zub";
        WriteAll(results, Old);
        QCOMPARE(::chown(Native(results).constData(), m_victim->uid, m_class->gid), 0);
        QCOMPARE(::chmod(Native(results).constData(), 0664), 0);

        // The member puts a link to the player's private file in the file's place.
        const TTestUser &linker = byPlayer ? *m_victim : *m_member;
        QCOMPARE(RunAs(linker, m_class->gid,
                     [&] {
                         return ::unlink(Native(results).constData()) == 0
                                 && ::symlink(
                                        Native(diary).constData(), Native(results).constData())
                                     == 0
                             ? 0
                             : 1;
                     }),
            0);

        // The player's game: the previous-results window, then the exit summary.
        const int refused = RunAs(*m_victim, m_class->gid, [&] {
            int code = 0;
            if (::chdir(Native(folder).constData()) != 0)
                return 100;
            TDiskFileSteps disk;
            try {
                TStrings lines;
                lines.LoadFromFile(ResultsName, disk);
            } catch (const EFOpenError &e) {
                code |= e.Message() == "Cannot open file Res.zub" ? 1 : 4;
            }
            try {
                AppendSummary(ResultsName, Summary(), disk);
            } catch (const EFOpenError &e) {
                code |= e.Message() == "Cannot open file Res.zub" ? 2 : 8;
            } catch (...) {
                code |= 16;
            }
            return code;
        });
        struct stat st;
        QCOMPARE(::lstat(Native(results).constData(), &st), 0);
        QVERIFY2(S_ISLNK(st.st_mode), "the link was replaced");
        QCOMPARE(::stat(Native(diary).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(st.st_uid, m_victim->uid);
        if (!followed) {
            QCOMPARE(refused, 3);
            QCOMPARE(ReadAll(diary), Diary);
            return;
        }
        QCOMPARE(refused, 0);
        QByteArray withRecord = Diary;
        withRecord.replace("\n", "\r\n");
        for (const QByteArray &line : Summary())
            withRecord += line + "\r\n";
        QCOMPARE(ReadAll(diary), withRecord);
    }

    void plantedNamesAndLinksNeverRedirectTheLaunchersCopies()
    {
        if (!m_victim)
            QSKIP("creating the users of a group folder needs root");
        const QString diary = PrivateFile();
        QVERIFY(QDir().mkpath(m_dir->filePath("data")));
        const QString game = GroupFolder("data/vovedad", 0);
        QCOMPARE(Launch(m_victim.get()), 0);
        const QStringList laidOut = Entries(game);

        // The member takes one sound away and plants a link for the copy of every pid to come,
        // and puts links to the player's file in the place of two others.
        QFile lastPid("/proc/sys/kernel/ns_last_pid");
        QVERIFY(lastPid.open(QIODevice::ReadOnly));
        const int next = lastPid.readAll().trimmed().toInt() + 1;
        QStringList planted;
        for (int pid = next; pid < next + 400; ++pid)
            planted << QStringLiteral(".rätt.wav.%1").arg(pid);
        QCOMPARE(RunAs(*m_member, m_class->gid,
                     [&] {
                         int failed = ::unlink(Native(game + "/rätt.wav").constData());
                         for (const QString &name : planted)
                             failed |= ::symlink(
                                 Native(diary).constData(), Native(game + '/' + name).constData());
                         for (const char *name : { "/fel.wav", "/tack.wav" }) {
                             failed |= ::unlink(Native(game + name).constData());
                             failed |= ::symlink(
                                 Native(diary).constData(), Native(game + name).constData());
                         }
                         return failed ? 1 : 0;
                     }),
            0);

        QCOMPARE(Launch(m_victim.get()), 0);
        QCOMPARE(ReadAll(diary), Diary);
        const QDir sounds(QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/sounds"));
        for (const QString &name : Sounds) {
            QVERIFY2(!QFileInfo(game + '/' + name).isSymLink(), qPrintable(name));
            QCOMPARE(ReadAll(game + '/' + name), ReadAll(sounds.filePath(name)));
        }
        QStringList expected = laidOut + planted;
        expected.sort();
        QCOMPARE(Entries(game), expected);
    }

    void aSoundsNameTakenByAFolderStopsTheLauncherSayingWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO") << "FIFO";
    }
    void aSoundsNameTakenByAFolderStopsTheLauncherSayingWhy()
    {
        QFETCH(QString, kind);
        const QString game = m_dir->filePath("data/vovedad");
        QVERIFY(QDir().mkpath(game));
        const QString taken = game + "/tack.wav";
        if (kind == "folder")
            QVERIFY(QDir().mkdir(taken));
        else
            QCOMPARE(::mkfifo(Native(taken).constData(), 0644), 0);
        QByteArray said;
        QCOMPARE(Launch(nullptr, &said), 1);
        const QByteArray why = kind == "folder" ? " is a folder" : " is not a plain file";
        QVERIFY2(said.contains(Native(taken) + why), said.constData());
        QVERIFY2(said.contains("move"), said.constData());
        if (kind == "folder")
            QCOMPARE(Entries(taken), QStringList());
    }

private:
    /// The player's private file, in a folder only the player may enter.
    QString PrivateFile()
    {
        const QString home = m_dir->filePath("home");
        QDir().mkpath(home);
        const QString diary = home + "/dagbok.txt";
        WriteAll(diary, Diary);
        ::chown(Native(home).constData(), m_victim->uid, m_victim->gid);
        ::chmod(Native(home).constData(), 0700);
        ::chown(Native(diary).constData(), m_victim->uid, m_victim->gid);
        ::chmod(Native(diary).constData(), 0600);
        return diary;
    }

    /// A folder the class group may write to, as a school shares one: mode 2775.
    QString GroupFolder(const QString &name, uid_t owner)
    {
        const QString folder = m_dir->filePath(name);
        QDir().mkpath(folder);
        ::chown(Native(folder).constData(), owner, m_class->gid);
        ::chmod(Native(folder).constData(), 02775);
        return folder;
    }

    /// Runs the launcher, with a program that ends at once in the game's place, as user (or as
    /// the test's own user); its exit code, and what it said in said.
    int Launch(const TTestUser *user, QByteArray *said = nullptr)
    {
        QProcess launcher;
        QProcessEnvironment env;
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("HOME", "/nonexistent");
        env.insert("XDG_DATA_HOME", m_dir->filePath("data"));
        launcher.setProcessEnvironment(env);
        launcher.setWorkingDirectory(m_dir->path());
        QStringList args { "sh", VOVEDAD_LAUNCHER };
        if (user)
            args = QStringList { QStringLiteral("--reuid=%1").arg(user->uid),
                QStringLiteral("--regid=%1").arg(user->gid),
                QStringLiteral("--groups=%1,%2").arg(user->gid).arg(m_class->gid) }
                + args;
        launcher.start(user ? "setpriv" : "/bin/sh", user ? args : args.mid(1));
        if (!launcher.waitForFinished(20000))
            return -1;
        if (said)
            *said = launcher.readAllStandardError();
        return launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
    }

    std::unique_ptr<TTestUser> m_victim;
    std::unique_ptr<TTestUser> m_member;
    std::unique_ptr<TTestUser> m_class; ///< its group is the class's
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TstGroupFolder)
#include "tst_groupfolder.moc"
