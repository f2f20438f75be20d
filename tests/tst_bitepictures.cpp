// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Pictures.h"

#include <QImage>
#include <QtTest>

// The bite pictures laid over their big ice cream, as the reward window lays them, eat it
// bite by bite and show the ice cream unchanged wherever nothing is eaten.
class TstBitePictures : public QObject
{
    Q_OBJECT

private slots:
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

constexpr QRgb Black = 0xff000000;

// The bite widgets' places relative to the big ice cream at (288, 64) in the reward window.
const QPoint biteAt[] = { { 59, 1 }, { 0, 9 }, { 38, 10 }, { 0, 117 }, { 1, 204 }, { 9, 252 } };

struct Scoops
{
    QRgb top, left, right;
};
const Scoops scoops[] = {
    { 0xffff9429, 0xffce6300, 0xffa54a00 },
    { 0xff00b510, 0xff426bff, 0xffff5ac6 },
    { 0xffffff31, 0xffff1842, 0xff1839ff },
};

QImage picture(const QString &name)
{
    return QImage(Pictures::path(name)).convertToFormat(QImage::Format_RGB32);
}

QString biteName(int iceCream, int bite)
{
    const char letter = "abcdef"[bite];
    return QString("m%1%2").arg(bite < 3 ? iceCream : 2).arg(letter);
}

/// Big ice cream n with its first `bites` bite pictures laid over it in order.
QImage eaten(int iceCream, int bites)
{
    QImage shown = picture(QString("glassstor%1").arg(iceCream));
    for (int b = 0; b < bites; ++b) {
        const QImage bite = picture(biteName(iceCream, b));
        for (int y = 0; y < bite.height(); ++y) {
            for (int x = 0; x < bite.width(); ++x) {
                const QPoint p = biteAt[b] + QPoint(x, y);
                if (shown.rect().contains(p))
                    shown.setPixel(p, bite.pixel(x, y));
            }
        }
    }
    return shown;
}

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
    for (int n = 1; n <= 3; ++n)
        QTest::addRow("ice cream %d", n) << n;
}

} // namespace

void TstBitePictures::biteMatchesItsIceCreamWhereverNotEaten_data()
{
    QTest::addColumn<QString>("bite");
    QTest::addColumn<int>("iceCream");
    QTest::addColumn<QPoint>("at");
    for (int n = 1; n <= 3; ++n) {
        for (int b = 0; b < 5; ++b) {
            const QString name = biteName(n, b);
            QTest::addRow("%s on %d", qPrintable(name), n) << name << n << biteAt[b];
        }
    }
}

void TstBitePictures::biteMatchesItsIceCreamWhereverNotEaten()
{
    QFETCH(QString, bite);
    QFETCH(int, iceCream);
    QFETCH(QPoint, at);

    const QImage big = picture(QString("glassstor%1").arg(iceCream));
    const QImage part = picture(bite);
    QVERIFY(big.rect().contains(QRect(at, part.size())));
    int kept = 0, gone = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QRgb under = big.pixel(at + QPoint(x, y));
            const QRgb over = part.pixel(x, y);
            if (over == under) {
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
    const int size = 215 * 461;
    int before = size - count(eaten(iceCream, 0), Black);
    for (int bites = 1; bites <= 5; ++bites) {
        const int left = size - count(eaten(iceCream, bites), Black);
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
    const QImage cover = picture("m2f");
    QCOMPARE(count(cover, Black), cover.width() * cover.height());

    const QImage rest = eaten(iceCream, 5);
    const QRect covered(biteAt[5], cover.size());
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
    const Scoops &s = scoops[iceCream - 1];
    const int whole = count(eaten(iceCream, 0), s.top);
    QVERIFY(whole > 2000);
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
    QCOMPARE(eaten(2, bites), first);
    QCOMPARE(eaten(3, bites), first);
    for (const Scoops &s : scoops) {
        for (QRgb colour : { s.top, s.left, s.right })
            QCOMPARE(count(first, colour), 0);
    }
    QVERIFY(count(first, 0xfff7de8c) > 1000);
}

void TstBitePictures::iceCreamShowsItsOwnScoopsOnTheWaffleCone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("iceCream");
    QTest::addColumn<int>("least");
    for (int n = 1; n <= 3; ++n) {
        QTest::addRow("glassstor%d", n) << QString("glassstor%1").arg(n) << n << 1500;
        QTest::addRow("glass%dliten", n) << QString("glass%1liten").arg(n) << n << 400;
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
    for (int n = 1; n <= 3; ++n) {
        const Scoops &s = scoops[n - 1];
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
