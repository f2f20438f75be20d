#pragma once

class QWidget;
class TWindow;

/// The window library's step at load: at another density than 96 the window font grows with it,
/// and when the text height then differs from the stored one the children and the client area
/// are scaled to match.
void ApplyDensityStep(TWindow &window);

/// Fits a design-size window (800 x 600 at 96 ppi) to the screen at hand.
void FitToScreen(TWindow &window);

/// The height of "0" in the window font, the measure the layout stored.
int TextHeight(const TWindow &window);

/// Self-sizing labels and the bordered answer field under parent take the size of their font.
void FollowFonts(QWidget *parent);
