// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Widgets.h"

#include "sound/SoundPlayer.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QValidator>

#include <cmath>

namespace {

// The system colour of window frames and flat borders.
const QColor WindowFrameColor(Qt::black);

// To a screen reader shapes and pictures are pictures, and a picture that takes clicks (an ice
// cream to choose) is a button it can press.
class TAccessiblePicture : public QAccessibleWidget
{
public:
    explicit TAccessiblePicture(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    { }

    QAccessible::Role role() const override
    {
        return pressable() ? QAccessible::Button : QAccessible::Graphic;
    }
    QStringList actionNames() const override
    {
        return pressable() ? QStringList { pressAction() } : QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && pressable())
            emit static_cast<TImage *>(widget())->clicked();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    bool pressable() const
    {
        const auto *image = qobject_cast<const TImage *>(widget());
        return image && !image->testAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

// A group with a name of its own (the progress column) is a group to a screen reader; the others
// only hold their controls.
class TAccessibleGroup : public QAccessibleWidget
{
public:
    explicit TAccessibleGroup(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Client)
    { }
    QAccessible::Role role() const override
    {
        return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Grouping;
    }
};

// A field the child reads but cannot change, such as a numeral: Qt's own line edit calls every
// field editable, read-only or not.
class TAccessibleReadOnlyEdit : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TAccessibleReadOnlyEdit(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The text is read, never selected or changed.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override
    {
        return edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
};

QAccessibleInterface *accessibleWidget(const QString &className, QObject *object)
{
    if (className == QLatin1String("TImage") || className == QLatin1String("TShape"))
        return new TAccessiblePicture(static_cast<QWidget *>(object));
    if (className == QLatin1String("TGroupBox"))
        return new TAccessibleGroup(static_cast<QWidget *>(object));
    if (className == QLatin1String("TNotice"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    if (className == QLatin1String("TEdit") && static_cast<TEdit *>(object)->isReadOnly())
        return new TAccessibleReadOnlyEdit(static_cast<TEdit *>(object));
    return nullptr;
}

void installAccessibleWidgets()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleWidget);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QFont DesignFont(const TFontLook &look)
{
    // Liberation Sans has Arial's metrics; DejaVu Sans stands in for the old dialog font.
    QString family = look.family;
    if (family == QLatin1String("Arial"))
        family = QStringLiteral("Liberation Sans");
    else if (family == QLatin1String("MS Sans Serif"))
        family = QStringLiteral("DejaVu Sans");
    QFont font(family);
    font.setPixelSize(look.px);
    font.setBold(look.bold);
    font.setStyleStrategy(QFont::PreferMatch);
    return font;
}

int CellHeight(const QFont &font)
{
    return qRound(QFontMetricsF(font).height());
}

void FitLabelToText(QLabel *label)
{
    if (!label->property("autoSize").toBool())
        return;
    if (label->wordWrap()) {
        label->resize(label->width(), label->heightForWidth(label->width()));
        return;
    }
    const QFontMetricsF metrics(label->font());
    label->resize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label->text()))),
        CellHeight(label->font()));
}

TShape::TShape(Form form, QColor fill, QColor pen, int penWidth, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_fill(fill)
    , m_pen(pen)
    , m_penWidth(penWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    installAccessibleWidgets();
}

void SetFill(TShape *shape, QColor fill)
{
    if (fill == shape->m_fill)
        return;
    shape->m_fill = fill;
    shape->update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_form == Form::Square) {
        painter.fillRect(rect(), m_pen);
        painter.fillRect(rect().adjusted(m_penWidth, m_penWidth, -m_penWidth, -m_penWidth), m_fill);
        return;
    }
    // The outline is centred on the circle through (inset, inset) and (size - 1 - inset), the
    // inset being the pen's whole-pixel half: a 3 px pen runs through points 1 and 23 of a 25 px
    // box, so the outline fills the box's first column and half its last.
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_pen, m_penWidth);
    painter.setPen(pen);
    painter.setBrush(m_fill);
    const int inset = m_penWidth / 2;
    painter.drawEllipse(QRectF(inset, inset, width() - 2 * inset - 1, height() - 2 * inset - 1));
}

TImage::TImage(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    installAccessibleWidgets();
}

TImage::TImage(const QString &path, QWidget *parent)
    : TImage(QImage(), parent)
{
    m_path = path;
}

namespace {

// Painting converts an indexed picture to a true-colour one each time it is drawn, a large one in
// threads started for it, which the first frame of a window then waits for. Converted once, as
// the toolkit converts it, the picture is drawn as it is.
QImage drawable(const QImage &picture)
{
    if (picture.format() != QImage::Format_Indexed8)
        return picture;
    const bool alpha = picture.hasAlphaChannel();
    QList<QRgb> table = picture.colorTable();
    for (QRgb &c : table)
        c = alpha ? qPremultiply(c) : c | 0xFF000000;
    // Indices past the table show black, or nothing where the picture has transparency.
    table.resize(256, alpha ? 0 : 0xFF000000);
    QImage out(picture.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const QRgb *colour = table.constData();
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *from = picture.constScanLine(y);
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = colour[from[x]];
    }
    return out;
}

} // namespace

const QImage &TImage::Picture() const
{
    if (!m_path.isNull()) {
        m_picture = drawable(QImage(m_path));
        m_path = QString();
    }
    return m_picture;
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), Picture());
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TGroupBox::TGroupBox(Frame frame, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_color(color)
{
    installAccessibleWidgets();
}

void SetColor(TGroupBox *group, QColor color)
{
    if (color == group->m_color)
        return;
    group->m_color = color;
    group->update();
}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    // The frame's top edge lies half the font's text height below the top, less one: 8 px at
    // the design's 18, and lower as the font grows with the window.
    const int top = CellHeight(font()) / 2 - 1;
    const QRect frame(0, top, width(), height() - top);
    if (m_frame == Frame::Flat) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    } else {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(frame.adjusted(0, 0, -2, -2));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    }
}

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    installAccessibleWidgets();
}

void TEdit::SetSingleBorder(bool on)
{
    m_singleBorder = on;
    // The style's frame is rounded and rings the focus; the line is drawn over the field's edge.
    setFrame(false);
    const int line = on ? 1 : 0;
    setContentsMargins(line, line, line, line);
    update();
}

void TEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!m_singleBorder)
        return;
    QPainter painter(this);
    painter.setPen(WindowFrameColor);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TEdit::FitHeightToFont()
{
    // Character cell plus three border pixels above and below, as the single border needs.
    resize(width(), CellHeight(font()) + 6);
}

// Rewrites the field's text as it changes: capitals, and only the characters the field takes.
class TEdit::Filter : public QValidator
{
public:
    Filter(bool upperCase, std::function<bool(QChar)> accepts, QObject *parent)
        : QValidator(parent)
        , m_upperCase(upperCase)
        , m_accepts(std::move(accepts))
    { }
    State validate(QString &input, int &pos) const override
    {
        // A letter and its mark may come as two characters (some input methods, text pasted
        // from macOS): composed first, the filter sees the one letter, not a bare mark it drops.
        const QString composed = input.normalized(QString::NormalizationForm_C);
        const qsizetype composedPos
            = input.left(pos).normalized(QString::NormalizationForm_C).size();
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < composed.size(); ++i) {
            const QChar c = m_upperCase ? composed[i].toUpper() : composed[i];
            if (m_accepts && !m_accepts(c))
                continue;
            kept += c;
            if (i < composedPos)
                ++keptBeforeCursor;
        }
        input = kept;
        pos = keptBeforeCursor;
        return Acceptable;
    }

private:
    bool m_upperCase;
    std::function<bool(QChar)> m_accepts;
};

void TEdit::SetUpperCase(bool on)
{
    m_upperCase = on;
    updateFilter();
}

void TEdit::SetCharFilter(std::function<bool(QChar)> accepts)
{
    m_accepts = std::move(accepts);
    updateFilter();
}

void TEdit::updateFilter()
{
    delete validator();
    setValidator(m_upperCase || m_accepts ? new Filter(m_upperCase, m_accepts, this) : nullptr);
}

void TEdit::keyPressEvent(QKeyEvent *event)
{
    // Enter presses nothing here and must not travel to the window either.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {

// The glyph's bottom-left colour shows the button face.
QPixmap glyphLook(QImage look, QRgb white, QRgb grey)
{
    look = look.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = look.pixel(0, look.height() - 1);
    for (int y = 0; y < look.height(); ++y) {
        for (int x = 0; x < look.width(); ++x) {
            const QRgb p = look.pixel(x, y);
            if (p == key)
                look.setPixel(x, y, qRgba(0, 0, 0, 0));
            else if (white && qRgb(qRed(p), qGreen(p), qBlue(p)) == qRgb(255, 255, 255))
                look.setPixel(x, y, white);
            else if (grey && qRgb(qRed(p), qGreen(p), qBlue(p)) == qRgb(128, 128, 128))
                look.setPixel(x, y, grey);
        }
    }
    return QPixmap::fromImage(look);
}

} // namespace

TBitBtn::TBitBtn(const QImage &glyph, QWidget *parent)
    : QPushButton(parent)
    , m_glyph(glyph)
{
    const int half = glyph.width() / 2;
    QIcon icon;
    icon.addPixmap(glyphLook(glyph.copy(0, 0, half, glyph.height()), 0, 0), QIcon::Normal);
    // In the disabled look white becomes the highlight colour and grey the shadow colour.
    icon.addPixmap(
        glyphLook(glyph.copy(half, 0, half, glyph.height()), palette().color(QPalette::Light).rgb(),
            palette().color(QPalette::Dark).rgb()),
        QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(half, glyph.height()));
}

namespace {

// Every row of a list has the list's fixed row height, and shows only what fits its width:
// a row is cut off at the list's right edge, so the text past it is neither measured nor
// laid out, however long the line.
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    RowHeightDelegate(int rowHeight, QAbstractItemView *list)
        : QStyledItemDelegate(list)
        , m_rowHeight(rowHeight)
        , m_list(list)
    { }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int width = m_list->viewport()->width();
        const QFontMetrics metrics(option->font);
        // Characters one by one until the edge is passed; two more for what kerning moves in.
        qsizetype shown = 0;
        for (int x = 0; shown < option->text.size() && x <= width; ++shown)
            x += metrics.horizontalAdvance(option->text.at(shown));
        option->text.truncate(std::min(option->text.size(), shown + 2));
    }

private:
    int m_rowHeight;
    QAbstractItemView *m_list;
};

} // namespace

TListBox::TListBox(int rowHeight, QWidget *parent)
    : QListView(parent)
{
    setItemDelegate(new RowHeightDelegate(rowHeight, this));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    Take(new QStringListModel(this));
}

void SetLines(TListBox *list, const QStringList &lines)
{
    list->Take(new QStringListModel(lines));
}

void SetRows(TListBox *list, QAbstractItemModel *rows)
{
    list->Take(rows);
}

void TListBox::Take(QAbstractItemModel *rows)
{
    rows->setParent(this);
    // A view lays out every row as soon as it has them, even out of sight; a list that may
    // never be opened takes its rows when it first shows.
    setModel(isVisible() ? rows : nullptr);
    delete m_rows;
    m_rows = rows;
}

void TListBox::showEvent(QShowEvent *event)
{
    if (model() != m_rows)
        setModel(m_rows);
    QListView::showEvent(event);
}

QStringList TListBox::Lines() const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines << Row(i).data().toString();
    return lines;
}

int TListBox::Count() const
{
    return m_rows->rowCount();
}

QModelIndex TListBox::Row(int i) const
{
    return m_rows->index(i, 0);
}

TNotice::TNotice(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    installAccessibleWidgets();
}

void Announce(TNotice *notice, const QString &text)
{
    notice->setAccessibleName(text);
    // A screen reader reads a notification out as it appears, so each text is made to appear
    // anew, and the same outcome twice is heard twice. Only the events are sent: hiding and
    // showing the widget itself would have its window lay itself out again each time.
    if (!notice->isVisible())
        return; // its window is hidden: nothing is read out
    QAccessibleEvent hidden(notice, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

TTimer::TTimer(const QString &name, std::function<void()> handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    setObjectName(name);
    // A coarse timer may be 5 % late or early; the eating and hand-over keep time to the ms.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::Tick);
}

void SetInterval(TTimer *timer, int ms)
{
    if (ms == timer->m_interval)
        return;
    timer->m_interval = ms;
    if (ms == 0)
        timer->m_timer.stop();
    else
        timer->m_timer.start(ms);
}

void TTimer::Tick()
{
    m_handler();
}

TMediaPlayer::TMediaPlayer(const QString &name, const std::string &fileName, QObject *parent)
    : QObject(parent)
    , m_fileName(fileName)
{
    setObjectName(name);
}

TMediaPlayer::~TMediaPlayer() = default;

void TMediaPlayer::Open(ISoundService &service)
{
    m_player = service.Open(m_fileName);
}

void Play(TMediaPlayer *player)
{
    if (!player->m_player)
        return;
    try {
        player->m_player->Play();
    } catch (const std::exception &) {
        // A sound that fails to play must not interrupt the child's game.
    }
}
