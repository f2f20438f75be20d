// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/IceCreams.h"
#include "assets/Pictures.h"
#include "tools/PictureBook.h"

#include <QImage>
#include <QtTest>

#include <memory>

// The committed pictures are exactly what the drawing code draws now, so a change to a
// drawing cannot be forgotten in assets/pictures (tools/make-pictures.sh writes them).
class TstPictureDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bookHoldsExactlyTheEmbeddedPictures();
    void committedPictureIsWhatTheToolDraws_data();
    void committedPictureIsWhatTheToolDraws();
    void eatingReportNamesEveryBiteOfEveryIceCream();

private:
    std::unique_ptr<PictureBook> m_book;
};

void TstPictureDrawing::initTestCase()
{
    // Built once before the first test and shared by all of them, which only read it.
    m_book = std::make_unique<PictureBook>();
}

void TstPictureDrawing::bookHoldsExactlyTheEmbeddedPictures()
{
    // Compares sorted lists of names, so a picture that is only drawn, only embedded or drawn
    // twice fails. The embedded names have to come sorted for this.
    QStringList drawn;
    for (const PictureBook::Picture &p : m_book->pictures())
        drawn << p.name;
    drawn.sort();
    QCOMPARE(drawn, Pictures::names());
    QVERIFY(m_book->picture("no such picture").isNull());
}

void TstPictureDrawing::committedPictureIsWhatTheToolDraws_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : Pictures::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TstPictureDrawing::committedPictureIsWhatTheToolDraws()
{
    QFETCH(QString, name);
    // Both sides are brought to one format without alpha, so the pixel values can be compared
    // directly however the file was stored.
    const QImage committed = QImage(Pictures::path(name)).convertToFormat(QImage::Format_RGB32);
    const QImage drawn = m_book->picture(name).convertToFormat(QImage::Format_RGB32);
    // Checked before the loops, which take their bounds from the drawn picture and read the
    // committed one at the same positions.
    QCOMPARE(committed.size(), drawn.size());
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // Ends at the first differing pixel and names it with both colours in hexadecimal.
            if (committed.pixel(x, y) != drawn.pixel(x, y)) {
                QFAIL(qPrintable(
                    QString("(%1, %2) is #%3 but draws as #%4: run tools/make-pictures.sh")
                        .arg(x)
                        .arg(y)
                        .arg(committed.pixel(x, y), 8, 16)
                        .arg(drawn.pixel(x, y), 8, 16)));
            }
        }
    }
}

void TstPictureDrawing::eatingReportNamesEveryBiteOfEveryIceCream()
{
    const QStringList &report = m_book->eatingReport();
    const auto iceCreams = IceCreams::Table.size();
    // Takes the count of own bites from the first ice cream for all of them; the shared bites are
    // added once for each ice cream.
    const auto bites = IceCreams::Table[0].ownBites.size() + IceCreams::SharedBites.size();
    QCOMPARE(report.size(), qsizetype(iceCreams * bites));
    QVERIFY(report.first().startsWith("ice cream 1, bite 1: cone 100%"));
    QVERIFY(report.last().startsWith(
        QStringLiteral("ice cream %1, bite %2:").arg(iceCreams).arg(bites)));
    // The text around the number keeps bite 14 out of the filter, and the first match belongs to
    // the first ice cream with a bite 4.
    QVERIFY(report.filter(", bite 4: ").first().contains("top 0%, left 0%, right 0%"));
}

QTEST_GUILESS_MAIN(TstPictureDrawing)
#include "tst_picturedrawing.moc"
