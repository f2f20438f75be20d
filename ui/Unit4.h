// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Window.h"

class QLabel;
class QPushButton;
class TListBox;

// The previous-results window: the results file as it was when the game started.
class TForm4 : public TWindow
{
    Q_OBJECT
public:
    explicit TForm4(const TServices &services);

    void Button1Click();

protected:
    /// Loads the results file once; a missing file leaves the list empty for the whole run.
    void FormCreate() override;

private:
    TLayout layout();

    QLabel *Label1;
    TListBox *ListBox1;
    QPushButton *Button1;
};
