// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// Sets what Qt reads from the environment when the application object is made, so call it
/// before that: Qt's own high-DPI scaling off, whatever scale the environment asks of Qt, and on
/// a Wayland session the X11 platform (XWayland) unless the user chose a platform.
void PrepareDesktopPlatform();
