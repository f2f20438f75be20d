// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Layout.h"
#include "app/Services.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <vector>

class QAbstractButton;
class QAction;
class QMenuBar;
class TImage;
class TMediaPlayer;
class TNotice;
class TTimer;

// A window of the game: a fixed client area built from a layout table, with an optional menu bar,
// and the services it was built with. Handlers act on it through app/Operations.h.
class TWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Frame
    {
        Single,
        Dialog
    };
    struct Design
    {
        QString name;
        QString caption;
        QSize client;
        Frame frame;
        QColor color;
        TFontLook font;
        int storedTextHeight; ///< height of "0" in the window font when it was laid out
        bool centred = false;
        bool menu = false;
    };

    TWindow(const Design &design, TServices services);
    ~TWindow() override;

    QWidget *Client() const { return m_client; }
    QMenuBar *MenuBar() const { return m_menuBar; }
    const TServices &Services() const { return m_services; }

    /// The widget of the given design name; a missing one is a programming error.
    template <class T> T *Widget(const QString &name) const
    {
        T *widget = findChild<T *>(name);
        if (!widget)
            throw std::logic_error("no widget " + name.toStdString());
        return widget;
    }

    /// Builds the widgets of a layout table, in painting order, and binds them to their members.
    void Build(const TLayout &layout);
    /// Connects a button's click, a menu command or a picture's click to its handler; an
    /// escaping error goes to the error box.
    void OnClick(QAbstractButton *button, std::function<void()> handler);
    void OnClick(QAction *command, std::function<void()> handler);
    void OnClick(TImage *picture, std::function<void()> handler);
    // Timers, sound players and menu commands are made one line each rather than as rows of the
    // layout table: they have no place, size or look for a row to hold.
    /// A stopped timer whose handler's escaping errors go to the error box.
    TTimer *AddTimer(const QString &name, std::function<void()> handler);
    TMediaPlayer *AddPlayer(const QString &name, const std::string &fileName);
    /// A notice for a screen reader; it shows nothing, so it lies outside the client area.
    TNotice *AddNotice(const QString &name);

    /// Density step, sound players, then the guarded creation handler.
    void Load();

    // What screen fitting changes.
    void ScaleBy(int m, int d);
    void SetOuterWidth(int width);
    void SetOuterHeight(int height);
    void SetLeft(int left);
    void SetTop(int top);
    QSize ClientSize() const { return m_client->size(); }
    QSize OuterSize() const;
    QColor Color() const;
    int StoredTextHeight() const { return m_storedTextHeight; }
    /// The height of "0" in the window font, the measure the layout stored.
    int TextHeight() const;

protected:
    virtual void FormCreate() { }
    virtual void FormClose() { }
    /// The close operation: runs the close handler, then hides.
    virtual void closeWindow();
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend void Show(TWindow *window);
    friend void Close(TWindow *window);
    friend void SetColor(TWindow *window, QColor color);

    void applyDensityStep();
    /// The frame the window has, or, before it has one, the frame a window of ours has.
    QMargins expectedFrame() const;
    /// Where the frame goes: the top-left corner, or the middle of the screen.
    QPoint placeFor(QMargins frame) const;
    /// Puts the window's frame at to, the frame being as given.
    void moveFrame(QPoint to, QMargins frame);
    void followFrame();
    void resizeToClient(QSize client);
    void applyOuterSize();
    void scaleChildren(QWidget *parent, int m, int d);

    TServices m_services;
    QWidget *m_client = nullptr;
    QMenuBar *m_menuBar = nullptr;
    std::vector<TMediaPlayer *> m_players;
    int m_storedTextHeight;
    bool m_centred;
    bool m_shownOnce = false;
    static constexpr int PlacingMs = 3000; ///< how long a first showing waits for the frame
    QElapsedTimer m_placing; ///< valid from the first showing until the frame is in its place
    QTimer m_placingTimer; ///< looks again, for window managers that send no move
    int m_outerWidth = 0; ///< outer size asked for by screen fitting; 0 when none
    int m_outerHeight = 0;
    QSize m_frame; ///< the frame's share of the outer size when it was last applied
};

/// Rounds n * m / d to the nearest integer, halves away from zero.
int MulDiv(int n, int m, int d);
/// The point-size step of a font scaled by m/d at the given density: 16 px at 8/10 and 96 ppi is 13
/// px.
int ScaledFontPx(int px, int m, int d, int ppi);
