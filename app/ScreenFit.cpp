#include "ScreenFit.h"

#include "Screen.h"
#include "Window.h"

#include <QFontMetricsF>

int TextHeight(const TWindow &window)
{
    // The character cell (ascent plus descent) rounded once, not per part: with Liberation Sans
    // at 16 px and DejaVu Sans at 11 px this gives the 18 and 13 the layouts were made with.
    return qRound(QFontMetricsF(window.Client()->font()).height());
}

void ApplyDensityStep(TWindow &window)
{
    const int ppi = Screen().PixelsPerInch();
    if (ppi != 96) {
        QFont font = window.Client()->font();
        font.setPixelSize(MulDiv(font.pixelSize(), ppi, 96));
        window.Client()->setFont(font);
    }
    const int height = TextHeight(window);
    if (height != window.StoredTextHeight())
        window.ScaleBy(height, window.StoredTextHeight());
}

void FitToScreen(TWindow &window)
{
    switch (Screen().PixelsPerInch()) {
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

    struct Rule
    {
        int width, m, d, outerWidth, outerHeight;
    };
    static constexpr Rule rules[] = {
        { 1024, 100, 78, 1024, 768 },
        { 1152, 100, 69, 1152, 864 },
        { 1280, 100, 62, 1280, 1024 },
        { 1600, 10, 5, 1600, 1200 },
    };
    const int width = Screen().Width();
    if (width < 800) {
        window.ScaleBy(8, 10);
        window.SetOuterHeight(480);
        window.SetOuterWidth(640);
        return;
    }
    for (const Rule &rule : rules) {
        if (width == rule.width) {
            window.ScaleBy(rule.m, rule.d);
            window.SetOuterHeight(rule.outerHeight);
            window.SetOuterWidth(rule.outerWidth);
            window.SetLeft(0);
            window.SetTop(0);
            return;
        }
    }
}
