// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class ISoundPlayer;
class ISoundService;

// The widgets the layouts are built of. Handlers change them only through the operations in
// app/Operations.h: the setters those operations need are private, with the operation as a
// friend; the build-time settings the layout applies once (TEdit's) are public.

/// A font of the layout: the design's family and character height in pixels.
struct TFontLook
{
    QString family;
    int px = 0;
    bool bold = false;
};

/// The installed font that stands in for a design family (Arial, MS Sans Serif).
QFont DesignFont(const TFontLook &look);
/// A font's character cell, ascent plus descent rounded once, not per part: Liberation Sans
/// at 16 px and DejaVu Sans at 11 px give the 18 and 13 the layouts were made with.
int CellHeight(const QFont &font);

/// A label that sizes itself to its text takes its text's width and the text height; other
/// labels keep their size.
void FitLabelToText(QLabel *label);

// A circle or square drawn with an outline and a fill; it never takes the mouse.
class TShape : public QWidget
{
    Q_OBJECT
public:
    enum class Form
    {
        Circle,
        Square
    };
    TShape(Form form, QColor fill, QColor pen, int penWidth, QWidget *parent);
    QColor Fill() const { return m_fill; }
    QColor Pen() const { return m_pen; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    friend void SetFill(TShape *shape, QColor fill);

    Form m_form;
    QColor m_fill, m_pen;
    int m_penWidth;
};

// An embedded picture stretched pixel by pixel to the widget's size. It lets the mouse through
// to what lies beneath until the window gives it a click handler.
class TImage : public QWidget
{
    Q_OBJECT
public:
    TImage(const QImage &picture, QWidget *parent);
    /// The picture in file path, decoded when it is first painted or asked for: the pictures of
    /// a window that is never opened cost nothing.
    TImage(const QString &path, QWidget *parent);
    const QImage &Picture() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    mutable QImage m_picture;
    mutable QString m_path; ///< until the picture is decoded
};

// A group box without caption: a filled area with a flat or etched frame whose top edge follows
// the font's text height.
class TGroupBox : public QWidget
{
    Q_OBJECT
public:
    enum class Frame
    {
        Flat,
        Etched
    };
    TGroupBox(Frame frame, QColor color, QWidget *parent);
    QColor Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    friend void SetColor(TGroupBox *group, QColor color);

    Frame m_frame;
    QColor m_color;
};

// A single-line field; optionally turns letters into capitals and refuses some characters,
// whether typed, pasted or dropped.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent);
    void SetUpperCase(bool on);
    /// Characters the filter refuses never reach the text.
    void SetCharFilter(std::function<bool(QChar)> accepts);
    /// A flat single line round the field, in the window-frame colour, instead of the style's
    /// frame; its height then follows the font: the character cell plus room for the border.
    void SetSingleBorder(bool on);
    bool HeightFollowsFont() const { return m_singleBorder; }
    void FitHeightToFont();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Filter;
    void updateFilter();
    bool m_upperCase = false;
    bool m_singleBorder = false;
    std::function<bool(QChar)> m_accepts;
};

// A push button whose picture comes from a glyph of two looks side by side: enabled, disabled.
class TBitBtn : public QPushButton
{
    Q_OBJECT
public:
    TBitBtn(const QImage &glyph, QWidget *parent);
    const QImage &Glyph() const { return m_glyph; }

private:
    QImage m_glyph;
};

// A list of rows of one height, drawn from a model: only the rows in sight are ever asked for,
// so a list of a million lines costs no more to show than its first screenful.
class TListBox : public QListView
{
    Q_OBJECT
public:
    TListBox(int rowHeight, QWidget *parent);
    QStringList Lines() const;
    int Count() const;
    /// Row i, to find where it is drawn.
    QModelIndex Row(int i) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend void SetLines(TListBox *list, const QStringList &lines);
    friend void SetRows(TListBox *list, QAbstractItemModel *rows);
    void Take(QAbstractItemModel *rows);

    QAbstractItemModel *m_rows = nullptr;
};

// What a screen reader reads out when the game tells something it otherwise shows or plays: it
// draws nothing and has no size; each text it is given is announced anew while its window is
// shown.
class TNotice : public QWidget
{
    Q_OBJECT
public:
    TNotice(const QString &name, QWidget *parent);
    /// The last text announced; empty before the first.
    QString Text() const { return accessibleName(); }

private:
    friend void Announce(TNotice *notice, const QString &text);
};

// A timer of a window, stopped until an interval is set; tests call Tick() themselves.
class TTimer : public QObject
{
    Q_OBJECT
public:
    TTimer(const QString &name, std::function<void()> handler, QObject *parent);
    int Interval() const { return m_interval; }
    bool IsActive() const { return m_timer.isActive(); }
    /// One tick: runs the handler.
    void Tick();

private:
    /// 0 stops; another value (re)starts with the first tick one period later; the same changes
    /// nothing, so a running period is not restarted.
    friend void SetInterval(TTimer *timer, int ms);

    QTimer m_timer;
    int m_interval = 0;
    std::function<void()> m_handler;
};

// An invisible sound player of a window, opened when the window is created.
class TMediaPlayer : public QObject
{
    Q_OBJECT
public:
    TMediaPlayer(const QString &name, const std::string &fileName, QObject *parent);
    ~TMediaPlayer() override;
    /// Opens the file through service; a failure is raised and ends start-up.
    void Open(ISoundService &service);
    const std::string &FileName() const { return m_fileName; }

private:
    /// Plays asynchronously; errors are swallowed so the game goes on silently.
    friend void Play(TMediaPlayer *player);

    std::string m_fileName;
    std::unique_ptr<ISoundPlayer> m_player;
};
