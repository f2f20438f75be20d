// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "viewer/Chart.h"
#include "viewer/Children.h"
#include "viewer/Records.h"

#include <QMainWindow>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTimer;
class QTreeWidget;
class TGamesModel;

// The results view: the children of a results file with their totals, and for the child chosen
// (or all) a chart and a table of the games. It follows the file, which the game replaces by a
// rename at every save, and reloads it a moment after it changed. It never writes the file.
class TViewerWindow : public QMainWindow
{
    Q_OBJECT
public:
    /// warn shows a failed export to the user; tests read it instead.
    explicit TViewerWindow(
        std::function<void(const QString &)> warn = {}, QWidget *parent = nullptr);
    ~TViewerWindow() override;

    /// Shows the results of path, and follows it from now on.
    void Open(const QString &path);
    /// Reads the file again now; what a change of the file starts a moment later.
    void Reload();
    /// The whole file's records as CSV, or the chart and table of the games shown as PDF.
    bool ExportCsv(const QString &out);
    bool ExportPdf(const QString &out);

    const TRecords &Records() const { return m_records; }
    /// The games of the child chosen in the list, or of all.
    TChartData Shown() const;

    /// How long a change of the file waits before the file is read, so that a save's steps
    /// (lock, temporary file, rename) come in as one.
    static constexpr int SettleMs = 300;

private:
    void BuildMenus();
    /// The name of the child chosen in the list; none when all are.
    std::optional<QByteArray> ChosenName() const;
    void ShowRecords(const std::optional<QByteArray> &chosen);
    void ChooseChild();
    void Watch();
    void ShowProblem(const QString &text);
    void AskToOpen();
    void AskToExportCsv();
    void AskToExportPdf();

    std::function<void(const QString &)> m_warn;
    QString m_path;
    TRecords m_records;
    std::vector<TChild> m_children;
    bool m_loaded = false;
    bool m_listSized = false;

    QStackedWidget *m_pages = nullptr;
    QSplitter *m_split = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_openButton = nullptr;
    QTreeWidget *m_childList = nullptr;
    TChart *m_chart = nullptr;
    QTableView *m_table = nullptr;
    TGamesModel *m_games = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_csvAction = nullptr;
    QAction *m_pdfAction = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_settle = nullptr;
};
