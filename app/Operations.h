// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Widgets.h"
#include "app/Window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

// The operations handlers act on windows and widgets with; nothing else changes the screen.

// Windows.
/// Shows the window, never minimised, raised and active. At its first showing its frame goes to
/// the screen's top-left corner, or to the middle for a centred window.
void Show(TWindow *window);
/// Runs the close handler, then hides; the main window ends the program instead.
void Close(TWindow *window);
void SetColor(TWindow *window, QColor color);

// Widgets of our own.
void SetColor(TGroupBox *group, QColor color);
void SetFill(TShape *shape, QColor fill);
void SetLines(TListBox *list, const QStringList &lines);
/// Shows the rows of a model, which the list takes over and asks only for the rows in sight.
void SetRows(TListBox *list, QAbstractItemModel *rows);
void SetInterval(TTimer *timer, int ms);
void Play(TMediaPlayer *player);

// The toolkit's widgets.
inline void SetVisible(QWidget *widget, bool visible)
{
    widget->setVisible(visible);
}
inline void SetEnabled(QAbstractButton *button, bool enabled)
{
    button->setEnabled(enabled);
}
inline QString GetText(const QLineEdit *edit)
{
    return edit->text();
}
inline QString GetText(const QLabel *label)
{
    return label->text();
}
inline void SetText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
}
inline void SetText(QLabel *label, const QString &text)
{
    label->setText(text);
    FitLabelToText(label);
}
