#pragma once

#include "app/Widgets.h"
#include "app/Window.h"

#include <QLabel>
#include <QPushButton>

// The previous-results window: the results file as it was when the game started.
class TForm4 : public TWindow
{
    Q_OBJECT
public:
    TForm4();

    void Button1Click();

protected:
    /// Loads the results file once; a missing file leaves the list empty for the whole run.
    void FormCreate() override;

private:
    QLabel *Label1;
    TListBox *ListBox1;
    QPushButton *Button1;
};
