#pragma once

#include "app/Widgets.h"
#include "app/Window.h"

#include <QAbstractButton>
#include <QLabel>

// The operations handlers use on windows and widgets; nothing else touches the screen.

inline void SetVisible(QWidget *widget, bool visible)
{
    widget->setVisible(visible);
}
inline void SetEnabled(QAbstractButton *button, bool enabled)
{
    button->setEnabled(enabled);
}
inline void SetColor(TGroupBox *group, QColor color)
{
    group->SetColor(color);
}
inline void SetColor(TWindow *window, QColor color)
{
    window->SetColor(color);
}
inline void SetFill(TShape *shape, QColor color)
{
    shape->SetFill(color);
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
}
inline void Show(TWindow *window)
{
    window->Show();
}
inline void Close(TWindow *window)
{
    window->Close();
}
inline void SetInterval(TTimer *timer, int ms)
{
    timer->SetInterval(ms);
}
inline void Play(TMediaPlayer *player)
{
    player->Play();
}
