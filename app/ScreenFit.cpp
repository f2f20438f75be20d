// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreenFit.h"

#include "app/Screen.h"
#include "app/Window.h"

#include <iterator>

void FitToScreen(TWindow &window)
{
    const IScreen &screen = *window.Services().screen;
    switch (screen.PixelsPerInch()) {
    case 120:
        window.ScaleBy(8, 10);
        break;
    case 144:
        window.ScaleBy(2, 3);
        break;
    case 200:
        window.ScaleBy(5, 10);
        break;
    default:
        break;
    }

    // The width rules, smallest first, chosen by the screen's width. A rule the work area (the
    // screen less its panels) cannot hold gives way to the next smaller one that fits, so that no
    // part of the window is under a panel or below the screen's edge.
    struct Rule
    {
        int m, d;
        int outerWidth, outerHeight; ///< 0: the window keeps its size
        bool toCorner;
    };
    static constexpr Rule rules[] = {
        { 8, 10, 640, 480, false }, // screens narrower than 800
        { 1, 1, 0, 0, false }, // the design size, laid out for a screen 600 pixels high
        { 100, 78, 1024, 768, true },
        { 100, 69, 1152, 864, true },
        { 100, 62, 1280, 1024, true },
        { 10, 5, 1600, 1200, true },
    };
    static constexpr QSize designScreen(800, 600);
    const auto size = [](const Rule &rule) {
        return rule.outerHeight > 0 ? QSize(rule.outerWidth, rule.outerHeight) : designScreen;
    };

    const int width = screen.Width();
    int chosen = 1;
    if (width < 800) {
        chosen = 0;
    } else {
        for (int i = 2; i < int(std::size(rules)); ++i) {
            if (rules[i].outerWidth == width)
                chosen = i;
        }
    }
    const QRect work = screen.WorkArea();
    while (chosen > 0
        && (size(rules[chosen]).height() > work.height()
            || size(rules[chosen]).width() > work.width()))
        --chosen;

    const Rule &rule = rules[chosen];
    window.ScaleBy(rule.m, rule.d);
    if (rule.outerHeight > 0) {
        window.SetOuterHeight(rule.outerHeight);
        window.SetOuterWidth(rule.outerWidth);
    }
    if (rule.toCorner) {
        window.SetLeft(work.left());
        window.SetTop(work.top());
    }
}
