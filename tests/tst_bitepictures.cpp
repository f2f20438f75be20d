// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/IceCreams.h"
#include "assets/Pictures.h"

#include <QImage>
#include <QtTest>

// The bite pictures laid over their big ice cream, as the reward window lays them, eat it
// bite by bite and show the ice cream unchanged wherever nothing is eaten.
class TstBitePictures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these slots itself. For each test it first runs the slot of the same name
    // ending in _data, then the test once per row that slot added, so each pair must keep matching
    // names.
    void biteMatchesItsIceCreamWhereverNotEaten_data();
    void biteMatchesItsIceCreamWhereverNotEaten();
    void everyBiteEatsMore_data();
    void everyBiteEatsMore();
    void lastBiteCoversAllThatIsLeft_data();
    void lastBiteCoversAllThatIsLeft();
    void thirdBiteLeavesNothingOfTheTopScoop_data();
    void thirdBiteLeavesNothingOfTheTopScoop();
    void fromTheFourthBiteAllIceCreamsLookAlike_data();
    void fromTheFourthBiteAllIceCreamsLookAlike();
    void iceCreamShowsItsOwnScoopsOnTheWaffleCone_data();
    void iceCreamShowsItsOwnScoopsOnTheWaffleCone();
};

namespace {

// The alpha byte is set because picture() converts to RGB32, whose pixels read back as opaque. A
// black without it would match nothing.
constexpr QRgb Black = 0xff000000;

using IceCreams::Table;
constexpr int Count = int(Table.size());

/// Bite b (0 for the first) of ice cream n, as the reward window lays it, the last included.
IceCreams::Bite biteOf(int iceCream, int b)
{
    // Ice creams are numbered from 1 and the table from 0, so ice cream 1 is Table[0]. An iceCream
    // of 0 would index before the start.
    const auto &own = Table[iceCream - 1].ownBites;
    const int ownCount = int(own.size());
    const int sharedCount = int(IceCreams::SharedBites.size());
    // Bites run in three stretches: the ice cream's own, then the shared ones, then the last. With
    // 3 own and 2 shared, b = 2 would be own[2], b = 3 SharedBites[0] and b = 5 LastBite.
    if (b < ownCount)
        return own[b];
    if (b < ownCount + sharedCount)
        return IceCreams::SharedBites[b - ownCount];
    // Any higher b ends here too. Bites below is measured on the first table entry, so b == Bites
    // means the last bite only for ice creams with that same number of own bites.
    return IceCreams::LastBite;
}
/// The bites before the last.
constexpr int Bites = int(Table[0].ownBites.size() + IceCreams::SharedBites.size());

/// Where a bite lies on the big picture.
QPoint biteAt(int iceCream, int b)
{
    // Both places share one coordinate system, so subtracting the big picture's corner gives a
    // position inside that picture. A big picture at (100, 50) and a bite at (130, 90) would give
    // (30, 40).
    return biteOf(iceCream, b).place.topLeft() - IceCreams::BigPlace.topLeft();
}

QString biteName(int iceCream, int b)
{
    return biteOf(iceCream, b).name;
}

QString bigName(int iceCream)
{
    return Table[iceCream - 1].big;
}

const IceCreams::Flavours &scoops(int iceCream)
{
    return Table[iceCream - 1].flavours;
}

QImage picture(const QString &name)
{
    // A single format lets pixels of different pictures be compared as plain QRgb values, and lets
    // eaten() store a colour with setPixel, which on an indexed image would take a palette index
    // instead.
    return QImage(Pictures::path(name)).convertToFormat(QImage::Format_RGB32);
}

/// Big ice cream n with its first `bites` bite pictures laid over it in order.
QImage eaten(int iceCream, int bites)
{
    QImage shown = picture(bigName(iceCream));
    for (int b = 0; b < bites; ++b) {
        const QImage bite = picture(biteName(iceCream, b));
        for (int y = 0; y < bite.height(); ++y) {
            for (int x = 0; x < bite.width(); ++x) {
                // The bite's black pixels are copied like the others; they are what removes ice
                // cream. A later bite replaces whatever an earlier one put in the same spot.
                const QPoint p = biteAt(iceCream, b) + QPoint(x, y);
                if (shown.rect().contains(p))
                    shown.setPixel(p, bite.pixel(x, y));
            }
        }
    }
    return shown;
}

// Matches must be exact in all four bytes; a shade one step away is not counted. Each comparison
// adds 1 or 0.
int count(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    }
    return n;
}

void addIceCreamRows()
{
    QTest::addColumn<int>("iceCream");
    for (int n = 1; n <= Count; ++n)
        QTest::addRow("ice cream %d", n) << n;
}

} // namespace

void TstBitePictures::biteMatchesItsIceCreamWhereverNotEaten_data()
{
    QTest::addColumn<QString>("bite");
    QTest::addColumn<int>("iceCream");
    QTest::addColumn<QPoint>("at");
    // A shared bite gets a row for each ice cream, since it has to fit over all of them; the row
    // name therefore carries both the bite and the number. The last bite is left out, as b stops
    // before Bites.
    for (int n = 1; n <= Count; ++n) {
        for (int b = 0; b < Bites; ++b) {
            const QString name = biteName(n, b);
            QTest::addRow("%s on %d", qPrintable(name), n) << name << n << biteAt(n, b);
        }
    }
}

void TstBitePictures::biteMatchesItsIceCreamWhereverNotEaten()
{
    QFETCH(QString, bite);
    QFETCH(int, iceCream);
    QFETCH(QPoint, at);

    const QImage big = picture(bigName(iceCream));
    const QImage part = picture(bite);
    // The bite must lie wholly inside the big picture, so the pixel reads below stay in range. A
    // picture that failed to load has zero size and fails here as well.
    QVERIFY(big.rect().contains(QRect(at, part.size())));
    int kept = 0, gone = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QRgb under = big.pixel(at + QPoint(x, y));
            const QRgb over = part.pixel(x, y);
            if (over == under) {
                // Black over black counts neither as kept nor as eaten, so background cannot help
                // to reach the limits below.
                kept += under != Black;
            } else {
                QVERIFY2(over == Black,
                    qPrintable(QString("(%1, %2) is #%3 over #%4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(over, 8, 16)
                                   .arg(under, 8, 16)));
                ++gone;
            }
        }
    }
    // The two limits stop trivial passes: an exact copy of the ice cream would have nothing eaten,
    // and an all-black picture nothing kept.
    QVERIFY2(gone > 500, qPrintable(QString("%1 pixels eaten").arg(gone)));
    QVERIFY2(kept > 500, qPrintable(QString("%1 pixels kept").arg(kept)));
}

void TstBitePictures::everyBiteEatsMore_data()
{
    addIceCreamRows();
}

void TstBitePictures::everyBiteEatsMore()
{
    QFETCH(int, iceCream);
    // This is 99115 pixels. The total cancels out when two stages are compared, so it only affects
    // the numbers in the failure message.
    const int size = 215 * 461;
    int before = size - count(eaten(iceCream, 0), Black);
    for (int bites = 1; bites <= Bites; ++bites) {
        const int left = size - count(eaten(iceCream, bites), Black);
        // Each bite must remove more than 500 non-black pixels: from 40000, at most 39499 may be
        // left.
        QVERIFY2(left < before - 500,
            qPrintable(QString("bite %1 leaves %2 of %3 pixels").arg(bites).arg(left).arg(before)));
        before = left;
    }
}

void TstBitePictures::lastBiteCoversAllThatIsLeft_data()
{
    addIceCreamRows();
}

void TstBitePictures::lastBiteCoversAllThatIsLeft()
{
    QFETCH(int, iceCream);
    // Index Bites is one past the last ordinary bite, which biteOf() answers with LastBite.
    const QImage cover = picture(biteName(iceCream, Bites));
    QCOMPARE(count(cover, Black), cover.width() * cover.height());

    const QImage rest = eaten(iceCream, Bites);
    // The cover's rectangle in the big picture's coordinates. Each pixel still not black after the
    // ordinary bites has to fall inside it, or it would stay visible after the last bite.
    const QRect covered(biteAt(iceCream, Bites), cover.size());
    for (int y = 0; y < rest.height(); ++y) {
        for (int x = 0; x < rest.width(); ++x) {
            if (rest.pixel(x, y) != Black)
                QVERIFY2(covered.contains(x, y), qPrintable(QString("(%1, %2)").arg(x).arg(y)));
        }
    }
}

void TstBitePictures::thirdBiteLeavesNothingOfTheTopScoop_data()
{
    addIceCreamRows();
}

void TstBitePictures::thirdBiteLeavesNothingOfTheTopScoop()
{
    QFETCH(int, iceCream);
    const IceCreams::Flavours &s = scoops(iceCream);
    const int whole = count(eaten(iceCream, 0), s.top);
    QVERIFY(whole > 2000);
    // Some of the top scoop must survive two bites, so that it is the third that finishes it.
    QVERIFY(count(eaten(iceCream, 2), s.top) > 0);
    QCOMPARE(count(eaten(iceCream, 3), s.top), 0);
    QVERIFY(count(eaten(iceCream, 3), s.left) > 0);
    QVERIFY(count(eaten(iceCream, 3), s.right) > 0);
}

void TstBitePictures::fromTheFourthBiteAllIceCreamsLookAlike_data()
{
    QTest::addColumn<int>("bites");
    QTest::newRow("fourth") << 4;
    QTest::newRow("fifth") << 5;
}

void TstBitePictures::fromTheFourthBiteAllIceCreamsLookAlike()
{
    QFETCH(int, bites);
    const QImage first = eaten(1, bites);
    for (int n = 2; n <= Count; ++n)
        QCOMPARE(eaten(n, bites), first);
    // All the pictures were just found equal to the first, so searching that one for the scoop
    // colours of each ice cream covers them all.
    for (int n = 1; n <= Count; ++n) {
        const IceCreams::Flavours &s = scoops(n);
        for (QRgb colour : { s.top, s.left, s.right })
            QCOMPARE(count(first, colour), 0);
    }
    // An all-black picture would pass the checks above; this colour has to remain in quantity.
    QVERIFY(count(first, 0xfff7de8c) > 1000);
}

void TstBitePictures::iceCreamShowsItsOwnScoopsOnTheWaffleCone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("iceCream");
    QTest::addColumn<int>("least");
    for (int n = 1; n <= Count; ++n) {
        // The big picture has to show more than 1500 pixels of each scoop colour, the small one
        // more than 400. The two cone colours below scale with the same number: over 3000 and 750
        // for the big picture, over 800 and 200 for the small.
        QTest::newRow(Table[n - 1].big) << bigName(n) << n << 1500;
        QTest::newRow(Table[n - 1].small) << QString(Table[n - 1].small) << n << 400;
    }
}

void TstBitePictures::iceCreamShowsItsOwnScoopsOnTheWaffleCone()
{
    QFETCH(QString, name);
    QFETCH(int, iceCream);
    QFETCH(int, least);

    const QImage image = picture(name);
    QCOMPARE(image.pixel(0, 0), Black);
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), Black);
    QVERIFY(count(image, 0xfff7de8c) > 2 * least);
    QVERIFY(count(image, 0xffce8c00) > least / 2);
    // The other ice creams' colours must be wholly absent, so no two ice creams may share a
    // flavour colour: it would have to be both plentiful and missing.
    for (int n = 1; n <= Count; ++n) {
        const IceCreams::Flavours &s = scoops(n);
        for (QRgb colour : { s.top, s.left, s.right }) {
            if (n == iceCream)
                QVERIFY2(count(image, colour) > least, qPrintable(QString::number(colour, 16)));
            else
                QCOMPARE(count(image, colour), 0);
        }
    }
}

QTEST_GUILESS_MAIN(TstBitePictures)
#include "tst_bitepictures.moc"
