// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

// Every picture of the game, drawn from our own shapes. Each is named after the widget that
// shows it; a bite shared by every ice cream keeps its one name (m2d, m2e, m2f), and
// "icon" is the program icon.
class PictureBook
{
public:
    struct Picture
    {
        QString name;
        QImage image; ///< 8-bit palette
        int maxColours; ///< 16 or 256, as the layout asks
    };

    /// Draws them all; throws std::runtime_error when a bite would not fit its ice cream.
    PictureBook();

    const std::vector<Picture> &pictures() const { return m_pictures; }
    /// A null image for a name not in the book.
    QImage picture(const QString &name) const;
    /// What each bite leaves of each scoop and of the cone, for whoever retouches the bites.
    const QStringList &eatingReport() const { return m_eatingReport; }

private:
    std::vector<Picture> m_pictures;
    QStringList m_eatingReport;
};
