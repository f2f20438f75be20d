#pragma once

#include "Window.h"

// The previous-results window: the results file as it was when the game started.
class TForm4 : public TWindow
{
    Q_OBJECT
public:
    TForm4();
};
