// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Window.h"

#include "app/Operations.h"
#include "app/Reporter.h"
#include "app/Screen.h"
#include "sound/SoundPlayer.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <map>

int MulDiv(int n, int m, int d)
{
    const long long product = static_cast<long long>(n) * m;
    const long long half = d / 2;
    // Halves away from zero: the layouts' scaled places were worked out with this rounding.
    const long long q = product >= 0 ? (product + half) / d : -((-product + half) / d);
    return static_cast<int>(q);
}

int ScaledFontPx(int px, int m, int d, int ppi)
{
    const int points = MulDiv(px, 72, ppi);
    return MulDiv(MulDiv(points, m, d), ppi, 72);
}

namespace {

/// The frame round a window; none until the window manager has framed it.
QMargins marginsOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom() };
}

/// The frame's share of a window's outer size.
QSize frameOf(const QWidget *window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

/// Self-sizing labels and the bordered answer field under parent take the size of their font.
void followFonts(QWidget *parent)
{
    for (QLabel *label : parent->findChildren<QLabel *>())
        FitLabelToText(label);
    for (TEdit *edit : parent->findChildren<TEdit *>()) {
        if (edit->HeightFollowsFont())
            edit->FitHeightToFont();
    }
}

using Only = TRow::Only;

constexpr unsigned operator|(Only a, Only b)
{
    return unsigned(a) | unsigned(b);
}
constexpr unsigned operator|(unsigned a, Only b)
{
    return a | unsigned(b);
}

QWidget *makeLabel(const TRow &row, QWidget *parent, QColor)
{
    auto *label = new QLabel(row.text, parent);
    label->setWordWrap(row.wordWrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setProperty("autoSize", row.autoSize);
    // An opaque label without a colour of its own shows its window's, whatever it becomes.
    label->setAutoFillBackground(!row.transparent);
    return label;
}

QWidget *makeEdit(const TRow &row, QWidget *parent, QColor)
{
    auto *edit = new TEdit(parent);
    edit->SetSingleBorder(row.border == TRow::Border::Single);
    edit->setReadOnly(row.readOnly);
    if (row.maxLength > 0)
        edit->setMaxLength(row.maxLength);
    edit->setText(row.text);
    edit->SetUpperCase(row.upperCase);
    if (row.accepts)
        edit->SetCharFilter(row.accepts);
    return edit;
}

QWidget *makeButton(const TRow &row, QWidget *parent, QColor)
{
    auto *button = new QPushButton(row.text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QWidget *makeBitBtn(const TRow &row, QWidget *parent, QColor)
{
    auto *button = new TBitBtn(QImage(row.picture), parent);
    button->setAutoDefault(false);
    return button;
}

QWidget *makeGroup(const TRow &row, QWidget *parent, QColor windowColor)
{
    return new TGroupBox(row.etched ? TGroupBox::Frame::Etched : TGroupBox::Frame::Flat,
        row.background.value_or(windowColor), parent);
}

QWidget *makeCircle(const TRow &row, QWidget *parent, QColor)
{
    return new TShape(TShape::Form::Circle, row.fill, row.pen, row.penWidth, parent);
}

QWidget *makeSquare(const TRow &row, QWidget *parent, QColor)
{
    return new TShape(TShape::Form::Square, row.fill, row.pen, row.penWidth, parent);
}

QWidget *makePicture(const TRow &row, QWidget *parent, QColor)
{
    return new TImage(row.picture, parent);
}

QWidget *makeList(const TRow &row, QWidget *parent, QColor)
{
    auto *list = new TListBox(row.rowHeight, parent);
    SetLines(list, row.lines);
    return list;
}

QWidget *makeMemo(const TRow &row, QWidget *parent, QColor)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setPlainText(row.lines.join(QLatin1Char('\n')));
    memo->setReadOnly(true);
    memo->setFrameStyle(QFrame::NoFrame);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->document()->setDocumentMargin(1);
    return memo;
}

/// How a kind of widget is built, and which of the options only some kinds have it takes.
struct TKind
{
    const char *what;
    unsigned takes;
    bool windowed; ///< a control of its own, raised above the pictures, shapes and labels
    QWidget *(*make)(const TRow &row, QWidget *parent, QColor windowColor);
};

const TKind &kindOf(TRow::Kind kind)
{
    static const std::map<TRow::Kind, TKind> kinds = {
        { TRow::Kind::Label,
            { "a label",
                Only::Text | Only::WordWrap | Only::AutoSize | Only::Transparent | Only::LabelFor,
                false, makeLabel } },
        { TRow::Kind::Edit,
            { "an edit field",
                Only::Text | Only::WithBorder | Only::ReadOnly | Only::MaxLength | Only::UpperCase
                    | Only::Accepts,
                true, makeEdit } },
        { TRow::Kind::Button, { "a button", unsigned(Only::Text), true, makeButton } },
        { TRow::Kind::BitBtn, { "a picture button", unsigned(Only::Picture), true, makeBitBtn } },
        { TRow::Kind::Group, { "a group", unsigned(Only::Etched), true, makeGroup } },
        { TRow::Kind::Circle, { "a circle", unsigned(Only::FillPen), false, makeCircle } },
        { TRow::Kind::Square, { "a square", unsigned(Only::FillPen), false, makeSquare } },
        { TRow::Kind::Picture, { "a picture", unsigned(Only::Picture), false, makePicture } },
        { TRow::Kind::List, { "a list", Only::RowHeight | Only::Lines, true, makeList } },
        { TRow::Kind::Memo, { "a memo", unsigned(Only::Lines), true, makeMemo } },
    };
    return kinds.at(kind);
}

/// The names of the options in set, for the message that refuses them.
std::string optionNames(unsigned set)
{
    static const std::pair<Only, const char *> names[] = {
        { Only::Text, "Text" },
        { Only::WordWrap, "WordWrap" },
        { Only::AutoSize, "AutoSize" },
        { Only::Transparent, "Transparent" },
        { Only::LabelFor, "LabelFor" },
        { Only::WithBorder, "WithBorder" },
        { Only::ReadOnly, "ReadOnly" },
        { Only::MaxLength, "MaxLength" },
        { Only::UpperCase, "UpperCase" },
        { Only::Accepts, "Accepts" },
        { Only::Picture, "Picture" },
        { Only::Etched, "Etched" },
        { Only::FillPen, "FillPen" },
        { Only::RowHeight, "RowHeight" },
        { Only::Lines, "Lines" },
    };
    std::string out;
    for (const auto &[option, name] : names) {
        if (set & unsigned(option))
            out += (out.empty() ? "" : ", ") + std::string(name);
    }
    return out;
}

/// The font and colours of a row, on a widget of any kind.
void applyLook(QWidget *widget, const TRow &row)
{
    if (row.font)
        widget->setFont(DesignFont(*row.font));
    // The stored size is the design font's; the installed one may need a little more.
    if (auto *label = qobject_cast<QLabel *>(widget))
        FitLabelToText(label);
    // A group paints its background itself.
    const bool background = row.background && row.kind != TRow::Kind::Group;
    if (!row.color && !background)
        return;
    QPalette p = widget->palette();
    if (row.color) {
        // Only for the enabled looks: a disabled widget writes in the disabled grey.
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            p.setColor(group, QPalette::WindowText, *row.color);
            p.setColor(group, QPalette::Text, *row.color);
            p.setColor(group, QPalette::ButtonText, *row.color);
        }
    }
    if (background) {
        p.setColor(QPalette::Base, *row.background);
        p.setColor(QPalette::Window, *row.background);
    }
    widget->setPalette(p);
}

// To a screen reader a window is a frame, or a dialog for a dialog frame, rather than a mere
// holder of controls.
QAccessibleInterface *accessibleWindow(const QString &className, QObject *object)
{
    if (className != QLatin1String("TWindow"))
        return nullptr;
    auto *window = static_cast<QWidget *>(object);
    return new QAccessibleWidget(
        window, window->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
}

} // namespace

TWindow::TWindow(const Design &design, TServices services)
    : m_services(std::move(services))
    , m_storedTextHeight(design.storedTextHeight)
    , m_centred(design.centred)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleWindow);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(design.name);
    setWindowTitle(design.caption);
    if (design.frame == Frame::Single) {
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    } else {
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // Dialog frames carry no icon.
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        setWindowIcon(QIcon(none));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (design.menu) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setNativeMenuBar(false);
        layout->setMenuBar(m_menuBar);
    }
    m_client = new QWidget(this);
    m_client->setObjectName(design.name + QStringLiteral("Client"));
    m_client->setAutoFillBackground(true);
    layout->addWidget(m_client);
    m_client->setFont(DesignFont(design.font));
    SetColor(this, design.color);
    resizeToClient(design.client);
    // A position of our own keeps the window manager from placing the window where it likes.
    if (!m_centred)
        moveFrame(m_services.screen->WorkArea().topLeft(), {});
    // Not every window manager says when its frame is in place.
    m_placingTimer.setInterval(50);
    connect(&m_placingTimer, &QTimer::timeout, this, &TWindow::followFrame);
}

TWindow::~TWindow() = default;

void TWindow::resizeToClient(QSize client)
{
    // The client area is what the layout fixes; the window adds the menu bar however high it
    // turns out once its items are in.
    m_client->setFixedSize(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->invalidate();
    layout()->activate();
}

QSize TWindow::OuterSize() const
{
    // A hidden menu bar does not tell the layout when its items change.
    layout()->invalidate();
    layout()->activate();
    return frameGeometry().size();
}

void TWindow::Build(const TLayout &layout)
{
    std::vector<QWidget *> windowed;
    std::map<int, QWidget *> tabStops;
    std::vector<std::pair<QLabel *, const TRow *>> labels;
    for (const TRow &row : layout) {
        QWidget *parent = row.parent ? *row.parent : m_client;
        if (!parent)
            throw std::logic_error("the group of " + row.name.toStdString() + " is not built yet");
        const TKind &kind = kindOf(row.kind);
        if (const unsigned refused = row.only & ~kind.takes)
            throw std::logic_error("widget " + row.name.toStdString() + " is " + kind.what
                + ", which takes no " + optionNames(refused));
        QWidget *widget = kind.make(row, parent, Color());
        widget->setObjectName(row.name);
        widget->setGeometry(row.place);
        applyLook(widget, row);
        widget->setEnabled(row.enabled);
        if (row.tabOrder >= 0) {
            widget->setFocusPolicy(Qt::StrongFocus);
            tabStops[row.tabOrder * 1000 + int(windowed.size())] = widget;
        } else if (row.kind == TRow::Kind::Button || row.kind == TRow::Kind::BitBtn) {
            // A click leaves the keyboard where the child was typing: a button that took the
            // focus would hand it on, text selected, to the name field when it is disabled.
            widget->setFocusPolicy(Qt::NoFocus);
        } else if (kind.windowed && row.kind != TRow::Kind::Group) {
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        if (kind.windowed)
            windowed.push_back(widget);
        widget->setVisible(row.visible);
        if (!row.spoken.isEmpty())
            widget->setAccessibleName(row.spoken);
        if (row.bind)
            row.bind(widget);
        if (row.labelled)
            labels.emplace_back(qobject_cast<QLabel *>(widget), &row);
    }
    // Labels name their fields once all are built, whichever comes first in the table.
    for (const auto &[label, row] : labels) {
        QWidget *field = row->labelled();
        if (!label || !field)
            throw std::logic_error(row->name.toStdString() + " labels no built field");
        label->setBuddy(field);
    }
    // Controls lie above the pictures, shapes and labels painted on their parent.
    for (QWidget *widget : windowed)
        widget->raise();
    QWidget *previous = nullptr;
    for (const auto &[order, widget] : tabStops) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

void TWindow::OnClick(QAbstractButton *button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this,
        [this, handler = std::move(handler)] { Guard(*m_services.reporter, handler); });
}

void TWindow::OnClick(QAction *command, std::function<void()> handler)
{
    connect(command, &QAction::triggered, this,
        [this, handler = std::move(handler)] { Guard(*m_services.reporter, handler); });
}

void TWindow::OnClick(TImage *picture, std::function<void()> handler)
{
    picture->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    connect(picture, &TImage::clicked, this,
        [this, handler = std::move(handler)] { Guard(*m_services.reporter, handler); });
}

TTimer *TWindow::AddTimer(const QString &name, std::function<void()> handler)
{
    return new TTimer(
        name, [this, handler = std::move(handler)] { Guard(*m_services.reporter, handler); }, this);
}

TMediaPlayer *TWindow::AddPlayer(const QString &name, const std::string &fileName)
{
    auto *player = new TMediaPlayer(name, fileName, this);
    m_players.push_back(player);
    return player;
}

TNotice *TWindow::AddNotice(const QString &name)
{
    return new TNotice(name, this);
}

void TWindow::Load()
{
    applyDensityStep();
    for (TMediaPlayer *player : m_players)
        player->Open(*m_services.sound);
    Guard(*m_services.reporter, [this] { FormCreate(); });
}

int TWindow::TextHeight() const
{
    return CellHeight(m_client->font());
}

void TWindow::applyDensityStep()
{
    // At another density than 96 the window font grows with it; when the text height then
    // differs from the stored one, the children and the client area are scaled to match.
    const int ppi = m_services.screen->PixelsPerInch();
    QFont font = m_client->font();
    if (ppi != 96) {
        font.setPixelSize(MulDiv(font.pixelSize(), ppi, 96));
        m_client->setFont(font);
    }
    const int height = TextHeight();
    if (height == m_storedTextHeight)
        return;
    ScaleBy(height, m_storedTextHeight);
    // The step scales the children and the client area only; the window font has already grown
    // with the density.
    m_client->setFont(font);
    followFonts(m_client);
}

void Show(TWindow *window)
{
    // A window the child minimised comes back to be seen, not as a button on the task bar.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (!window->m_shownOnce) {
        // Placed before it is mapped, by the frame it is likely to get, so that it seldom
        // jumps; then followed until its real frame stands where it belongs.
        const QMargins frame = window->expectedFrame();
        window->moveFrame(window->placeFor(frame), frame);
        window->m_placing.start();
        window->m_placingTimer.start();
    }
    window->m_shownOnce = true;
    window->show();
    window->windowHandle()->installEventFilter(window);
    window->raise();
    window->activateWindow();
}

QMargins TWindow::expectedFrame() const
{
    // The window manager frames a window only once it is mapped; until then the best guess is
    // the frame of a window of ours already on screen.
    if (!frameOf(this).isNull())
        return marginsOf(this);
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (qobject_cast<TWindow *>(other) && other->isVisible() && !frameOf(other).isNull())
            return marginsOf(other);
    }
    return {};
}

QPoint TWindow::placeFor(QMargins frame) const
{
    // The frame's place: the top-left corner of the work area, or its middle, so that no panel
    // covers a title bar. Without panels the work area is the whole screen.
    const QRect work = m_services.screen->WorkArea();
    if (!m_centred)
        return work.topLeft();
    const QSize outer = OuterSize() - frameOf(this)
        + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    return work.topLeft()
        + QPoint(std::max(0, (work.width() - outer.width()) / 2),
            std::max(0, (work.height() - outer.height()) / 2));
}

void TWindow::moveFrame(QPoint to, QMargins frame)
{
    // The window's own position is asked for, never the frame's: what window managers do with a
    // frame position given before the frame exists differs from one to the next.
    setGeometry(QRect(to + QPoint(frame.left(), frame.top()), geometry().size()));
}

void Close(TWindow *window)
{
    window->closeWindow();
}

void TWindow::closeWindow()
{
    if (Guard(*m_services.reporter, [this] { FormClose(); }))
        hide();
}

void TWindow::closeEvent(QCloseEvent *event)
{
    // The close box is the close operation; it decides itself whether the window goes.
    event->ignore();
    closeWindow();
}

void SetColor(TWindow *window, QColor color)
{
    QPalette p = window->m_client->palette();
    p.setColor(QPalette::Window, color);
    window->m_client->setPalette(p);
}

QColor TWindow::Color() const
{
    return m_client->palette().color(QPalette::Window);
}

void TWindow::scaleChildren(QWidget *parent, int m, int d)
{
    const int ppi = m_services.screen->PixelsPerInch();
    for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->objectName().isEmpty())
            continue; // the toolkit's own parts of a control
        const QRect g = child->geometry();
        // Edges are scaled, not sizes, so neighbours stay adjacent.
        const int left = MulDiv(g.x(), m, d);
        const int top = MulDiv(g.y(), m, d);
        const int width = MulDiv(g.x() + g.width(), m, d) - left;
        const int height = MulDiv(g.y() + g.height(), m, d) - top;
        child->setGeometry(left, top, width, height);
        if (child->testAttribute(Qt::WA_SetFont)) {
            QFont font = child->font();
            font.setPixelSize(ScaledFontPx(font.pixelSize(), m, d, ppi));
            child->setFont(font);
        }
        if (qobject_cast<TGroupBox *>(child))
            scaleChildren(child, m, d);
    }
}

void TWindow::ScaleBy(int m, int d)
{
    if (m == d)
        return;
    scaleChildren(m_client, m, d);
    const QSize client = m_client->size();
    resizeToClient(QSize(MulDiv(client.width(), m, d), MulDiv(client.height(), m, d)));
    QFont font = m_client->font();
    font.setPixelSize(ScaledFontPx(font.pixelSize(), m, d, m_services.screen->PixelsPerInch()));
    m_client->setFont(font);
    followFonts(m_client);
}

void TWindow::SetOuterWidth(int width)
{
    m_outerWidth = width;
    applyOuterSize();
}

void TWindow::SetOuterHeight(int height)
{
    m_outerHeight = height;
    applyOuterSize();
}

void TWindow::applyOuterSize()
{
    // The frame is known only once the window is on screen; before, it counts as none.
    const QSize outer = OuterSize();
    const int menu = geometry().height() - m_client->height();
    QSize client = m_client->size();
    if (m_outerWidth > 0)
        client.setWidth(m_outerWidth - (outer.width() - geometry().width()));
    if (m_outerHeight > 0)
        client.setHeight(m_outerHeight - (outer.height() - geometry().height()) - menu);
    m_frame = outer - geometry().size();
    if (client != m_client->size())
        resizeToClient(client);
}

bool TWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Show)
        followFrame();
    return handled;
}

bool TWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A window manager that keeps the window where it is sends no move when it adds its frame;
    // by the time the window is exposed the frame is mostly known.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        followFrame();
    return QWidget::eventFilter(watched, event);
}

void TWindow::followFrame()
{
    // A window manager puts its frame round the window after it is shown: an outer size asked
    // for before then is kept by giving the frame's room back out of the client area.
    if ((m_outerWidth > 0 || m_outerHeight > 0) && frameOf(this) != m_frame)
        applyOuterSize();
    // A window placed at its first showing is placed again by its real frame once the window
    // manager has put it on screen; from then on it stays where it is, also where the user drags
    // it.
    if (!m_placing.isValid())
        return;
    if (m_placing.hasExpired(PlacingMs)) {
        m_placing.invalidate();
    } else if (isVisible() && windowHandle() && windowHandle()->isExposed()
        && !frameOf(this).isNull()) {
        const QPoint place = placeFor(marginsOf(this));
        if (frameGeometry().topLeft() == place)
            m_placing.invalidate();
        else
            moveFrame(place, marginsOf(this));
    }
    if (!m_placing.isValid())
        m_placingTimer.stop();
}

void TWindow::SetLeft(int left)
{
    moveFrame({ left, frameGeometry().y() }, marginsOf(this));
}

void TWindow::SetTop(int top)
{
    moveFrame({ frameGeometry().x(), top }, marginsOf(this));
}
