// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Cp1252.h"
#include "results/LinesModel.h"
#include "results/Strings.h"

#include <QtTest>

#include <random>

namespace {

/// Lines of different lengths, each naming its number, some empty and some with Swedish bytes.
QList<QByteArray> NumberedLines(int count)
{
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 3)
            lines << QByteArray();
        else
            lines << QByteArray(i % 5, 'x') + QByteArray::number(i)
                    + (i % 3 ? "" : " \xC5\xE4\xF6");
    }
    return lines;
}

TStrings Text(const QByteArray &bytes)
{
    TStrings text;
    text.SetText(bytes);
    return text;
}

} // namespace

class TstLinesModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreTheLinesDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("one line without an end") << QByteArray("a") << QStringList { "a" };
        QTest::newRow("line feeds only") << QByteArray("a\n\nb\n") << QStringList { "a", "", "b" };
        QTest::newRow("line feed then carriage return")
            << QByteArray("a\n\rb") << QStringList { "a", "", "b" };
        QTest::newRow("a record") << QByteArray("2026-03-09\r\nResultat f\xF6r: \xC5SA\r\n \r\n")
                                  << QStringList { "2026-03-09", "Resultat för: ÅSA", " " };
        QTest::newRow("code page's own letters")
            << QByteArray("\x80\x8A\x9F\r\n") << QStringList { "€ŠŸ" };
    }
    void rowsAreTheLinesDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        // From lines already read, and from a file's bytes read into lines when first asked for
        // their count or for a line.
        TLinesModel read(Text(bytes));
        TLinesModel countedFirst(bytes);
        TLinesModel lineFirst(bytes);
        if (!rows.isEmpty())
            QCOMPARE(FromCp1252(lineFirst.Line(int(rows.size()) - 1)), rows.last());
        for (const TLinesModel *model : { &read, &countedFirst, &lineFirst }) {
            QCOMPARE(model->rowCount(), rows.size());
            QStringList shown;
            for (int i = 0; i < model->rowCount(); ++i)
                shown << model->data(model->index(i), Qt::DisplayRole).toString();
            QCOMPARE(shown, rows);
            QVERIFY(!model->data(model->index(rows.size()), Qt::DisplayRole).isValid());
        }
    }

    // Rows are found from the block starts and from the row found before; every way of
    // reaching a row, across block edges, forwards, backwards and at random, finds the same.
    void everyRowIsFoundInAnyOrder_data()
    {
        QTest::addColumn<int>("lines");
        for (const int n : { 1, TLinesModel::BlockLines - 1, TLinesModel::BlockLines,
                 TLinesModel::BlockLines + 1, 3 * TLinesModel::BlockLines + 17 })
            QTest::addRow("%d lines", n) << n;
    }
    void everyRowIsFoundInAnyOrder()
    {
        QFETCH(int, lines);
        const QList<QByteArray> expected = NumberedLines(lines);
        TLinesModel model(Text(TStrings::JoinLines(expected)));
        QCOMPARE(model.rowCount(), lines);

        std::vector<int> order;
        for (int i = lines - 1; i >= 0; --i)
            order.push_back(i);
        for (int i = 0; i < lines; ++i)
            order.push_back(i);
        std::mt19937 random(14);
        std::uniform_int_distribution<int> any(0, lines - 1);
        for (int k = 0; k < 2 * lines; ++k)
            order.push_back(any(random));
        for (const int row : order) {
            QCOMPARE(model.Line(row).toByteArray(), expected.at(row));
            QCOMPARE(model.data(model.index(row), Qt::DisplayRole).toString(),
                FromCp1252(expected.at(row)));
        }
    }
};

QTEST_GUILESS_MAIN(TstLinesModel)
#include "tst_linesmodel.moc"
