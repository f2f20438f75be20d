#include "app/ScreenFit.h"

#include "app/Screen.h"
#include "app/Window.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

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
