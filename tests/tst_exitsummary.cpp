// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "testing/ForwardingFileSteps.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QElapsedTimer>

#include <sys/stat.h>

#include <optional>

namespace {

TEdit *edit(const char *name)
{
    return Find<TEdit>(Form1, name);
}

// One run of the game: a name, some answers, then "Avsluta".
void play(UiFixture &fixture, const QString &name, int right, int wrong)
{
    fixture.create();
    Show(Form1);
    QTest::keyClicks(edit("mittnamn"), name);
    for (int i = 0; i < right; ++i)
        AnswerThroughTheHandlers(true);
    for (int i = 0; i < wrong; ++i)
        AnswerThroughTheHandlers(false);
    Form1->findChild<QAction *>("Avsluta2")->trigger();
    DestroyForms();
}

// Steps noting what the game showed and asked of its sound when the save began.
class WatchingFileSteps final : public TForwardingFileSteps
{
public:
    WatchingFileSteps(IFileSteps &real, std::shared_ptr<FakeSoundService> sound)
        : TForwardingFileSteps(real)
        , m_sound(std::move(sound))
    { }
    bool Lock(const QString &target) override
    {
        windowShown = Form1->isVisible();
        rests = m_sound->Rests();
        return Real().Lock(target);
    }

    std::optional<bool> windowShown;
    int rests = -1;

private:
    std::shared_ptr<FakeSoundService> m_sound;
};

QByteArray DateLine(const QDate &date)
{
    return FormatDate(date, DateLocale::System()).toLatin1();
}

} // namespace

class TstExitSummary : public QObject
{
    Q_OBJECT

private slots:
    void twoRunsLeaveEightLines()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        play(fixture, "lisa", 3, 1);
        play(fixture, "olle", 0, 2);
        const QByteArray expected = DateLine(fixture.today) + "\r\n" + "Resultat f\xF6r: LISA\r\n"
            + "Antal R\xE4tt: 3   Antal Fel: 1\r\n" + " \r\n" + DateLine(fixture.today) + "\r\n"
            + "Resultat f\xF6r: OLLE\r\n" + "Antal R\xE4tt: 0   Antal Fel: 2\r\n" + " \r\n";
        QCOMPARE(fixture.readResults(), expected);
        QVERIFY(fixture.reporter->errors.isEmpty());
    }

    void nameWithSwedishLettersIsWrittenInWindows1252()
    {
        UiFixture fixture;
        fixture.writeResults("earlier\r\n");
        play(fixture, QString(), 0, 0);
        fixture.create();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("åsa"));
        QApplication::sendEvent(edit("mittnamn"), &press);
        Close(Form1);
        const QList<QByteArray> lines = fixture.readResults().split('\n');
        QCOMPARE(lines.value(0), QByteArray("earlier\r"));
        QCOMPARE(lines.value(2), QByteArray("Resultat f\xF6r: \r")); // no name typed
        QCOMPARE(lines.value(3), QByteArray("Antal R\xE4tt: 0   Antal Fel: 0\r"));
        QCOMPARE(lines.value(6), QByteArray("Resultat f\xF6r: \xC5SA\r"));
    }

    void nameIsComposedBeforeItIsWrittenInWindows1252_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pasted");
        const QString decomposed = QStringLiteral("A\u030ASA BJO\u0308RN");
        QTest::newRow("decomposed, key by key") << decomposed << false;
        QTest::newRow("decomposed, pasted") << decomposed << true;
        QTest::newRow("decomposed small letters")
            << QStringLiteral("a\u030Asa bjo\u0308rn") << false;
        QTest::newRow("composed") << QStringLiteral("\u00C5SA BJ\u00D6RN") << false;
        // What Windows-1252 cannot hold goes: a right-to-left mark, an emoji, a NUL.
        QTest::newRow("with what the file cannot hold") << QStringLiteral("A\u030ASA \u200FBJ")
                + QChar(0)
                + QStringLiteral("O\u0308RN\U0001F600") << true;
    }
    void nameIsComposedBeforeItIsWrittenInWindows1252()
    {
        QFETCH(QString, typed);
        QFETCH(bool, pasted);
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        Show(Form1);
        // Key by key, each character arrives as the text of a key of its own, as an input
        // method sends a letter and then its mark; pasted, all arrive at once.
        const QStringList keys = pasted ? QStringList { typed } : typed.split(QString());
        for (const QString &key : keys) {
            if (key.isEmpty())
                continue;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(edit("mittnamn"), &press);
        }
        QCOMPARE(edit("mittnamn")->text(), QStringLiteral("\u00C5SA BJ\u00D6RN"));
        Close(Form1);
        const QList<QByteArray> lines = fixture.readResults().split('\n');
        QCOMPARE(
            lines.value(1).toHex(' '), QByteArray("Resultat f\xF6r: \xC5SA BJ\xD6RN\r").toHex(' '));
    }

    void missingResultsFileIsStartedAtExit()
    {
        UiFixture fixture;
        fixture.create();
        Close(Form1);
        QVERIFY(QFile::exists(fixture.dir.filePath("Res.zub")));
        QCOMPARE(fixture.readResults().count("\r\n"), 4);
        // The previous-results window said at start-up that there was no file; exit did not.
        QCOMPARE(fixture.reporter->errors, QStringList { "Cannot open file Res.zub." });
    }

    void windowStaysAndTheSoundRestsWhileTheSummaryIsWritten()
    {
        TDiskFileSteps disk; // first, as the fixture's windows save through it
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        auto watching = std::make_shared<WatchingFileSteps>(disk, fixture.sound);
        fixture.create(0, watching);
        Show(Form1);
        QCOMPARE(fixture.sound->Rests(), 0);
        Form1->findChild<QAction *>("Avsluta2")->trigger();
        QCOMPARE(watching->windowShown, std::optional<bool>(true));
        QCOMPARE(watching->rests, 1);
        QCOMPARE(fixture.readResults().count("\r\n"), 4);
    }

    void summaryIsWrittenOnceEvenWhenClosedAgain()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create();
        Close(Form1);
        Close(Form1);
        Form1->close();
        QCOMPARE(fixture.readResults().count("\r\n"), 4);
    }

    // Every step of the save, on a full disk and on a failing one.
    void failedSaveKeepsTheOldFileAndTheGameOpen_data()
    {
        QTest::addColumn<FileStep>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        const QString open = QStringLiteral("Cannot open file Res.zub.");
        const QString create = QStringLiteral("Cannot create file Res.zub.");
        const QString write = QStringLiteral("Stream write error.");
        const std::tuple<FileStep, const char *, QString> steps[] = {
            { FileStep::Lock, "lock", open },
            { FileStep::Open, "open", open },
            { FileStep::Read, "read", open },
            { FileStep::CreateTemp, "create", create },
            { FileStep::Write, "write", write },
            { FileStep::Sync, "sync", write },
            { FileStep::Close, "flush and close", write },
            { FileStep::Rename, "rename", write },
            { FileStep::SyncDir, "folder sync", write },
        };
        for (const auto &[step, name, message] : steps) {
            for (const auto &[error, why] : { std::pair { ENOSPC, "disk full" }, { EIO, "I/O" } })
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(name, why)))
                    << step << error << message;
        }
    }
    void failedSaveKeepsTheOldFileAndTheGameOpen()
    {
        QFETCH(FileStep, step);
        QFETCH(int, error);
        QFETCH(QString, message);
        UiFixture fixture;
        const QByteArray old
            = "1/2/03\r\nResultat f\xF6r: KIM\r\nAntal R\xE4tt: 1   Antal Fel: 0\r\n \r\n";
        fixture.writeResults(old);
        fixture.create();
        Show(Form1);
        fixture.fileSteps->FailAt({ step }, error);

        int loopEnded = -1;
        QTimer::singleShot(0, [] { Form1->findChild<QAction *>("Avsluta2")->trigger(); });
        QTimer::singleShot(200, [&loopEnded] {
            loopEnded = 0; // still running: the failed close did not end the game
            QCoreApplication::exit(7);
        });
        QCOMPARE(QApplication::exec(), 7);
        QCOMPARE(loopEnded, 0);
        QCOMPARE(fixture.reporter->errors, QStringList { message });
        QCOMPARE(fixture.readResults(), old);
        QVERIFY(Form1->isVisible());
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "Res.zub" });

        // Closing again, with the disk working, writes the summary from the start, once.
        fixture.fileSteps->FailAt({});
        QTimer::singleShot(0, [] { Close(Form1); });
        QCOMPARE(QApplication::exec(), 0);
        const QByteArray saved = fixture.readResults();
        QCOMPARE(saved.left(old.size()), old);
        QCOMPARE(saved.count("\r\n"), 8);
        QCOMPARE(saved.mid(old.size()).count("Resultat f\xF6r: "), 1);
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "Res.zub" });
    }

    void fifoInTheFilesPlaceIsAnErrorBoxAtOnce()
    {
        UiFixture fixture;
        QCOMPARE(::mkfifo("Res.zub", 0666), 0);
        QElapsedTimer clock;
        clock.start();
        fixture.create();
        QCOMPARE(fixture.reporter->errors, QStringList { "Cannot open file Res.zub." });
        Show(Form1);
        Close(Form1);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fixture.reporter->errors,
            QStringList({ "Cannot open file Res.zub.", "Cannot open file Res.zub." }));
        QVERIFY(Form1->isVisible());
        struct stat st;
        QCOMPARE(::lstat("Res.zub", &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }

    void saveHeldByAnotherGameIsAnErrorBoxAndTheGameStaysOpen()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        fixture.create(0,
            std::make_shared<TDiskFileSteps>(
                TDiskOptions { .lockWait = std::chrono::milliseconds(100) }));
        Show(Form1);
        TDiskFileSteps otherGame;
        QVERIFY(otherGame.Lock("Res.zub"));
        Close(Form1);
        QCOMPARE(fixture.reporter->errors, QStringList { "Cannot open file Res.zub." });
        QVERIFY(Form1->isVisible());
        QCOMPARE(fixture.readResults(), QByteArray());

        otherGame.Unlock();
        QTimer::singleShot(0, [] { Close(Form1); });
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(fixture.readResults().count("\r\n"), 4);
    }

    void recordInPlaceEndsTheGameEvenIfTheFolderCannotBeSynced()
    {
        UiFixture fixture;
        fixture.writeResults("earlier\r\n");
        // A network share: no exchange, so the rename cannot be taken back.
        TDiskFileSteps share({ .exchange = false });
        fixture.create(0, std::make_shared<TFailingFileSteps>(share, FileStep::SyncDir));
        Show(Form1);
        QTimer::singleShot(0, [] { Close(Form1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(fixture.reporter->errors.isEmpty());
        QCOMPARE(fixture.readResults().count("\r\n"), 5);
        Close(Form1); // a second close writes nothing more
        QCOMPARE(fixture.readResults().count("\r\n"), 5);
    }
};

QTEST_MAIN(TstExitSummary)
#include "tst_exitsummary.moc"
