// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Operations.h"
#include "tests/UiFixture.h"
#include "ui/Unit1.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSet>

// What the main window's controls draw, read from their pixels.

namespace {

QImage look(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
    }
    return dark;
}

// The colours of the outermost ring of pixels, and of the ring just inside it.
QSet<QRgb> ring(const QImage &image, int inset)
{
    QSet<QRgb> colours;
    const QRect r = image.rect().adjusted(inset, inset, -inset, -inset);
    for (int x = r.left(); x <= r.right(); ++x)
        colours << image.pixel(x, r.top()) << image.pixel(x, r.bottom());
    for (int y = r.top(); y <= r.bottom(); ++y)
        colours << image.pixel(r.left(), y) << image.pixel(r.right(), y);
    return colours;
}

void screens()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("640 x 480") << 640 << 480;
    QTest::newRow("800 x 600") << 800 << 600;
    QTest::newRow("1024 x 768") << 1024 << 768;
    QTest::newRow("1152 x 864") << 1152 << 864;
    QTest::newRow("1280 x 1024") << 1280 << 1024;
    QTest::newRow("1600 x 1200") << 1600 << 1200;
}

} // namespace

class TstLooks : public QObject
{
    Q_OBJECT

private slots:
    void newProblemButtonLooksDisabledWhileDisabled()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        auto *knappnytt = Find<QPushButton>(Form1, "knappnytt");
        QVERIFY(!knappnytt->isEnabled()); // until the first check
        const QImage disabled = look(knappnytt);
        QTest::mouseClick(Find<QPushButton>(Form1, "knappkolla"), Qt::LeftButton);
        QVERIFY(knappnytt->isEnabled());
        const QImage enabled = look(knappnytt);
        // Black letters when enabled; the disabled look writes them in grey.
        QVERIFY2(darkPixels(enabled) > 50, qPrintable(QString::number(darkPixels(enabled))));
        QCOMPARE(darkPixels(disabled), 0);
    }

    void selfSizingLabelShowsItsWholeText_data() { screens(); }
    void selfSizingLabelShowsItsWholeText()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        UiFixture fixture(width, height);
        fixture.create();
        auto *label = Find<QLabel>(Form1, "Label5");
        const QFontMetricsF metrics(label->font());
        // The ink of the text, from the label's top left, where it is drawn.
        const QRectF ink = metrics.tightBoundingRect(label->text()).translated(0, metrics.ascent());
        QVERIFY2(QRectF(label->rect()).contains(ink),
            qPrintable(QStringLiteral("%1 px wide, the text needs %2")
                           .arg(label->width())
                           .arg(ink.right())));
        // The name field beside it stays clear of it.
        QVERIFY(label->geometry().right() < Find<QWidget>(Form1, "mittnamn")->x());
    }

    void columnKeepsItsTopLineOnTheClientsFirstRows_data() { screens(); }
    void columnKeepsItsTopLineOnTheClientsFirstRows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        UiFixture fixture(width, height);
        fixture.create();
        auto *column = Find<TGroupBox>(Form1, "Gruppresultat");
        QVERIFY(column->y() < 0); // the box starts above the client area
        const QImage client = look(Form1->Client());
        const int x = column->geometry().center().x();
        // A flat frame is one line in the window-frame colour; the design puts it on row 0.
        const bool line
            = QColor(client.pixel(x, 0)) == Qt::black || QColor(client.pixel(x, 1)) == Qt::black;
        QVERIFY2(line,
            qPrintable(
                QStringLiteral("rows 0 and 1: %1 %2")
                    .arg(QColor(client.pixel(x, 0)).name(), QColor(client.pixel(x, 1)).name())));
        QCOMPARE(QColor(client.pixel(x, 3)), QColor(0x0000FF));
    }

    void answerFieldHasOneFlatLineFocusedOrNot()
    {
        UiFixture fixture;
        fixture.create();
        Show(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        auto *e3 = Find<TEdit>(Form1, "e3");
        QTest::keyClicks(e3, "12");
        for (const bool focused : { false, true }) {
            if (focused) {
                Form1->activateWindow();
                e3->setFocus();
                QTRY_VERIFY(e3->hasFocus());
            }
            const QImage field = look(e3);
            QCOMPARE(ring(field, 0), QSet<QRgb> { qRgb(0, 0, 0) });
            QCOMPARE(ring(field, 1), QSet<QRgb> { qRgb(255, 255, 255) });
        }
        QVERIFY(darkPixels(look(e3)) > 2 * (e3->width() + e3->height())); // the line and "12"
    }
};

QTEST_MAIN(TstLooks)
#include "tst_looks.moc"
