// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Screen.h"

/// A screen of fixed metrics: the table's widths, laptop sizes, 96 or 120 ppi, panels or none.
class TFixedScreen : public IScreen
{
public:
    /// A work area that is not given is the whole screen, as on a desktop without panels.
    TFixedScreen(int width, int height, int ppi, QRect workArea = {})
        : m_width(width)
        , m_height(height)
        , m_ppi(ppi)
        , m_workArea(workArea.isNull() ? QRect(0, 0, width, height) : workArea)
    { }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int PixelsPerInch() const override { return m_ppi; }
    QRect WorkArea() const override { return m_workArea; }

private:
    int m_width, m_height, m_ppi;
    QRect m_workArea;
};
