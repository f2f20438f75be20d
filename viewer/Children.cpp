// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Children.h"

#include "results/Cp1252.h"
#include "viewer/Records.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

// Each key is only a view, so the bytes behind it must outlive the result.
std::vector<TChild> ChildrenOf(const TRecords &records)
{
    std::vector<TChild> children;
    // Maps a name's bytes to its place in children; a position stays valid when push_back() moves
    // the elements, where a pointer would not.
    QHash<QByteArrayView, int> index;
    for (qsizetype i = 0; i < records.Count(); ++i) {
        const TRecord &r = records[i];
        const QByteArrayView key = records.Name(r);
        auto found = index.find(key);
        if (found == index.end()) {
            found = index.insert(key, int(children.size()));
            children.push_back({ key, FromCp1252(key), {}, 0, 0 });
        }
        TChild &child = children[std::size_t(*found)];
        child.games.push_back(int(i));
        child.right += r.right;
        child.wrong += r.wrong;
    }
    QCollator collator { QLocale(QLocale::Swedish, QLocale::Sweden) };
    // The sort moves the children, so index no longer matches afterwards. Names that compare equal
    // keep the order of their first games.
    std::stable_sort(children.begin(), children.end(),
        [&](const TChild &a, const TChild &b) { return collator.compare(a.name, b.name) < 0; });
    return children;
}
