// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "sound/SdlSound.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QLineEdit>

#include <fstream>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define VOVEDAD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOVEDAD_ASAN 1
#endif
#endif
#ifdef VOVEDAD_ASAN
// The sanitizer runtime's count of live heap bytes (sanitizer/allocator_interface.h, which
// only clang ships).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int Rounds = 500; // each a win and an ice cream eaten
constexpr int WrongPerRound = 2; // problems left after a wrong answer
constexpr int ProblemsPerRound = TExercise::WinTarget + WrongPerRound;
// Caches fill for the first hundred rounds or so, sooner or later with the load on the machine.
constexpr int WarmUpRounds = 100;

struct Memory
{
    qint64 resident; ///< bytes the process holds in memory
    qint64 heap; ///< bytes of the heap in use
};

Memory Measure()
{
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0, residentPages = 0;
    statm >> pages >> residentPages;
#ifdef VOVEDAD_ASAN
    // Freed blocks wait in the sanitizer's quarantine, so only what is still allocated counts.
    const qint64 heap = qint64(__sanitizer_get_current_allocated_bytes());
#else
    const qint64 heap = qint64(mallinfo2().uordblks);
#endif
    return { residentPages * qint64(sysconf(_SC_PAGESIZE)), heap };
}

QString Mb(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 2) + QStringLiteral(" MB");
}

TEdit *Edit(const char *name)
{
    return Find<TEdit>(Form1, name);
}

int Sum()
{
    return Edit("e1")->text().toInt() + Edit("e2")->text().toInt();
}

} // namespace

class TstLongPlay : public QObject
{
    Q_OBJECT

private slots:
    // An afternoon of play through the handlers, the timers ticked by hand: memory stays flat
    // once the windows have drawn everything once.
    void tenThousandProblemsAndFiveHundredIceCreamsKeepMemoryFlat()
    {
        UiFixture fixture;
        fixture.writeResults(QByteArray());
        for (const QFileInfo &sound : QDir(QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/sounds"))
                                          .entryInfoList({ "*.wav" }, QDir::Files))
            QVERIFY(QFile::copy(sound.absoluteFilePath(), sound.fileName()));
        int clock = 0;
        TServices services = fixture.services();
        services.sound = std::make_shared<SdlSoundService>();
        CreateForms(services);
        Show(Form1);

        Memory warm {};
        int problems = 0;
        for (int round = 0; round < Rounds; ++round) {
            if (round == WarmUpRounds)
                warm = Measure();
            for (int k = 0; k < ProblemsPerRound; ++k) {
                fixture.setClock(clock += 7919); // a new clock reading, a new problem
                Form1->knappnyttClick();
                ++problems;
                const bool right = k % (ProblemsPerRound / WrongPerRound) != 0;
                Edit("e3")->setText(QString::number(Sum() + (right ? 0 : 1)));
                Form1->knappkollaClick();
            }
            QCoreApplication::processEvents(); // the round drawn once, as a child sees it
            QCOMPARE(Form1->Exercise().Progress(), TExercise::WinTarget);

            for (int tick = 0; tick < 3 && !Form2->isVisible(); ++tick)
                Form1->Timer()->Tick();
            QVERIFY(Form2->isVisible());
            QCOMPARE(Form1->Exercise().Progress(), 0);

            const int iceCream = round % 3 + 1;
            if (iceCream == 1)
                Form2->glass1litenClick();
            else if (iceCream == 2)
                Form2->glass2litenClick();
            else
                Form2->glass3litenClick();
            for (int tick = 0; tick < 12 && Form2->isVisible(); ++tick) {
                Form2->Timer(iceCream)->Tick();
                QCoreApplication::processEvents();
            }
            QVERIFY(!Form2->isVisible());
        }
        const Memory end = Measure();

        QCOMPARE(problems, Rounds * ProblemsPerRound);
        QCOMPARE(Form1->Exercise().RightCount(), Rounds * TExercise::WinTarget);
        QCOMPARE(Form1->Exercise().WrongCount(), Rounds * WrongPerRound);
        QVERIFY(fixture.reporter->errors.isEmpty());
        qInfo().noquote() << QStringLiteral(
            "after %1 rounds: resident %2, heap %3; after %4: resident %5, heap %6")
                                 .arg(WarmUpRounds)
                                 .arg(Mb(warm.resident), Mb(warm.heap))
                                 .arg(Rounds)
                                 .arg(Mb(end.resident), Mb(end.heap));

        // A block kept per problem, however small, adds up to more over 8,000 problems.
        const qint64 heapGrowth = end.heap - warm.heap;
        QVERIFY2(heapGrowth < 128 * 1024, qPrintable(Mb(heapGrowth)));
#ifndef VOVEDAD_ASAN
        const qint64 residentGrowth = end.resident - warm.resident;
        QVERIFY2(residentGrowth < 2 * 1024 * 1024, qPrintable(Mb(residentGrowth)));
#endif

        // The game still ends with its record.
        Close(Form1);
        QCOMPARE(fixture.readResults().count("\r\n"), 4);
    }
};

QTEST_MAIN(TstLongPlay)
#include "tst_longplay.moc"
