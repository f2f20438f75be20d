// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PictureBook.h"

#include "assets/IceCreams.h"
#include "tools/Drawings.h"

// Draws every picture once in the constructor and keeps them in a list; picture() searches it from
// the front, so with equal names the first entry wins.
PictureBook::PictureBook()
{
    m_pictures = {
        { "bildbakgrund", Drawings::background(), 16 },
        { "bildlogo", Drawings::logo(), 256 },
        { "lampaslackt", Drawings::lamp(false), 256 },
        { "lampatand", Drawings::lamp(true), 256 },
        { "knappkolla", Drawings::checkGlyph(), 16 },
        { "icon", Drawings::icon(), 16 },
    };
    const Drawings::IceCreams iceCreams = Drawings::iceCreams();
    // The limit is only recorded here and changes no image: the picture named after LastBite gets
    // 16, the rest 256.
    for (const auto &[name, image] : iceCreams.pictures)
        m_pictures.push_back({ name, image, name == IceCreams::LastBite.name ? 16 : 256 });
    m_eatingReport = iceCreams.report;
}

QImage PictureBook::picture(const QString &name) const
{
    for (const Picture &p : m_pictures) {
        if (p.name == name)
            return p.image;
    }
    return {};
}
