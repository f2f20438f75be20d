#include "app/ScreenFit.h"

#include "app/Screen.h"
#include "app/Window.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>
#include <iterator>

int TextHeight(const TWindow &window)
{
    return CellHeight(window.Client()->font());
}

void FollowFonts(QWidget *parent)
{
    for (QLabel *label : parent->findChildren<QLabel *>()) {
        if (!label->property("autoSize").toBool())
            continue;
        // A self-sizing label is as wide as its text and as high as the text height.
        const QFontMetricsF metrics(label->font());
        if (label->wordWrap()) {
            label->resize(label->width(), label->heightForWidth(label->width()));
        } else {
            label->resize(static_cast<int>(std::ceil(metrics.horizontalAdvance(label->text()))),
                CellHeight(label->font()));
        }
    }
    for (TEdit *edit : parent->findChildren<TEdit *>()) {
        if (edit->HeightFollowsFont())
            edit->FitHeightToFont();
    }
}

void ApplyDensityStep(TWindow &window)
{
    const int ppi = Screen().PixelsPerInch();
    QFont font = window.Client()->font();
    if (ppi != 96) {
        font.setPixelSize(MulDiv(font.pixelSize(), ppi, 96));
        window.Client()->setFont(font);
    }
    const int height = TextHeight(window);
    if (height == window.StoredTextHeight())
        return;
    window.ScaleBy(height, window.StoredTextHeight());
    // Here the library scales the children and the client area only; the window font has
    // already grown with the density.
    window.Client()->setFont(font);
    FollowFonts(window.Client());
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

    // The width rules, smallest first. A rule whose height the screen cannot hold gives way to
    // the next smaller one that fits, so that no part of the window is below the screen's edge.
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
    static constexpr int designScreenHeight = 600;
    const auto height = [](const Rule &rule) {
        return rule.outerHeight > 0 ? rule.outerHeight : designScreenHeight;
    };

    const int width = Screen().Width();
    int chosen = 1;
    if (width < 800) {
        chosen = 0;
    } else {
        for (int i = 2; i < int(std::size(rules)); ++i) {
            if (rules[i].outerWidth == width)
                chosen = i;
        }
    }
    while (chosen > 0 && height(rules[chosen]) > Screen().Height())
        --chosen;

    const Rule &rule = rules[chosen];
    window.ScaleBy(rule.m, rule.d);
    if (rule.outerHeight > 0) {
        window.SetOuterHeight(rule.outerHeight);
        window.SetOuterWidth(rule.outerWidth);
    }
    if (rule.toCorner) {
        window.SetLeft(0);
        window.SetTop(0);
    }
}
