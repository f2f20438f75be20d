// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Window.h"

class QPlainTextEdit;
class QPushButton;
class TListBox;

// The information window: who the game is for, its terms and how to reach its maker.
class TForm3 : public TWindow
{
    Q_OBJECT
public:
    explicit TForm3(const TServices &services);

    void Button1Click();

private:
    TLayout layout();

    QPushButton *Button1;
    TListBox *ListBox1;
    QPlainTextEdit *Memo2;
};
