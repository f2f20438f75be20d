#pragma once

#include "app/Layout.h"
#include "app/Widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QWidget>

#include <stdexcept>
#include <vector>

// A window of the game: a fixed client area built from a layout table, with an optional menu bar.
// Handlers act on it through the operations below.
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

    explicit TWindow(const Design &design);
    ~TWindow() override;

    QWidget *Client() const { return m_client; }
    QMenuBar *MenuBar() const { return m_menuBar; }

    /// The widget of the given design name; a missing one is a programming error.
    template <class T> T *Widget(const QString &name) const
    {
        T *widget = findChild<T *>(name);
        if (!widget)
            throw std::logic_error("no widget " + name.toStdString());
        return widget;
    }

    /// Builds the widgets of a layout table, in painting order.
    void Build(const TLayout &layout);
    /// Connects a button's click or a menu command to its handler; an escaping error goes to
    /// the error box.
    void OnClick(QAbstractButton *button, std::function<void()> handler);
    void OnClick(QAction *command, std::function<void()> handler);
    TTimer *AddTimer(const QString &name, std::function<void()> handler);
    TMediaPlayer *AddPlayer(const QString &name, const std::string &fileName);

    /// Density step, sound players, then the guarded creation handler.
    void Load();

    // Window operations.
    void Show();
    /// Runs the close handler, then hides; the main window ends the program instead.
    virtual void Close();
    void SetColor(QColor color);
    QColor Color() const;
    void ScaleBy(int m, int d);
    void SetOuterWidth(int width);
    void SetOuterHeight(int height);
    void SetLeft(int left);
    void SetTop(int top);
    QSize ClientSize() const { return m_client->size(); }
    QSize OuterSize() const;
    int StoredTextHeight() const { return m_storedTextHeight; }

protected:
    virtual void FormCreate() { }
    virtual void FormClose() { }
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void resizeToClient(QSize client);
    void applyOuterSize();
    void scaleChildren(QWidget *parent, int m, int d);

    QWidget *m_client = nullptr;
    QMenuBar *m_menuBar = nullptr;
    std::vector<TMediaPlayer *> m_players;
    int m_storedTextHeight;
    bool m_centred;
    bool m_shownOnce = false;
    int m_outerWidth = 0; ///< outer size asked for by screen fitting; 0 when none
    int m_outerHeight = 0;
    QSize m_frame; ///< the frame's share of the outer size when it was last applied
};

/// Rounds n * m / d to the nearest integer, halves away from zero.
int MulDiv(int n, int m, int d);
/// The point-size step of a font scaled by m/d at the given density: 16 px at 8/10 and 96 ppi is 13
/// px.
int ScaledFontPx(int px, int m, int d, int ppi);
