#include "results/ResultsFile.h"

#include "results/Cp1252.h"
#include "results/DateFormat.h"
#include "results/FileSteps.h"
#include "results/Strings.h"

QList<QByteArray> SummaryRecord(
    const QDate &date, const QString &name, int right, int wrong, const DateLocale &locale)
{
    return {
        ToCp1252(FormatDate(date, locale)),
        ToCp1252(QStringLiteral("Resultat för: ") + name),
        ToCp1252(QStringLiteral("Antal Rätt: %1   Antal Fel: %2").arg(right).arg(wrong)),
        QByteArray(" "),
    };
}

void AppendSummary(const QString &path, const QList<QByteArray> &record)
{
    TDiskFileSteps steps;
    AppendSummary(path, record, steps);
}

void AppendSummary(const QString &path, const QList<QByteArray> &record, IFileSteps &steps)
{
    TStrings lines;
    lines.LoadFromFileOrEmpty(path);
    for (const QByteArray &line : record)
        lines.Add(line);
    lines.SaveToFile(path, steps);
}
