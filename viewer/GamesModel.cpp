// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/GamesModel.h"

#include "results/Cp1252.h"
#include "viewer/Records.h"
#include "viewer/Texts.h"

// Serves the chosen games to a table view straight from a TRecords it does not own, making a
// cell's text when data() is asked for it. Show() sets the records and an optional list of
// indexes; rowCount() and RecordAt() both read that choice, so they agree on which record a row
// stands for. The caller must keep both objects alive until the next Show().
TGamesModel::TGamesModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void TGamesModel::Show(const TRecords *records, const std::vector<int> *indexes)
{
    // The pointers change inside a model reset, so an attached view drops its old rows and asks
    // for the new count.
    beginResetModel();
    m_records = records;
    m_indexes = indexes;
    endResetModel();
}

int TGamesModel::rowCount(const QModelIndex &parent) const
{
    // In a flat table a cell has no rows beneath it, and without records there is nothing to
    // count.
    if (parent.isValid() || !m_records)
        return 0;
    return m_indexes ? int(m_indexes->size()) : int(m_records->Count());
}

int TGamesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

int TGamesModel::RecordAt(int row) const
{
    return m_indexes ? (*m_indexes)[std::size_t(row)] : row;
}

QVariant TGamesModel::data(const QModelIndex &index, int role) const
{
    if (!m_records || !index.isValid())
        return {};
    const TRecord &r = (*m_records)[RecordAt(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Date || index.column() == Name
            ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Number:
        // The place within the current choice, from 1: with indexes {4, 9}, record 9 is shown as
        // 2.
        return NumberText(index.row() + 1);
    case Date:
        return FromCp1252(m_records->Date(r));
    case Name:
        return NameText(FromCp1252(m_records->Name(r)));
    case Right:
        return r.right;
    case Wrong:
        return r.wrong;
    case Share:
        return ShareText(r.right, r.wrong);
    default:
        return {};
    }
}

QVariant TGamesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Number:
        return QStringLiteral("Nr");
    case Date:
        return QStringLiteral("Datum");
    case Name:
        return QStringLiteral("Namn");
    case Right:
        return QStringLiteral("Rätt");
    case Wrong:
        return QStringLiteral("Fel");
    case Share:
        return QStringLiteral("Andel rätt");
    default:
        return {};
    }
}
