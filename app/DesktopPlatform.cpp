// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopPlatform.h"

#include <QByteArray>
#include <QtGlobal>

void PrepareDesktopPlatform()
{
    // The game fits its windows to the screen itself; a layout pixel is a screen pixel. Qt's
    // scale factors would shrink the screen the fitting sees and the density it reads, and put
    // frames a pixel off their corner. A desktop's scale setting still reaches the game as its
    // density (Xft.dpi).
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");

    // On Wayland no program may bring back its own minimised window or place its windows, so the
    // reward window would stay minimised and the dialogs uncentred. XWayland allows both; Wayland
    // itself remains the fallback where there is no XWayland.
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
    if (wayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
