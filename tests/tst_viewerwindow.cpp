// SPDX-License-Identifier: GPL-3.0-or-later
// The results view as a parent meets it: the children listed, a chart drawn, a game saved
// beside it shown within seconds, exports, and the results file left byte for byte.
#include "results/DateFormat.h"
#include "results/ResultsFile.h"
#include "results/Strings.h"
#include "tests/GameResultsFile.h"
#include "tests/SignalHandlers.h"
#include "viewer/Chart.h"
#include "viewer/Csv.h"
#include "viewer/Records.h"
#include "viewer/Source.h"
#include "viewer/ToolkitTexts.h"
#include "viewer/ViewerWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QTableView>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

namespace {

QByteArray Record(const QString &date, const QString &name, int right, int wrong)
{
    DateLocale locale = DateLocale::English();
    locale.shortPicture = QStringLiteral("'%1'").arg(date);
    return TStrings::JoinLines(
        SummaryRecord(QDate(2026, 12, 22), name, CountsLine(right, wrong), locale));
}

const QByteArray Fixture = Record("2026-12-20", "LISA", 18, 2) + Record("2026-12-20", "ÅSA", 5, 5)
    + "--- klass 2B ---\r\n" + Record("2026-12-21", "OLLE", 10, 0)
    + Record("2026-12-22", "LISA", 12, 6);

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList RowTexts(const QTreeWidget *list, int row)
{
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts += list->topLevelItem(row)->text(c);
    return texts;
}

/// What the view's file dialog, as Qt draws it, and a message box say: labels, buttons, tool
/// tips, menu commands, the column heads and the first place at the side.
QStringList DialogTexts(const QString &folder)
{
    QFileDialog dialog(nullptr, QStringLiteral("Öppna resultatfil"), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vovedad + resultat"), QString(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    QStringList texts;
    for (const QWidget *widget : dialog.findChildren<QWidget *>() + box.findChildren<QWidget *>())
        texts += widget->toolTip();
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts += label->text();
    for (const QAbstractButton *button :
        dialog.findChildren<QAbstractButton *>() + box.findChildren<QAbstractButton *>())
        texts += button->text();
    for (const QAction *action : dialog.findChildren<QAction *>())
        texts += action->text();
    // The sidebar's first place is the computer, the next ones folders by their own names.
    for (const auto *view : dialog.findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        if (view->objectName() == QLatin1String("sidebar")) {
            texts += model->index(0, 0).data().toString();
            continue;
        }
        for (int c = 0; c < model->columnCount(); ++c)
            texts += model->headerData(c, Qt::Horizontal).toString();
    }
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

/// Pixels of the chart's grab in a colour.
int PixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

} // namespace

class TstViewerWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theChildrenAreListedWithTheirTotals();
    void theChartDrawsBarsAndTheShareLine();
    void choosingAChildShowsItsGames();
    void everyPartIsReachedAndNamedForTheKeyboardAndScreenReaders();
    void aGameSavedBesideTheViewIsShownWithinSeconds();
    void aMissingFileIsAMessageUntilTheFileComes();
    void aMissingFolderIsFollowedUntilTheLauncherMakesIt();
    void beforeTheFirstGameTheGameFolderIsNamed();
    void exportsWriteTheirFilesAndNeverTheResults();
    void aFailedExportIsTold();
    void theFileDialogSpeaksSwedishOnAnEnglishSystem();
    void theAxisNamesEachDayOnce_data();
    void theAxisNamesEachDayOnce();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<TViewerWindow> m_window;
    QStringList m_warnings;
};

void TstViewerWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QFileInfo(ResultsFileName).fileName());
    Write(m_path, Fixture);
    m_warnings.clear();
    m_window = std::make_unique<TViewerWindow>([this](const QString &text) { m_warnings += text; });
    m_window->Open(m_path);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstViewerWindow::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void TstViewerWindow::theChildrenAreListedWithTheirTotals()
{
    const auto *list = m_window->findChild<QTreeWidget *>("barn");
    QVERIFY(list);
    QCOMPARE(list->topLevelItemCount(), 4);
    // All first, then by name as Swedish orders it: Å after O.
    QCOMPARE(RowTexts(list, 0),
        (QStringList { "Alla barn", "4", "2026-12-22", "45", "13", "78\u00A0%" }));
    QCOMPARE(
        RowTexts(list, 1), (QStringList { "LISA", "2", "2026-12-22", "30", "8", "79\u00A0%" }));
    QCOMPARE(
        RowTexts(list, 2), (QStringList { "OLLE", "1", "2026-12-21", "10", "0", "100\u00A0%" }));
    QCOMPARE(RowTexts(list, 3), (QStringList { "ÅSA", "1", "2026-12-20", "5", "5", "50\u00A0%" }));
    const auto *status = m_window->findChild<QLabel *>("status");
    QVERIFY(status->text().contains("1 rad kunde inte läsas"));
    QCOMPARE(m_window->focusWidget(), list);
    QCOMPARE(Bytes(m_path), Fixture);
}

void TstViewerWindow::theChartDrawsBarsAndTheShareLine()
{
    auto *chart = m_window->findChild<TChart *>("diagram");
    QVERIFY(chart);
    const QImage all = chart->grab().toImage();
    // Four bars at least some pixels wide and high, and the line across them.
    QVERIFY2(PixelsOf(all, ChartColours::Right) > 400, "no right-answer bars");
    QVERIFY2(PixelsOf(all, ChartColours::Wrong) > 100, "no wrong-answer bars");
    QVERIFY2(PixelsOf(all, ChartColours::Share) > 100, "no share line");
    QVERIFY(chart->accessibleDescription().contains("4 spel"));

    // OLLE answered nothing wrong: his chart has no wrong bar but the legend's swatch.
    auto *list = m_window->findChild<QTreeWidget *>("barn");
    list->setCurrentItem(list->topLevelItem(2));
    const QImage olle = chart->grab().toImage();
    QVERIFY(PixelsOf(olle, ChartColours::Right) > 400);
    QVERIFY(PixelsOf(olle, ChartColours::Wrong) < PixelsOf(all, ChartColours::Wrong) / 2);
}

void TstViewerWindow::choosingAChildShowsItsGames()
{
    auto *list = m_window->findChild<QTreeWidget *>("barn");
    auto *table = m_window->findChild<QTableView *>("spel");
    QCOMPARE(table->model()->rowCount(), 4);
    // From the keyboard, as a screen-reader user moves: Down to LISA.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("LISA"));
    QCOMPARE(table->model()->rowCount(), 2);
    const auto cell = [&](int r, int c) { return table->model()->index(r, c).data().toString(); };
    QCOMPARE((QStringList { cell(1, 0), cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4) }),
        (QStringList { "2", "2026-12-22", "LISA", "12", "6" }));
    QCOMPARE(m_window->findChild<TChart *>("diagram")->Data().Count(), 2);
}

void TstViewerWindow::everyPartIsReachedAndNamedForTheKeyboardAndScreenReaders()
{
    auto *list = m_window->findChild<QTreeWidget *>("barn");
    auto *table = m_window->findChild<QTableView *>("spel");
    auto *chart = m_window->findChild<TChart *>("diagram");
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The labels' underlined letters: Alt+P the games, Alt+B the children.
    QTest::keyClick(m_window.get(), Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(m_window.get(), Qt::Key_B, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    const auto name = [](QWidget *w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    QCOMPARE(name(list), QStringLiteral("Barn"));
    QCOMPARE(name(table), QStringLiteral("Spel"));
    QCOMPARE(name(chart), QStringLiteral("Diagram"));
    QCOMPARE(QAccessible::queryAccessibleInterface(chart)->text(QAccessible::Description),
        QStringLiteral("Diagram för Alla barn: 4 spel, 45 rätt och 13 fel, andel rätt 78\u00A0%"));
}

void TstViewerWindow::aGameSavedBesideTheViewIsShownWithinSeconds()
{
    // The view on the file the game writes, which the build may have put in a place of its own.
    const TGameResultsFile results(m_dir->path());
    if (results.path() != m_path) {
        m_path = results.path();
        Write(m_path, Fixture);
        m_window->Open(m_path);
    }
    auto *list = m_window->findChild<QTreeWidget *>("barn");
    list->setCurrentItem(list->topLevelItem(1)); // LISA
    // The game itself, in the same folder, ended as a logout ends it: it writes its record.
    QDir sounds(QStringLiteral(VOVEDAD_SOURCE_DIR "/assets/sounds"));
    for (const QString &wav : sounds.entryList({ "*.wav" }))
        QVERIFY(QFile::copy(sounds.filePath(wav), m_dir->filePath(wav)));
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    game.setProcessEnvironment(env);
    game.setWorkingDirectory(m_dir->path());
    game.start(QStringLiteral(VOVEDAD_BINARY));
    QVERIFY(game.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Catches(game.processId(), SIGTERM), 20000);
    ::kill(pid_t(game.processId()), SIGTERM);
    QVERIFY(game.waitForFinished(20000));
    QCOMPARE(game.exitCode(), 0);
    QVERIFY(Bytes(m_path).startsWith(Fixture));
    QVERIFY(Bytes(m_path).size() > Fixture.size());

    QTRY_COMPARE_WITH_TIMEOUT(m_window->Records().Count(), 5, 3000);
    // The new child is listed, and the child chosen stays chosen.
    QCOMPARE(list->topLevelItemCount(), 5);
    QCOMPARE(RowTexts(list, 0).mid(0, 2), (QStringList { "Alla barn", "5" }));
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("LISA"));

    // And again: the watch holds on the file the game put in place.
    Write(m_path + ".new", Bytes(m_path) + Record("2026-12-23", "LISA", 1, 1));
    QVERIFY(QFile::rename(m_path + ".new", m_path)
        || (QFile::remove(m_path) && QFile::rename(m_path + ".new", m_path)));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->Records().Count(), 6, 3000);
    QCOMPARE(list->currentItem()->text(1), QStringLiteral("3"));
}

void TstViewerWindow::aMissingFileIsAMessageUntilTheFileComes()
{
    const QString path = m_dir->filePath("annan/Res.zub");
    QVERIFY(QDir(m_dir->path()).mkdir("annan"));
    m_window->Open(path);
    auto *pages = m_window->findChild<QStackedWidget *>();
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(m_window->findChild<QLabel *>("meddelande")->text().contains("finns inte"));
    QVERIFY(QFile::copy(m_path, path));
    QTRY_COMPARE_WITH_TIMEOUT(pages->currentIndex(), 1, 3000);
    QCOMPARE(m_window->Records().Count(), 4);
}

void TstViewerWindow::aMissingFolderIsFollowedUntilTheLauncherMakesIt()
{
    const QString path = m_dir->filePath("data/vovedad/Res.zub");
    m_window->Open(path);
    auto *pages = m_window->findChild<QStackedWidget *>();
    QCOMPARE(pages->currentIndex(), 0);
    // As the launcher lays out the game folder at the first start, then the game saves.
    QVERIFY(QDir(m_dir->path()).mkpath("data/vovedad"));
    QTest::qWait(TViewerWindow::SettleMs * 2);
    Write(path, Fixture);
    QTRY_COMPARE_WITH_TIMEOUT(pages->currentIndex(), 1, 3000);
    QCOMPARE(m_window->Records().Count(), 4);
}

void TstViewerWindow::beforeTheFirstGameTheGameFolderIsNamed()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("data")));
    m_window->Open(DefaultResultsPath());
    qunsetenv("XDG_DATA_HOME");
    const QString text = m_window->findChild<QLabel *>("meddelande")->text();
    QVERIFY2(text.contains("Inga spel är sparade ännu")
            && text.contains(
                QDir::toNativeSeparators(ResultsFileIn(m_dir->filePath("data/vovedad")))),
        qPrintable(text));
}

void TstViewerWindow::exportsWriteTheirFilesAndNeverTheResults()
{
    const QString csv = m_dir->filePath("resultat.csv");
    const QString pdf = m_dir->filePath("resultat.pdf");
    QVERIFY(m_window->ExportCsv(csv));
    QCOMPARE(Bytes(csv), CsvOf(TRecords::Read(Fixture)));
    QVERIFY(m_window->ExportPdf(pdf));
    QVERIFY(Bytes(pdf).startsWith("%PDF-"));
    QVERIFY(QFileInfo(pdf).size() > 2000);
    QVERIFY(!m_window->ExportCsv(m_path));
    QVERIFY(!m_window->ExportPdf(m_path));
    m_window->Reload();
    QCOMPARE(Bytes(m_path), Fixture);
    QCOMPARE(m_warnings.size(), 2);
}

void TstViewerWindow::aFailedExportIsTold()
{
    const QString out = m_dir->filePath("saknas/resultat.csv");
    QVERIFY(!m_window->ExportCsv(out));
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.first().contains(out), qPrintable(m_warnings.first()));
}

void TstViewerWindow::theFileDialogSpeaksSwedishOnAnEnglishSystem()
{
    const QStringList english = DialogTexts(m_dir->path());
    QVERIFY2(
        english.contains("Look in:") && english.contains("Cancel"), qPrintable(english.join('|')));
    // The translators are the application's; this test's go with it.
    struct TRemoved
    {
        ~TRemoved()
        {
            for (QTranslator *translator :
                QCoreApplication::instance()->findChildren<QTranslator *>()) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
        }
    } removed;
    QVERIFY(LoadViewerToolkitTexts(*QCoreApplication::instance()));
    const QStringList swedish = DialogTexts(m_dir->path());
    QVERIFY2(swedish.contains("Leta i:") && swedish.contains("Avbryt") && swedish.contains("Dator"),
        qPrintable(swedish.join('|')));
    // Every text that was English is Swedish now, but the one that is the same in both.
    for (const QString &text : swedish)
        QVERIFY2(!english.contains(text) || text == QLatin1String("OK"), qPrintable(text));
}

void TstViewerWindow::theAxisNamesEachDayOnce_data()
{
    QTest::addColumn<QStringList>("days"); // each game's date line
    QTest::addColumn<QStringList>("dates"); // the dates under the axis; none: not all fit
    QTest::addColumn<int>("parts"); // lines between the days
    QTest::newRow("ten games of one day")
        << QStringList(10, "2026-12-22") << QStringList { "2026-12-22" } << 0;
    QTest::newRow("three days, three locales")
        << QStringList(3, "2026-12-22") + QStringList(3, "12/23/26") + QStringList(4, "24.12.2026")
        << QStringList { "2026-12-22", "12/23/26", "24.12.2026" } << 2;
    QStringList month;
    for (int day = 1; day <= 30; ++day)
        month += QStringLiteral("2026-11-%1").arg(day, 2, 10, QLatin1Char('0'));
    QTest::newRow("a game a day, closer than the dates fit") << month << QStringList() << -1;
}

void TstViewerWindow::theAxisNamesEachDayOnce()
{
    QFETCH(QStringList, days);
    QFETCH(QStringList, dates);
    QFETCH(int, parts);
    QByteArray bytes;
    for (const QString &day : days)
        bytes += day.toLatin1()
            + "\r\nResultat f\xF6r: LISA\r\nAntal R\xE4tt: 18   Antal Fel: 0\r\n \r\n";
    const TRecords records = TRecords::Read(bytes);
    QCOMPARE(records.Count(), days.size());
    TChartData data;
    data.records = &records;
    const double slot = 40;
    const TAxis axis = AxisOf(data, 1, slot, QFontMetricsF(QFont()));

    QStringList shown;
    for (const TAxisLabel &label : axis.dates) {
        shown += label.text;
        // Under its own games, where they leave it room: between the first and the last.
        if (dates.isEmpty())
            continue;
        const double first = slot * (days.indexOf(label.text) + 0.5);
        const double last = slot * (days.lastIndexOf(label.text) + 0.5);
        QVERIFY2(label.x >= first && label.x <= last, qPrintable(label.text));
    }
    if (dates.isEmpty()) {
        // Some days unnamed, the newest one named.
        QVERIFY2(shown.size() > 1 && shown.size() < days.size(), qPrintable(shown.join(' ')));
        QCOMPARE(shown.last(), days.last());
    } else {
        QCOMPARE(shown, dates);
        QCOMPARE(int(axis.dayStarts.size()), parts);
    }
    // The games as the table counts them, every one where there is room.
    QCOMPARE(int(axis.numbers.size()), days.size());
    QCOMPARE(axis.numbers.front().text, QStringLiteral("1"));
    QCOMPARE(axis.numbers.back().text, QString::number(days.size()));
}

QTEST_MAIN(TstViewerWindow)
#include "tst_viewerwindow.moc"
