// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Pictures.h"

#include <QImage>
#include <QSet>
#include <QtTest>

// Every picture of the layout is in the program, at its widget's size and colour depth.
class TstEmbeddedPictures : public QObject
{
    Q_OBJECT

private slots:
    void everyLayoutPictureIsEmbeddedAtItsSizeAndDepth_data();
    void everyLayoutPictureIsEmbeddedAtItsSizeAndDepth();
    void nothingElseIsEmbedded();
    void iconPathNamesTheEmbeddedIcon();
};

namespace {

struct Expected
{
    const char *name;
    int width;
    int height;
    // An upper limit, not an exact count: a row with 16 passes with any number of colours from 2
    // to 16, and "m2f" also with one.
    int colours;
};

// Both the data rows and the list of permitted names come from this table, so a picture added to
// or removed from the program needs its row changed here too. The order of rows is free, but a
// name entered twice would make the expected list one too long.
const Expected layout[] = {
    { "icon", 32, 32, 16 },
    { "bildbakgrund", 690, 250, 16 },
    { "bildlogo", 233, 105, 256 },
    { "lampaslackt", 57, 57, 256 },
    { "lampatand", 57, 57, 256 },
    { "knappkolla", 36, 18, 16 },
    { "glassstor1", 215, 461, 256 },
    { "glassstor2", 215, 461, 256 },
    { "glassstor3", 215, 461, 256 },
    { "glass1liten", 115, 247, 256 },
    { "glass2liten", 115, 247, 256 },
    { "glass3liten", 115, 247, 256 },
    { "m1a", 110, 62, 256 },
    { "m2a", 110, 62, 256 },
    { "m3a", 110, 62, 256 },
    { "m1b", 115, 152, 256 },
    { "m2b", 115, 152, 256 },
    { "m3b", 115, 152, 256 },
    { "m1c", 177, 186, 256 },
    { "m2c", 177, 186, 256 },
    { "m3c", 177, 186, 256 },
    { "m2d", 213, 156, 256 },
    { "m2e", 197, 168, 256 },
    { "m2f", 200, 400, 16 },
};

// Counts the colours the pixels really use, not the palette's entries: pixel() resolves an index
// to its colour, so unused entries are left out and two entries of equal colour count once. A null
// image gives 0.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

} // namespace

void TstEmbeddedPictures::everyLayoutPictureIsEmbeddedAtItsSizeAndDepth_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colours");
    for (const Expected &e : layout)
        QTest::newRow(e.name) << QString(e.name) << QSize(e.width, e.height) << e.colours;
}

void TstEmbeddedPictures::everyLayoutPictureIsEmbeddedAtItsSizeAndDepth()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, colours);

    const QImage picture(Pictures::path(name));
    // A picture that can't be loaded is a null image; stopping here reports its path instead of a
    // bare size mismatch.
    QVERIFY2(!picture.isNull(), qPrintable(Pictures::path(name)));
    QCOMPARE(picture.size(), size);
    QVERIFY(!picture.hasAlphaChannel());
    const int used = distinctColours(picture);
    QVERIFY2(used <= colours, qPrintable(QString("%1 colours").arg(used)));
    // A picture is its widget's whole look: a one-colour one is only the plain black cover.
    if (name != "m2f")
        QVERIFY(used > 1);
}

void TstEmbeddedPictures::nothingElseIsEmbedded()
{
    QStringList expected;
    for (const Expected &e : layout)
        expected << e.name;
    // QCOMPARE compares lists element by element, so Pictures::names() must come in this same
    // order: "bildbakgrund" first, although "icon" heads the table.
    expected.sort();
    QCOMPARE(Pictures::names(), expected);
}

void TstEmbeddedPictures::iconPathNamesTheEmbeddedIcon()
{
    QCOMPARE(Pictures::iconPath(), QString(":/pictures/icon.png"));
    // A null image has size 0 x 0, so this also fails when the path leads to nothing loadable.
    QCOMPARE(QImage(Pictures::iconPath()).size(), QSize(32, 32));
}

// QImage needs no GUI application, so the test runs without a display; QPixmap would need one.
QTEST_GUILESS_MAIN(TstEmbeddedPictures)
#include "tst_embeddedpictures.moc"
