// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class PrimaryScreen : public IScreen
{
public:
    // The width is read anew each time: the user may change the resolution while playing.
    int Width() const override { return geometry().width(); }
    int Height() const override { return geometry().height(); }
    // With Qt's own high-DPI scaling off this is the desktop's density (Xft.dpi on X11).
    int PixelsPerInch() const override
    {
        static const int ppi = [] {
            const QScreen *screen = QGuiApplication::primaryScreen();
            return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
        }();
        return ppi;
    }

    // On X11 the window manager's _NET_WORKAREA: panels come and go while the game runs.
    QRect WorkArea() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : geometry();
    }

private:
    static QRect geometry()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry() : QRect(0, 0, 800, 600);
    }
};

} // namespace

std::shared_ptr<IScreen> DesktopScreen()
{
    return std::make_shared<PrimaryScreen>();
}
