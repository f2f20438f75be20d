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
/// Has a screen reader read the text out now; the notice keeps it until the next.
void Announce(TNotice *notice, const QString &text);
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
/// What a screen reader calls the widget; it is told of the change.
inline void SetSpoken(QWidget *widget, const QString &name)
{
    widget->setAccessibleName(name);
}
/// What a screen reader says of the widget after its name; it is told of the change.
inline void SetSpokenDescription(QWidget *widget, const QString &description)
{
    widget->setAccessibleDescription(description);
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
