// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

#include <vector>

class TRecords;

// The games of one child, or of all, as rows of a table: number, date as written, name, right,
// wrong and share right. Texts are made only for the rows drawn, so a million games cost no
// more than their indexes.
class TGamesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Number,
        Date,
        Name,
        Right,
        Wrong,
        Share,
        Columns
    };

    explicit TGamesModel(QObject *parent = nullptr);

    /// Shows the games of records at indexes, or every game when all is set.
    void Show(const TRecords *records, const std::vector<int> *indexes);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// The record shown in a row.
    int RecordAt(int row) const;

private:
    const TRecords *m_records = nullptr;
    const std::vector<int> *m_indexes = nullptr; ///< null: every record
};
