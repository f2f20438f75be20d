// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TWindow;

/// Fits a design-size window (800 x 600 at 96 ppi) to the window's screen.
void FitToScreen(TWindow &window);
