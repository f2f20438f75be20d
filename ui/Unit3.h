#pragma once

#include "app/Widgets.h"
#include "app/Window.h"

#include <QPlainTextEdit>
#include <QPushButton>

// The information window: who the game is for, its terms and how to reach its maker.
class TForm3 : public TWindow
{
    Q_OBJECT
public:
    TForm3();

    void Button1Click();

private:
    QPushButton *Button1;
    TListBox *ListBox1;
    QPlainTextEdit *Memo2;
};
