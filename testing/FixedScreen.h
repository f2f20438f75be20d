// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Screen.h"

/// A screen of fixed metrics: the table's widths, laptop sizes, 96 or 120 ppi.
class TFixedScreen : public IScreen
{
public:
    TFixedScreen(int width, int height, int ppi)
        : m_width(width)
        , m_height(height)
        , m_ppi(ppi)
    { }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int PixelsPerInch() const override { return m_ppi; }

private:
    int m_width, m_height, m_ppi;
};
