// SPDX-License-Identifier: GPL-3.0-or-later
// Run by CTest, which expects the first function to fail naming the widget and the second to
// pass: a test that looks up a widget its window lacks fails alone, and the rest still run.
#include "tests/UiFixture.h"
#include "ui/Unit1.h"

#include <QPushButton>

class TstMissingWidget : public QObject
{
    Q_OBJECT

private slots:
    void lookingUpAMissingWidgetFailsThisFunction()
    {
        UiFixture fixture;
        fixture.create();
        QTest::mouseClick(Find<QPushButton>(Form1, "knappsaknas"), Qt::LeftButton);
        QVERIFY(Find<TEdit>(Form1, "e1")->isEnabled());
    }
    void theNextFunctionStillRuns()
    {
        UiFixture fixture;
        fixture.create();
        QVERIFY(Find<QPushButton>(Form1, "knappkolla"));
    }
};

QTEST_MAIN(TstMissingWidget)
#include "tst_missingwidget.moc"
