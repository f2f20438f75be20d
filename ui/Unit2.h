#pragma once

#include "Window.h"

// The reward window: the child picks an ice cream and watches it being eaten.
class TForm2 : public TWindow
{
    Q_OBJECT
public:
    TForm2();

protected:
    void FormCreate() override;
    void FormClose() override;
};
