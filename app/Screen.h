// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <memory>

// The screen the windows are fitted to; tests pass screens of their own sizes and densities.
class IScreen
{
public:
    virtual ~IScreen() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int PixelsPerInch() const = 0;
    /// The screen less the desktop's panels: where the windows are fitted and placed.
    virtual QRect WorkArea() const = 0;
};

/// The desktop's primary screen: its size and work area read at each query, its density once.
std::shared_ptr<IScreen> DesktopScreen();
