#pragma once

#include "app/Widgets.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

/// One row of a window's layout table, from which the widget is built.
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

    TRow(QString name, Kind kind, QRect place)
        : name(std::move(name))
        , kind(kind)
        , place(place)
    { }

    TRow &In(QString group)
    {
        parent = std::move(group);
        return *this;
    }
    TRow &Text(QString value)
    {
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
        fill = fillColor;
        pen = penColor;
        penWidth = width;
        return *this;
    }
    TRow &Picture(QString resource)
    {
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
    TRow &MaxLength(int value)
    {
        maxLength = value;
        return *this;
    }
    TRow &ReadOnly()
    {
        readOnly = true;
        return *this;
    }
    TRow &WithBorder()
    {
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
        transparent = true;
        return *this;
    }
    TRow &AutoSize()
    {
        autoSize = true;
        return *this;
    }
    TRow &WordWrap()
    {
        wordWrap = true;
        return *this;
    }
    TRow &Etched()
    {
        etched = true;
        return *this;
    }
    TRow &RowHeight(int px)
    {
        rowHeight = px;
        return *this;
    }
    TRow &Lines(QStringList value)
    {
        lines = std::move(value);
        return *this;
    }

    QString name;
    Kind kind;
    QRect place;
    QString parent;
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
};

using TLayout = std::vector<TRow>;
