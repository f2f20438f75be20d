// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QString>
#include <QWidget>

#include <vector>

class TRecords;

// Right and wrong per game, stacked, in file order with the games' numbers and dates along the
// axis, and the share right as a line on a scale of its own. When the games are more than the width
// has room for, neighbouring games share a bar (the caption says how many), so a million games draw
// as fast as a hundred. Drawn with QPainter, on the screen and into a PDF alike.

struct TChartData
{
    const TRecords *records = nullptr;
    const std::vector<int> *games = nullptr; ///< indexes into records; null for every record
    QString title; ///< whose games: a name, or every child

    qsizetype Count() const;
    int RecordAt(qsizetype i) const { return games ? (*games)[std::size_t(i)] : int(i); }
};

namespace ChartColours {
inline const QColor Right(0x00, 0x9E, 0x73); // bluish green and vermilion: told apart also
inline const QColor Wrong(0xD5, 0x5E, 0x00); // by eyes that mix up red and green
inline const QColor Share(0x00, 0x48, 0x9E);
} // namespace ChartColours

/// A text under the chart's axis, centred at x pixels from the plot's left edge.
struct TAxisLabel
{
    double x = 0;
    QString text;
};

/// What the axis says under the bars of `perBar` games each, `slot` pixels apart: the games'
/// numbers (as the table counts them) as often as they fit, and beneath them each day's date
/// once, under the middle of its games, so that ten games of one day show the date once; a
/// label that would touch the one before it is left out. Lines part the days where they do not
/// cross a date.
struct TAxis
{
    std::vector<TAxisLabel> numbers;
    std::vector<TAxisLabel> dates;
    std::vector<double> dayStarts; ///< where a day after the first begins
};
TAxis AxisOf(const TChartData &data, qsizetype perBar, double slot, const QFontMetricsF &fm);

/// Draws the chart of data into rect.
void PaintChart(QPainter &painter, const QRectF &rect, const TChartData &data);
/// What the chart shows, for a screen reader.
QString ChartSummary(const TChartData &data);

class TChart : public QWidget
{
    Q_OBJECT
public:
    explicit TChart(QWidget *parent = nullptr);

    void Show(const TChartData &data);
    const TChartData &Data() const { return m_data; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TChartData m_data;
};
