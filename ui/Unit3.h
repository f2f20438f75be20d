#pragma once

#include "Window.h"

// The information window: who the game is for, its terms and how to reach its maker.
class TForm3 : public TWindow
{
    Q_OBJECT
public:
    TForm3();
};
