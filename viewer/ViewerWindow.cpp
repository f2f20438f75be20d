// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/ViewerWindow.h"

#include "results/Cp1252.h"
#include "results/FileSteps.h"
#include "viewer/Chart.h"
#include "viewer/Csv.h"
#include "viewer/GamesModel.h"
#include "viewer/Source.h"
#include "viewer/Texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds and runs the main window: a list of children beside a chart and a games table, a second
// page for messages, and export to CSV and PDF. Open() drops the old file's state and Reload()
// reads the new one; ShowRecords() then fills the list and ChooseChild() hands the selection to
// chart and table. Changes on disk start a timer that ends in Reload() again. Chart and table are
// given pointers into m_records and m_children, so whoever replaces these must call Show() on both
// before returning to the event loop.
enum ChildColumn
{
    NameColumn,
    GamesColumn,
    LastColumn,
    RightColumn,
    WrongColumn,
    ShareColumn,
    ChildColumns
};

// Stored in a list row where other rows keep their index into m_children; being negative, it can't
// be mistaken for one.
constexpr int AllChildren = -1;

/// A widget under a label whose mnemonic gives it the focus.
QWidget *Labelled(const QString &text, QWidget *widget)
{
    // Has no parent yet: the splitter it is added to takes ownership.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text);
    label->setBuddy(widget);
    layout->addWidget(label);
    layout->addWidget(widget, 1);
    return box;
}

// Rows as tall as the games table's: the style's own height cuts off the dots of Ö and Ä.
class TRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The larger height wins, so a style with roomier rows keeps them.
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 6));
        return size;
    }
};

} // namespace

TViewerWindow::TViewerWindow(std::function<void(const QString &)> warn, QWidget *parent)
    : QMainWindow(parent)
    , m_warn(std::move(warn))
{
    // An empty function selects the message box. Only export failures go through m_warn; read
    // failures appear on the message page or in the status bar.
    if (!m_warn)
        m_warn = [this](const QString &text) {
            QMessageBox::warning(this, QStringLiteral("Vovedad + resultat"), text);
        };
    setObjectName(QStringLiteral("resultatvy"));

    m_childList = new QTreeWidget;
    m_childList->setObjectName(QStringLiteral("barn"));
    m_childList->setAccessibleName(QStringLiteral("Barn"));
    m_childList->setRootIsDecorated(false);
    m_childList->setUniformRowHeights(true);
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_childList->setItemDelegate(new TRowDelegate(m_childList));
    m_childList->setAllColumnsShowFocus(true);
    // With no stretched column, the column widths add up to what the list needs, which
    // ShowRecords() relies on when it sizes the splitter.
    m_childList->header()->setStretchLastSection(false);
    m_childList->setHeaderLabels(
        { QStringLiteral("Namn"), QStringLiteral("Spel"), QStringLiteral("Senast"),
            QStringLiteral("Rätt"), QStringLiteral("Fel"), QStringLiteral("Andel rätt") });

    m_chart = new TChart;
    m_chart->setObjectName(QStringLiteral("diagram"));

    m_games = new TGamesModel(this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("spel"));
    m_table->setAccessibleName(QStringLiteral("Spel"));
    m_table->setModel(m_games);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    // Fixed rows and widths: measuring a million rows' contents would take seconds.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The name column takes the width that the other columns leave.
    m_table->horizontalHeader()->setSectionResizeMode(TGamesModel::Name, QHeaderView::Stretch);
    // Column widths are counted in digits of the window's font: where a digit is 8 pixels wide,
    // the number column gets 9 * 8 = 72.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (const auto &[column, chars] :
        { std::pair { TGamesModel::Number, 9 }, { TGamesModel::Date, 14 },
            { TGamesModel::Name, 18 }, { TGamesModel::Right, 7 }, { TGamesModel::Wrong, 7 } })
        m_table->setColumnWidth(column, digit * chars);

    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(m_chart);
    right->addWidget(Labelled(QStringLiteral("S&pel"), m_table));
    // Spare height is shared 3 to 2 between chart and table.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    right->setChildrenCollapsible(false);
    m_split = new QSplitter(Qt::Horizontal);
    m_split->addWidget(Labelled(QStringLiteral("&Barn"), m_childList));
    m_split->addWidget(right);
    // Only the right side has a stretch factor, so widening the window leaves the child list as it
    // is.
    m_split->setStretchFactor(1, 1);
    m_split->setChildrenCollapsible(false);
    m_split->setContentsMargins(6, 6, 6, 0);

    auto *problemPage = new QWidget;
    auto *problemLayout = new QVBoxLayout(problemPage);
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("meddelande"));
    m_problem->setWordWrap(true);
    m_problem->setAlignment(Qt::AlignCenter);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_openButton = new QPushButton(QStringLiteral("Öppna en resultatfil…"));
    m_openButton->setObjectName(QStringLiteral("oppna"));
    problemLayout->addStretch(1);
    problemLayout->addWidget(m_problem);
    problemLayout->addWidget(m_openButton, 0, Qt::AlignHCenter);
    problemLayout->addStretch(1);
    connect(m_openButton, &QPushButton::clicked, this, &TViewerWindow::AskToOpen);

    m_pages = new QStackedWidget;
    // The order matters: ShowProblem() selects page 0 and ShowRecords() page 1 by number.
    m_pages->addWidget(problemPage);
    m_pages->addWidget(m_split);
    setCentralWidget(m_pages);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(m_status, 1);

    BuildMenus();

    connect(m_childList, &QTreeWidget::currentItemChanged, this, &TViewerWindow::ChooseChild);

    m_watcher = new QFileSystemWatcher(this);
    // Each change on disk restarts this single-shot timer, so a burst of events during one save
    // leads to one Reload(), SettleMs after the last of them.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, &TViewerWindow::Reload);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_settle, qOverload<>(&QTimer::start));
    connect(
        m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));

    // At most 1100 by 760, and no more than nine tenths of the usable screen: a screen 1000 pixels
    // wide gives a window of 900.
    const QRect screen = this->screen()->availableGeometry();
    resize(std::min(1100, screen.width() * 9 / 10), std::min(760, screen.height() * 9 / 10));
}

TViewerWindow::~TViewerWindow() = default;

void TViewerWindow::BuildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Arkiv"));
    QAction *open = file->addAction(QStringLiteral("Ö&ppna…"), this, &TViewerWindow::AskToOpen);
    open->setShortcut(QKeySequence::Open);
    QAction *reload = file->addAction(QStringLiteral("&Läs om"), this, &TViewerWindow::Reload);
    reload->setShortcut(QKeySequence::Refresh);
    file->addSeparator();
    m_csvAction = file->addAction(
        QStringLiteral("Exportera som &CSV…"), this, &TViewerWindow::AskToExportCsv);
    m_pdfAction = file->addAction(
        QStringLiteral("Exportera som P&DF…"), this, &TViewerWindow::AskToExportPdf);
    m_pdfAction->setShortcut(QKeySequence::Print);
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("&Avsluta"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Hjälp"));
    help->addAction(QStringLiteral("&Om Vovedad + resultat"), this, [this] {
        QMessageBox::about(this, QStringLiteral("Om Vovedad + resultat"),
            QStringLiteral("<p><b>Vovedad + resultat</b></p><p>Visar resultaten från spelet "
                           "Vovedad +: varje barns spel som diagram och tabell.</p><p>Filen "
                           "läses bara, den ändras aldrig.</p><p>www.example.org/vovedad</p>"));
    });
    // There is nothing to export until ShowRecords() has run, which enables both.
    m_csvAction->setEnabled(false);
    m_pdfAction->setEnabled(false);
}

void TViewerWindow::Open(const QString &path)
{
    // Made absolute so that a later change of working directory has no effect and the comparison
    // with the default path in Reload() holds.
    m_path = QFileInfo(path).absoluteFilePath();
    // Makes Reload() treat a failure as having nothing to show, and keeps it from skipping the new
    // file as unchanged.
    m_loaded = false;
    // Nothing may point into the records of the file before.
    m_chart->Show({});
    m_games->Show(nullptr, nullptr);
    {
        // Clearing the list may emit currentItemChanged, and ChooseChild() would then hand the old
        // records to chart and table again.
        const QSignalBlocker block(m_childList);
        m_childList->clear();
    }
    // The children go before the records, since their names point into the records' bytes.
    m_children.clear();
    m_records = {};
    setWindowTitle(QStringLiteral("%1 – Vovedad + resultat").arg(QFileInfo(m_path).fileName()));
    Reload();
}

void TViewerWindow::Reload()
{
    if (m_path.isEmpty())
        return;
    // Done before reading, so that a change during the read starts another reload, and a file that
    // can't be read yet is still noticed when it appears.
    Watch();
    QByteArray bytes;
    try {
        bytes = ReadResultsFile(m_path);
    } catch (const TViewError &error) {
        if (m_loaded) {
            // The games already shown stay; the file may be back at its next change.
            m_status->setText(error.Message());
            return;
        }
        // Before the first game nothing has made the game folder's file yet: no fault.
        const bool noGameYet = m_path == QFileInfo(DefaultResultsPath()).absoluteFilePath()
            && !QFileInfo(m_path).exists() && !QFileInfo(m_path).isSymLink();
        // A dangling link counts as an error and not as a missing first game: exists() is false
        // for it, but isSymLink() is true.
        ShowProblem(noGameYet ? QStringLiteral("Inga spel är sparade ännu. Resultaten sparas i %1 "
                                               "när ett barn har spelat Vovedad +.")
                                    .arg(QDir::toNativeSeparators(m_path))
                              : error.Message());
        return;
    }
    // The folder's watch also fires for other files. Equal bytes mean nothing to show, and
    // returning here keeps the table's scroll position.
    if (m_loaded && bytes == m_records.Bytes())
        return;
    // The child chosen stays chosen when the file grows. Its name is taken before the old
    // records go: the children's names point into them.
    const std::optional<QByteArray> chosen = ChosenName();
    m_records = TRecords::Read(std::move(bytes));
    m_loaded = true;
    ShowRecords(chosen);
}

void TViewerWindow::Watch()
{
    // The game puts a new file in place at every save, so the watch on the file ends with it;
    // the folder's watch sees the new one come, and the file is watched again at each read.
    // Before the first game even the game folder may be missing: then the nearest folder that
    // is there is watched, to see the launcher make it.
    const QString target = FollowLinks(m_path);
    // Up to four paths: the file, its link target and the folder of each. Duplicates are dropped,
    // so two remain when target equals m_path.
    QStringList paths;
    for (const QString &path :
        { m_path, target, QFileInfo(m_path).absolutePath(), QFileInfo(target).absolutePath() }) {
        QString there = path;
        // Climbs until a folder exists or the root is reached, whose absolutePath() is itself. If
        // /home/a/.local/share/vovedad is missing, /home/a/.local/share is watched.
        while (!QFileInfo::exists(there) && QFileInfo(there).absolutePath() != there)
            there = QFileInfo(there).absolutePath();
        if (QFileInfo::exists(there) && !paths.contains(there))
            paths += there;
    }
    // Only the difference is applied, so watches still wanted run on without a gap. The watcher
    // forgets a file that was removed or replaced; it is then absent from this list and the last
    // loop adds it again.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &path : watched)
        if (!paths.contains(path))
            m_watcher->removePath(path);
    for (const QString &path : paths)
        if (!watched.contains(path))
            m_watcher->addPath(path);
}

void TViewerWindow::ShowProblem(const QString &text)
{
    m_pages->setCurrentIndex(0);
    m_problem->setText(text);
    m_status->setText(m_path);
    m_csvAction->setEnabled(false);
    m_pdfAction->setEnabled(false);
    // Lets the keyboard open another file at once.
    m_openButton->setFocus();
}

std::optional<QByteArray> TViewerWindow::ChosenName() const
{
    if (const QTreeWidgetItem *item = m_childList->currentItem()) {
        const int k = item->data(NameColumn, Qt::UserRole).toInt();
        // Both the row for all children and an index beyond the list fall through to nullopt. An
        // empty name is still a value, so it remains a choice of its own. The name is returned as
        // a copy, because the caller replaces the records next.
        if (k != AllChildren && k < int(m_children.size()))
            return m_children[std::size_t(k)].key.toByteArray();
    }
    return std::nullopt;
}

void TViewerWindow::ShowRecords(const std::optional<QByteArray> &chosen)
{
    m_children = ChildrenOf(m_records);

    // Holds until the function returns, so filling the list and setting its current row do not run
    // ChooseChild() on half-built state. It is called once, directly, at the end.
    const QSignalBlocker block(m_childList);
    m_childList->clear();
    // The index list the model was using belonged to the children just replaced.
    m_games->Show(nullptr, nullptr);
    // The value k is what ChosenName() and Shown() later read back to find the child behind a row.
    const auto addRow = [&](const QString &name, qsizetype games, const QString &last, qint64 right,
                            qint64 wrong, int k) {
        auto *item = new QTreeWidgetItem(m_childList);
        item->setText(NameColumn, name);
        item->setText(GamesColumn, NumberText(games));
        item->setText(LastColumn, last);
        item->setText(RightColumn, NumberText(right));
        item->setText(WrongColumn, NumberText(wrong));
        item->setText(ShareColumn, ShareText(right, wrong));
        item->setData(NameColumn, Qt::UserRole, k);
        for (const int c : { GamesColumn, RightColumn, WrongColumn, ShareColumn })
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    // Summed in 64 bits, since a single count may reach INT_MAX: two games with 2 000 000 000
    // right answers would already overflow an int.
    qint64 right = 0, wrong = 0;
    for (const TChild &c : m_children) {
        right += c.right;
        wrong += c.wrong;
    }
    const auto dateOf
        = [this](int record) { return FromCp1252(m_records.Date(m_records[record])); };
    // Its date is that of the last record in file order, or empty for a file without records. This
    // row stays current unless the chosen child is found below.
    QTreeWidgetItem *current = addRow(QStringLiteral("Alla barn"), m_records.Count(),
        m_records.Count() ? dateOf(int(m_records.Count() - 1)) : QString(), right, wrong,
        AllChildren);
    QFont bold = current->font(NameColumn);
    bold.setBold(true);
    current->setFont(NameColumn, bold);
    for (std::size_t k = 0; k < m_children.size(); ++k) {
        // Each child must have at least one game, as back() below takes the date of its last one.
        const TChild &c = m_children[k];
        QTreeWidgetItem *item = addRow(NameText(c.name), qsizetype(c.games.size()),
            dateOf(c.games.back()), c.right, c.wrong, int(k));
        // Matched by name and not by row, because a reload may add children or move them.
        if (chosen && c.key == *chosen)
            current = item;
    }
    m_childList->setCurrentItem(current);
    // Starts with the frame and room for the scroll bar, then adds each column as resized to its
    // contents.
    int listWidth
        = 2 * m_childList->frameWidth() + m_childList->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < ChildColumns; ++c) {
        m_childList->resizeColumnToContents(c);
        listWidth += m_childList->columnWidth(c);
    }
    // Wide enough for every column at first; later the user's own width stays.
    if (!m_listSized) {
        m_listSized = true;
        // The right side gets the rest, but at least 1: a window of 1100 and a list of 400 give
        // 400 and 700.
        m_split->setSizes({ listWidth, std::max(1, width() - listWidth) });
    }

    QString status = QStringLiteral("%1 · %2 spel av %3 barn")
                         .arg(QDir::toNativeSeparators(m_path), NumberText(m_records.Count()),
                             NumberText(qint64(m_children.size())));
    if (m_records.SkippedLines() > 0)
        status += QStringLiteral(" · ") + SkippedLinesText(m_records.SkippedLines());
    m_status->setText(status);
    m_csvAction->setEnabled(true);
    m_pdfAction->setEnabled(true);
    // Asked before the page is switched. On a reload with the results already showing, the focus
    // stays where the user put it; coming from the message page, it goes to the list.
    const bool hadFocus = m_pages->currentIndex() == 1;
    m_pages->setCurrentIndex(1);
    if (!hadFocus)
        m_childList->setFocus();
    // Needed even if the same child is still chosen, because chart and table must be given the new
    // index list.
    ChooseChild();
}

TChartData TViewerWindow::Shown() const
{
    TChartData data;
    // The pointers set here are good only until m_records or m_children is next replaced, so the
    // result is for immediate use or for a Show() that is renewed on each load.
    data.records = &m_records;
    data.title = QStringLiteral("Alla barn");
    if (const QTreeWidgetItem *item = m_childList->currentItem()) {
        const int k = item->data(NameColumn, Qt::UserRole).toInt();
        if (k != AllChildren && k < int(m_children.size())) {
            data.games = &m_children[std::size_t(k)].games;
            data.title = NameText(m_children[std::size_t(k)].name);
        }
    }
    return data;
}

void TViewerWindow::ChooseChild()
{
    // Chart and table get the same selection, so they can't show different children.
    const TChartData data = Shown();
    m_chart->Show(data);
    m_games->Show(&m_records, data.games);
    m_table->scrollToBottom();
    // Once laid out again, too: the newest games are the ones to see.
    QTimer::singleShot(0, m_table, [table = m_table] { table->scrollToBottom(); });
}

void TViewerWindow::AskToOpen()
{
    const QString start = m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Öppna resultatfil"),
        start, QStringLiteral("Resultatfiler (*.zub);;Alla filer (*)"));
    // An empty path means that the dialog was cancelled, and the current file stays open.
    if (!path.isEmpty())
        Open(path);
}

bool TViewerWindow::ExportCsv(const QString &out)
{
    try {
        // Writes every record of the file whichever child is chosen, unlike ExportPdf(), which
        // follows the selection.
        SaveCsv(m_records, out, m_path);
    } catch (const TViewError &error) {
        m_warn(error.Message());
        return false;
    }
    return true;
}

void TViewerWindow::AskToExportCsv()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString out = QFileDialog::getSaveFileName(this, QStringLiteral("Exportera som CSV"),
        folder + QStringLiteral("/resultat.csv"), QStringLiteral("CSV-filer (*.csv)"));
    // Cancelling gives an empty name and nothing is written.
    if (!out.isEmpty())
        ExportCsv(out);
}

void TViewerWindow::AskToExportPdf()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString out = QFileDialog::getSaveFileName(this, QStringLiteral("Exportera som PDF"),
        folder + QStringLiteral("/resultat.pdf"), QStringLiteral("PDF-filer (*.pdf)"));
    if (!out.isEmpty())
        ExportPdf(out);
}

// Draws a heading, the file's path, the chart and then a table of the chosen child's games, moving
// y down the page as it goes. Returns false after a warning if the file can't be started or
// finished.
bool TViewerWindow::ExportPdf(const QString &out)
{
    if (QFileInfo(out).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath()) {
        m_warn(QStringLiteral("%1 är resultatfilen själv och skrivs aldrig över.").arg(out));
        return false;
    }
    const TChartData data = Shown();
    QPdfWriter pdf(out);
    pdf.setTitle(QStringLiteral("Vovedad + resultat: %1").arg(data.title));
    pdf.setCreator(QStringLiteral("Vovedad + resultat"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // One drawing unit is 1/96 inch from here on. A4 is 210 mm wide, so 180 mm between the margins
    // make about 680 units.
    pdf.setResolution(96);
    QPainter painter;
    if (!painter.begin(&pdf)) {
        m_warn(QStringLiteral("Filen %1 kan inte skrivas.").arg(out));
        return false;
    }
    // Set only after the last early return, so the restore below matches it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(9);
    painter.setFont(font);
    const QRectF page = painter.viewport();
    const QFontMetricsF fm(font);
    // The height of one table row, and the measure for the spacing above the table.
    const double line = fm.height() * 1.35;

    QFont heading = font;
    heading.setPointSizeF(14);
    heading.setBold(true);
    painter.setFont(heading);
    double y = 0;
    painter.drawText(QRectF(0, y, page.width(), line * 1.6), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Vovedad + resultat"));
    y += line * 1.6;
    painter.setFont(font);
    painter.drawText(QRectF(0, y, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        QDir::toNativeSeparators(m_path));
    y += line * 1.5;
    // The chart takes 38 % of the first page: about 383 of some 1009 units.
    const double chartHeight = page.height() * 0.38;
    PaintChart(painter, QRectF(0, y, page.width(), chartHeight), data);
    y += chartHeight + line;

    // Shares of the page width in the order of TGamesModel::Column. They add up to 1, so a new
    // column needs its own share and the others must shrink. The name's 0.32 is about 218 of 680
    // units.
    const double widths[] = { 0.10, 0.22, 0.32, 0.12, 0.12, 0.12 };
    const auto row = [&](const QStringList &cells, bool header) {
        // Checked before anything is drawn, so a row is never split between two pages. The new
        // page starts at the top.
        if (y + line > page.height()) {
            pdf.newPage();
            y = 0;
        }
        double x = 0;
        // The font is set anew for each row, so the header's bold does not carry over to the
        // games.
        QFont f = font;
        f.setBold(header);
        painter.setFont(f);
        for (int c = 0; c < TGamesModel::Columns; ++c) {
            const double w = widths[c] * page.width();
            const bool text = c == TGamesModel::Date || c == TGamesModel::Name;
            // Three units are left free on either side, which keeps right-aligned numbers apart
            // from the text in the next column.
            painter.drawText(QRectF(x + 3, y, w - 6, line),
                (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, cells[c]);
            x += w;
        }
        y += line;
        if (header) {
            painter.drawLine(QPointF(0, y), QPointF(page.width(), y));
            y += 2;
        }
    };
    QStringList header;
    // Headings and cells come from the table's model, so numbering, names and shares read as on
    // screen. The model holds the same choice as data because ChooseChild() sets both from
    // Shown().
    for (int c = 0; c < TGamesModel::Columns; ++c)
        header += m_games->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    row(header, true);
    for (int r = 0; r < m_games->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < TGamesModel::Columns; ++c)
            cells += m_games->data(m_games->index(r, c), Qt::DisplayRole).toString();
        row(cells, false);
    }
    // Ending the painter completes the document, so its result is part of whether the export
    // succeeded.
    const bool ok = painter.end();
    // Restored before the warning, so that a message box is not shown under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_warn(QStringLiteral("Filen %1 kan inte skrivas.").arg(out));
    return ok;
}
