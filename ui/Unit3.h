#pragma once

#include "Widgets.h"
#include "Window.h"

#include <QPlainTextEdit>
#include <QPushButton>

// The information window: who the game is for, its terms and how to reach its maker.
class TForm3 : public TWindow
{
    Q_OBJECT
public:
    TForm3();

    void Button1Click();

    /// The maker's notice, e-mail address and web address shown in the window.
    static const QString Notice;
    static const QString EMail;
    static const QString WebAddress;

private:
    QPushButton *Button1;
    TListBox *ListBox1;
    QPlainTextEdit *Memo2;
};
