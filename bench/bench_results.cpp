// Times the exit summary (load, add one record, safe save) against a plain copy of the same
// file, for results files of growing length.

#include "results/DateFormat.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

// Odd, so that Median has a true middle: index 9 / 2 = 4, the fifth of nine sorted times.
constexpr int Repeats = 9;

// The same count gives the same bytes on every run: names repeat after six records, dates after
// 5000, and the mix includes an empty name and non-ASCII letters.
QByteArray ResultsOf(int records)
{
    const DateLocale english = DateLocale::English();
    const QStringList names = { "LISA", "OLLE", "ÅSA", "BJÖRN", "", "MAJA-STINA" };
    QList<QByteArray> lines;
    lines.reserve(records * 4);
    for (int i = 0; i < records; ++i) {
        const QDate date = QDate(2001, 3, 9).addDays(i % 5000);
        lines
            += SummaryRecord(date, names.at(i % names.size()), CountsLine(i % 40, i % 7), english);
    }
    return TStrings::JoinLines(lines);
}

void Fail(const char *what)
{
    std::fprintf(stderr, "bench_results: %s\n", what);
    std::exit(1);
}

void WriteFile(const QString &path, const QByteArray &bytes, bool sync)
{
    QFile file(path);
    // flush() hands QFile's own buffer to the system; without it the fsync below could miss bytes
    // still held in the process.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush())
        Fail("cannot write");
    if (sync && ::fsync(file.handle()) != 0)
        Fail("cannot sync");
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read");
    return file.readAll();
}

/// Milliseconds taken by work, after prepare (not timed) has run.
double TimeMs(const std::function<void()> &prepare, const std::function<void()> &work)
{
    // Runs before the clock starts, so removing or restoring files is not counted in the result.
    prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes its list by value, so sorting leaves the caller's order alone. The list must not be empty.
double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString where = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(where + QStringLiteral("/bench-results-XXXXXX"));
    if (!dir.isValid())
        Fail("cannot make a working folder");
    // From here on relative names such as source.zub and copy.zub land in the temporary folder.
    QDir::setCurrent(dir.path());

    const QString source = QStringLiteral("source.zub");
    const QString copy = QStringLiteral("copy.zub");
    const QList<QByteArray> record = SummaryRecord(
        QDate(2001, 3, 9), QStringLiteral("LISA"), CountsLine(17, 3), DateLocale::English());
    const qsizetype recordSize = TStrings::JoinLines(record).size();

    std::printf("Exit summary (load + 4 lines + safe save) against a plain copy, median of %d, "
                "in %s\n\n",
        Repeats, qPrintable(where));
    std::printf("%9s %11s %9s %12s %11s %13s %20s\n", "records", "bytes", "copy ms", "copy+sync ms",
        "summary ms", "summary/copy", "summary/(copy+sync)");

    for (const int records : { 1000, 10000, 100000 }) {
        const QByteArray content = ResultsOf(records);
        // Synced so that writing the source back to disk does not run on into the timings below.
        WriteFile(source, content, true);
        const auto removeCopy = [&] { QFile::remove(copy); };
        // QFile::copy refuses to overwrite, so the old file goes first. Starting afresh keeps each
        // summary working on exactly this many records instead of a file that grows with each
        // repeat.
        const auto freshResults = [&] {
            QFile::remove(ResultsFileName);
            if (!QFile::copy(source, ResultsFileName))
                Fail("cannot prepare Res.zub");
        };

        QList<double> copyMs, syncedCopyMs, summaryMs;
        // The three measurements take turns within each round, so a slow spell of the machine
        // falls on all of them rather than on one column.
        for (int i = 0; i < Repeats; ++i) {
            copyMs += TimeMs(removeCopy, [&] { WriteFile(copy, ReadFile(source), false); });
            syncedCopyMs += TimeMs(removeCopy, [&] { WriteFile(copy, ReadFile(source), true); });
            summaryMs += TimeMs(freshResults, [&] { AppendSummary(ResultsFileName, record); });
            // Checked outside the timed work: the file must have grown by exactly the one joined
            // record, or the time would be for something other than a complete append.
            if (QFileInfo(ResultsFileName).size() != content.size() + recordSize)
                Fail("the summary wrote the wrong length");
        }
        const double plain = Median(copyMs);
        const double synced = Median(syncedCopyMs);
        const double summary = Median(summaryMs);
        std::printf("%9d %11lld %9.2f %12.2f %11.2f %13.2f %20.2f\n", records,
            static_cast<long long>(content.size()), plain, synced, summary, summary / plain,
            summary / synced);
    }
    return 0;
}
