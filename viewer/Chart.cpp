// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Chart.h"

#include "results/Cp1252.h"
#include "viewer/Records.h"
#include "viewer/Texts.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

/// Room a bar needs at least, in pixels, before neighbouring games share one.
constexpr double MinSlot = 5.0;

struct TBar
{
    qint64 right = 0;
    qint64 wrong = 0;
    qsizetype first = 0; ///< the first game of the bar
};

// Cuts the games into runs of perBar, which must be at least 1 as it divides; the last run may be
// shorter. With 7 games and perBar 3 the bars cover games 0 to 2, 3 to 5 and 6 alone, and (7 + 3 -
// 1) / 3 = 3 reserves room for them.
std::vector<TBar> Bars(const TChartData &data, qsizetype perBar)
{
    std::vector<TBar> bars;
    const qsizetype n = data.Count();
    bars.reserve(std::size_t((n + perBar - 1) / perBar));
    for (qsizetype i = 0; i < n; ++i) {
        if (i % perBar == 0)
            bars.push_back({ 0, 0, i });
        const TRecord &r = (*data.records)[data.RecordAt(i)];
        bars.back().right += r.right;
        bars.back().wrong += r.wrong;
    }
    return bars;
}

/// A step of 1, 2 or 5 times a power of ten that cuts 0..top into at most `most` parts.
qint64 NiceStep(qint64 top, int most)
{
    qint64 step = 1;
    for (;;) {
        // The factors rise, so the first step that fits is also the smallest. The division rounds
        // up: for top 137 and most 6, step 20 gives 7 parts, one too many, and step 50 gives 3, so
        // 50 is returned.
        for (const qint64 f : { 1, 2, 5 }) {
            if ((top + step * f - 1) / (step * f) <= most)
                return step * f;
        }
        step *= 10;
    }
}

/// Which labels, in order, to keep so that each leaves `gap` pixels to the one kept before; the
/// last is always kept, as it names the newest game and day.
std::vector<std::size_t> Spaced(
    const std::vector<TAxisLabel> &labels, const QFontMetricsF &fm, double gap)
{
    std::vector<std::size_t> kept;
    const auto left
        = [&](std::size_t i) { return labels[i].x - fm.horizontalAdvance(labels[i].text) / 2; };
    const auto right
        = [&](std::size_t i) { return labels[i].x + fm.horizontalAdvance(labels[i].text) / 2; };
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (kept.empty() || left(i) >= right(kept.back()) + gap)
            kept.push_back(i);
    }
    const std::size_t last = labels.size() - 1;
    if (!labels.empty() && kept.back() != last) {
        // The last label takes the place of kept ones it would touch, so labels are dropped
        // backwards until it has its gap; kept may run empty here, and the last then stands alone.
        while (!kept.empty() && left(last) < right(kept.back()) + gap)
            kept.pop_back();
        kept.push_back(last);
    }
    return kept;
}

} // namespace

// Positions are in pixels from the plot's left edge, which PaintChart() adds when it draws. Both
// perBar and slot must be the ones the bars are drawn with, or the labels drift from their bars.
TAxis AxisOf(const TChartData &data, qsizetype perBar, double slot, const QFontMetricsF &fm)
{
    TAxis axis;
    const qsizetype n = data.Count();
    if (n == 0)
        return axis;
    const qsizetype bars = (n + perBar - 1) / perBar;
    const double width = slot * double(bars);
    const double gap = fm.height() * 0.8;
    // A label centred at x, moved in as far as it takes to stay under the plot.
    const auto label = [&](double x, const QString &text) {
        // A text wider than the whole axis is centred instead; this also keeps std::clamp from
        // getting a lower bound above its upper one, which is undefined.
        const double half = fm.horizontalAdvance(text) / 2;
        return TAxisLabel { half * 2 >= width ? width / 2 : std::clamp(x, half, width - half),
            text };
    };
    // The whole-number division gives the games of a shared bar the same centre: with perBar 3 and
    // slot 10, game 4 counted from 0 is in bar 1, centred at 15.
    const auto centreOf = [&](qsizetype game) { return slot * (double(game / perBar) + 0.5); };

    // The numbers: the first game, then every step-th, the step a nice one that leaves room.
    const double room = fm.horizontalAdvance(NumberText(n)) + gap;
    // With most as 1, NiceStep() returns the smallest nice number not below the games one label
    // covers. For room 30, slot 8 and perBar 3 that is ceil(3.75) * 3 = 12 games, so the step
    // becomes 20.
    const qint64 step = NiceStep(std::max<qint64>(1, qint64(std::ceil(room / slot)) * perBar), 1);
    std::vector<TAxisLabel> numbers { label(centreOf(0), NumberText(1)) };
    // Game 1 already has its label, so a step of 1 goes on from 2; larger steps give round numbers
    // such as 20, 40, 60. g counts from 1, hence g - 1 for the position.
    for (qint64 g = step == 1 ? 2 : step; g <= n; g += step)
        numbers.push_back(label(centreOf(g - 1), NumberText(g)));
    for (const std::size_t i : Spaced(numbers, fm, gap))
        axis.numbers.push_back(numbers[i]);

    // The dates: one label for each run of bars whose first games share a date.
    const auto dateOf = [&](qsizetype bar) {
        return data.records->Date((*data.records)[data.RecordAt(bar * perBar)]);
    };
    std::vector<TAxisLabel> dates;
    std::vector<double> starts;
    qsizetype first = 0;
    // k runs one past the last bar so that the final run is closed too. A run of bars 2 to 4
    // closes at k = 5, and with slot 10 its date is centred at 10 * (2 + 5) / 2 = 35.
    for (qsizetype k = 1; k <= bars; ++k) {
        if (k < bars && dateOf(k) == dateOf(first))
            continue;
        dates.push_back(label(slot * double(first + k) / 2, FromCp1252(dateOf(first))));
        if (first > 0)
            starts.push_back(slot * double(first));
        first = k;
    }
    for (const std::size_t i : Spaced(dates, fm, gap))
        axis.dates.push_back(dates[i]);

    // A line where a day begins, shown or not, but never through a date nor crowded.
    std::size_t d = 0;
    double last = -1e300;
    for (const double x : starts) {
        // Starts and kept dates both run from left to right, so d only moves forward: it skips
        // dates that end more than 3 pixels before x, and only the next one can then cover x.
        while (d < axis.dates.size()
            && axis.dates[d].x + fm.horizontalAdvance(axis.dates[d].text) / 2 + 3 < x)
            ++d;
        const bool inLabel = d < axis.dates.size()
            && x > axis.dates[d].x - fm.horizontalAdvance(axis.dates[d].text) / 2 - 3;
        // last is left alone on a skip, so the 6 pixels are measured from the last line that was
        // kept.
        if (inLabel || x - last < 6)
            continue;
        axis.dayStarts.push_back(x);
        last = x;
    }
    return axis;
}

qsizetype TChartData::Count() const
{
    if (!records)
        return 0;
    return games ? qsizetype(games->size()) : records->Count();
}

QString ChartSummary(const TChartData &data)
{
    qint64 right = 0, wrong = 0;
    for (qsizetype i = 0; i < data.Count(); ++i) {
        const TRecord &r = (*data.records)[data.RecordAt(i)];
        right += r.right;
        wrong += r.wrong;
    }
    // One arg() call with all the texts fills the places in a single pass, so a title containing
    // %2 is shown as it stands.
    return QStringLiteral("Diagram för %1: %2 spel, %3 rätt och %4 fel, andel rätt %5")
        .arg(data.title, NumberText(data.Count()), NumberText(right), NumberText(wrong),
            ShareText(right, wrong));
}

// The font's line height and sample scale texts give the plot's size, which decides how many games
// share a bar; the bars then set the left scale and the slot that AxisOf() gets. The painter's
// state is put back on both ways out.
void PaintChart(QPainter &painter, const QRectF &rect, const TChartData &data)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetricsF fm(painter.font());
    const double line = fm.height();
    const qsizetype n = data.Count();

    // The caption and the legend above the plot.
    const QRectF top(rect.left(), rect.top(), rect.width(), line * 1.4);
    const QFont base = painter.font();
    QFont bold = base;
    bold.setBold(true);

    const double axisLeft = fm.horizontalAdvance(QStringLiteral("000 000")) + line * 0.6;
    const double axisRight = fm.horizontalAdvance(QStringLiteral("100 %")) + line * 0.6;
    // Of the 3.8 lines taken off the height, 0.6 lies above the plot and 3.2 below it for the
    // ticks and the two rows of axis text. The floor of 1 pixel keeps slot above 0 in a tiny rect,
    // as AxisOf() divides by it.
    const QRectF plot(rect.left() + axisLeft, top.bottom() + line * 0.6,
        std::max(1.0, rect.width() - axisLeft - axisRight),
        std::max(1.0, rect.height() - top.height() - line * 3.8));

    const qsizetype room = std::max<qsizetype>(1, qsizetype(plot.width() / MinSlot));
    // Rounded up, so the bars never outnumber the room: a plot 500 pixels wide has room for 100,
    // and 250 games then give 349 / 100 = 3 a bar, or 84 bars.
    const qsizetype perBar = std::max<qsizetype>(1, (n + room - 1) / room);
    const std::vector<TBar> bars = Bars(data, perBar);

    QString caption = QStringLiteral("%1: %2 spel").arg(data.title, NumberText(n));
    if (perBar > 1)
        caption += QStringLiteral(" (varje stapel är %1 spel)").arg(NumberText(perBar));
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.setFont(base);

    // The legend, right-aligned: two swatches and the line.
    {
        const QString labels[]
            = { QStringLiteral("Rätt"), QStringLiteral("Fel"), QStringLiteral("Andel rätt") };
        const double swatch = line * 0.8;
        double x = top.right();
        for (int k = 2; k >= 0; --k) {
            const double w = fm.horizontalAdvance(labels[k]);
            x -= w;
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x, top.top(), w, top.height()), Qt::AlignVCenter, labels[k]);
            x -= swatch + line * 0.3;
            const QRectF mark(x, top.center().y() - swatch / 2, swatch, swatch);
            if (k == 2) {
                painter.setPen(QPen(ChartColours::Share, 2));
                painter.drawLine(QPointF(mark.left(), mark.center().y()),
                    QPointF(mark.right(), mark.center().y()));
            } else {
                painter.fillRect(mark, k == 0 ? ChartColours::Right : ChartColours::Wrong);
            }
            x -= line;
        }
    }

    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(plot);
    if (n == 0) {
        painter.setPen(Qt::black);
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Inga spel att visa"));
        painter.restore();
        return;
    }

    // Answers on the left scale, with grid lines.
    qint64 most = 1;
    for (const TBar &b : bars)
        most = std::max(most, b.right + b.wrong);
    const int parts = std::max(1, int(plot.height() / (line * 1.8)));
    const qint64 step = NiceStep(most, std::min(parts, 10));
    // Rounds up to a whole step, so the tallest bar fits and the top gets a label: 137 with step
    // 50 gives 186 / 50 * 50 = 150.
    const qint64 scaleTop = (most + step - 1) / step * step;
    const auto yOf = [&](double v) { return plot.bottom() - v / double(scaleTop) * plot.height(); };
    for (qint64 v = 0; v <= scaleTop; v += step) {
        const double y = yOf(double(v));
        painter.setPen(QColor(0xE0, 0xE0, 0xE0));
        if (v > 0 && v < scaleTop)
            painter.drawLine(QPointF(plot.left() + 1, y), QPointF(plot.right() - 1, y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(rect.left(), y - line / 2, axisLeft - line * 0.3, line),
            Qt::AlignRight | Qt::AlignVCenter, NumberText(v));
    }
    // The share right on the right scale.
    for (int p = 0; p <= 100; p += 25) {
        const double y = plot.bottom() - p / 100.0 * plot.height();
        painter.drawText(QRectF(plot.right() + line * 0.3, y - line / 2, axisRight, line),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1\u00A0%").arg(p));
    }

    // The bars: right at the bottom, wrong on top.
    const double slot = plot.width() / double(bars.size());
    const double width = std::max(1.0, std::floor(slot * 0.7));
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const TBar &b = bars[k];
        const double x = plot.left() + slot * double(k) + (slot - width) / 2;
        const double yRight = yOf(double(b.right));
        const double yAll = yOf(double(b.right + b.wrong));
        painter.fillRect(QRectF(x, yRight, width, plot.bottom() - yRight), ChartColours::Right);
        painter.fillRect(QRectF(x, yAll, width, yRight - yAll), ChartColours::Wrong);
    }

    // The share right as a line through the bars that have answers.
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    bool open = false;
    std::vector<QPointF> points;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const TBar &b = bars[k];
        // No answers means no share, and the division below would be by 0; the line runs straight
        // on to the next bar that has some.
        if (b.right + b.wrong == 0)
            continue;
        const QPointF p(plot.left() + slot * (double(k) + 0.5),
            plot.bottom() - double(b.right) / double(b.right + b.wrong) * plot.height());
        if (open)
            path.lineTo(p);
        else
            path.moveTo(p);
        open = true;
        points.push_back(p);
    }
    painter.setPen(QPen(ChartColours::Share, 2));
    // Drawn before the brush is set, as a solid brush would fill the area the path encloses.
    painter.drawPath(path);
    // Dots 6 pixels across get a slot at least twice that, or are left out.
    if (slot >= 12) {
        painter.setBrush(ChartColours::Share);
        for (const QPointF &p : points)
            painter.drawEllipse(p, 3, 3);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The games' numbers and, beneath them, each day's date once, a line between the days.
    painter.setPen(Qt::black);
    const TAxis axis = AxisOf(data, perBar, slot, fm);
    const double numbersTop = plot.bottom() + 5;
    const double datesTop = numbersTop + line;
    painter.drawText(QRectF(rect.left(), numbersTop, axisLeft - line * 0.3, line),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Nr"));
    painter.drawText(QRectF(rect.left(), datesTop, axisLeft - line * 0.3, line),
        Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Datum"));
    const auto put = [&](const TAxisLabel &label, double top) {
        const double w = fm.horizontalAdvance(label.text) + 2;
        painter.drawText(
            QRectF(plot.left() + label.x - w / 2, top, w, line), Qt::AlignCenter, label.text);
    };
    for (const TAxisLabel &label : axis.numbers) {
        const double x = plot.left() + label.x;
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        put(label, numbersTop);
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    for (const double start : axis.dayStarts) {
        const double x = plot.left() + start;
        painter.drawLine(QPointF(x, datesTop), QPointF(x, datesTop + line));
    }
    painter.setPen(Qt::black);
    for (const TAxisLabel &label : axis.dates)
        put(label, datesTop);
    painter.restore();
}

TChart::TChart(QWidget *parent)
    : QWidget(parent)
{
    // Promises Qt that paintEvent() covers the exposed pixels itself, so Qt does not clear them
    // first; the white fill there keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Diagram"));
}

void TChart::Show(const TChartData &data)
{
    // Only the pointers in data are copied, so the records and the index list must stay alive and
    // in place until the next Show() or the widget's end.
    m_data = data;
    setAccessibleDescription(ChartSummary(data));
    update();
}

QSize TChart::sizeHint() const
{
    return { 640, 320 };
}

QSize TChart::minimumSizeHint() const
{
    return { 320, 180 };
}

void TChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    PaintChart(painter, QRectF(rect()).adjusted(8, 4, -8, -4), m_data);
}
