// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Widgets.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

/// One row of a window's layout table, from which the widget is built. A row binds the window's
/// member for its widget, so the handlers reach it by a name the compiler checks.
struct TRow
{
    enum class Kind
    {
        Label,
        Edit,
        Button,
        BitBtn,
        Group,
        Circle,
        Square,
        Picture,
        List,
        Memo
    };
    enum class Border
    {
        None,
        Single
    };
    /// The options only some kinds of widget have. The window refuses a row that sets one its
    /// kind lacks, naming the widget, rather than leave it unused.
    enum class Only : unsigned
    {
        Text = 1u << 0,
        WordWrap = 1u << 1,
        AutoSize = 1u << 2,
        Transparent = 1u << 3,
        LabelFor = 1u << 4,
        WithBorder = 1u << 5,
        ReadOnly = 1u << 6,
        MaxLength = 1u << 7,
        UpperCase = 1u << 8,
        Accepts = 1u << 9,
        Picture = 1u << 10,
        Etched = 1u << 11,
        FillPen = 1u << 12,
        RowHeight = 1u << 13,
        Lines = 1u << 14
    };

    TRow(QString name, Kind kind, QRect place)
        : name(std::move(name))
        , kind(kind)
        , place(place)
    { }

    /// The widget goes into the group a row above bound to group.
    TRow &In(TGroupBox *const &group)
    {
        parent = &group;
        return *this;
    }
    /// Sets member to the widget once it is built; a member of another kind is a programming
    /// error, raised when the window is built.
    template <class W> TRow &Bind(W *&member)
    {
        bind = [&member, name = name](QWidget *widget) {
            member = qobject_cast<W *>(widget);
            if (!member)
                throw std::logic_error("widget " + name.toStdString() + " is of another kind");
        };
        return *this;
    }
    TRow &Text(QString value)
    {
        only |= unsigned(Only::Text);
        text = std::move(value);
        return *this;
    }
    TRow &Font(QString family, int px, bool isBold = false)
    {
        font = TFontLook { std::move(family), px, isBold };
        return *this;
    }
    TRow &Color(QColor value)
    {
        color = value;
        return *this;
    }
    TRow &Background(QColor value)
    {
        background = value;
        return *this;
    }
    TRow &FillPen(QColor fillColor, QColor penColor, int width)
    {
        only |= unsigned(Only::FillPen);
        fill = fillColor;
        pen = penColor;
        penWidth = width;
        return *this;
    }
    TRow &Picture(QString resource)
    {
        only |= unsigned(Only::Picture);
        picture = std::move(resource);
        return *this;
    }
    TRow &Hidden()
    {
        visible = false;
        return *this;
    }
    TRow &Disabled()
    {
        enabled = false;
        return *this;
    }
    /// An edit field that turns letters into capitals.
    TRow &UpperCase()
    {
        only |= unsigned(Only::UpperCase);
        upperCase = true;
        return *this;
    }
    /// An edit field that refuses the characters accepts says no to.
    TRow &Accepts(std::function<bool(QChar)> filter)
    {
        only |= unsigned(Only::Accepts);
        accepts = std::move(filter);
        return *this;
    }
    TRow &MaxLength(int value)
    {
        only |= unsigned(Only::MaxLength);
        maxLength = value;
        return *this;
    }
    TRow &ReadOnly()
    {
        only |= unsigned(Only::ReadOnly);
        readOnly = true;
        return *this;
    }
    TRow &WithBorder()
    {
        only |= unsigned(Only::WithBorder);
        border = Border::Single;
        return *this;
    }
    TRow &TabStop(int order)
    {
        tabOrder = order;
        return *this;
    }
    TRow &Transparent()
    {
        only |= unsigned(Only::Transparent);
        transparent = true;
        return *this;
    }
    TRow &AutoSize()
    {
        only |= unsigned(Only::AutoSize);
        autoSize = true;
        return *this;
    }
    TRow &WordWrap()
    {
        only |= unsigned(Only::WordWrap);
        wordWrap = true;
        return *this;
    }
    TRow &Etched()
    {
        only |= unsigned(Only::Etched);
        etched = true;
        return *this;
    }
    TRow &RowHeight(int px)
    {
        only |= unsigned(Only::RowHeight);
        rowHeight = px;
        return *this;
    }
    TRow &Lines(QStringList value)
    {
        only |= unsigned(Only::Lines);
        lines = std::move(value);
        return *this;
    }
    /// What a screen reader says the widget is, where its text or picture does not say it.
    TRow &Spoken(QString name)
    {
        spoken = std::move(name);
        return *this;
    }
    /// A label that names the field a row binds to member: a screen reader reads it with the
    /// field.
    template <class W> TRow &LabelFor(W *const &member)
    {
        only |= unsigned(Only::LabelFor);
        labelled = [&member]() -> QWidget * { return member; };
        return *this;
    }

    QString name;
    Kind kind;
    QRect place;
    TGroupBox *const *parent = nullptr; ///< none: the client area
    std::function<void(QWidget *)> bind;
    QString text;
    std::optional<TFontLook> font;
    std::optional<QColor> color;
    std::optional<QColor> background;
    QColor fill = Qt::white;
    QColor pen = Qt::black;
    int penWidth = 1;
    QString picture;
    bool visible = true;
    bool enabled = true;
    bool upperCase = false;
    std::function<bool(QChar)> accepts;
    int maxLength = 0;
    bool readOnly = false;
    Border border = Border::None;
    int tabOrder = -1; ///< -1: not a tab stop
    bool transparent = false;
    bool autoSize = false;
    bool wordWrap = false;
    bool etched = false;
    int rowHeight = 16;
    QStringList lines;
    QString spoken;
    std::function<QWidget *()> labelled; ///< the field this label names, once it is built
    unsigned only = 0; ///< the Only options set
};

using TLayout = std::vector<TRow>;
