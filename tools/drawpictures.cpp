// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every picture of the game into a folder as PNG files, and with --icons the desktop's
// icons (icon-<size>.png and the scalable icon.svg) into another:
//   drawpictures [--report] [--icons ICONFOLDER] FOLDER

#include "tools/Drawings.h"
#include "tools/PictureBook.h"
#include "tools/Scene.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>

#include <cstdio>
#include <exception>

namespace {

// Draws the whole book, then writes each picture and, on request, the icons to disk, printing a
// line per file. The book is finished before any folder is made, so an error while drawing it
// leaves the disk untouched. The helpers report a failure on stderr and return false, which main()
// turns into exit code 1; files written by then stay in place.
bool makeFolder(const QString &folder)
{
    // mkpath() also creates missing parents and succeeds on a folder that exists, so the tool can
    // be run again.
    if (QDir().mkpath(folder))
        return true;
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
    return false;
}

bool writePng(const QString &file, const QImage &image)
{
    QImageWriter writer(file, "png");
    // For PNG, Qt's quality 0 is zlib's strongest compression.
    writer.setQuality(0);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
    return false;
}

bool writeIcons(const QString &folder)
{
    if (!makeFolder(folder))
        return false;
    for (int size : Drawings::iconThemeSizes()) {
        const QString name = QStringLiteral("icon-%1").arg(size);
        if (!writePng(QDir(folder).filePath(name + ".png"), Drawings::icon(size)))
            return false;
        std::printf("%-14s %3d x %3d\n", qPrintable(name), size, size);
    }
    QFile svg(QDir(folder).filePath("icon.svg"));
    // write() may only fill a buffer, so a full disk can show first in flush(); without that call
    // the loss would go unreported.
    if (!svg.open(QIODevice::WriteOnly) || svg.write(Drawings::iconSvg()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(svg.fileName()), qPrintable(svg.errorString()));
        return false;
    }
    std::printf("icon.svg       scalable\n");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool report = false;
    QString folder;
    QString iconFolder;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--report")
            report = true;
        else if (QString(argv[i]) == "--icons" && i + 1 < argc)
            iconFolder = QString::fromLocal8Bit(argv[++i]);
        else
            folder = QString::fromLocal8Bit(argv[i]);
    }
    // Checked before any drawing; exit code 2 sets a wrong call apart from work that failed, which
    // gives 1.
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: drawpictures [--report] [--icons ICONFOLDER] FOLDER\n");
        return 2;
    }
    try {
        const PictureBook book;
        if (!makeFolder(folder))
            return 1;
        for (const PictureBook::Picture &p : book.pictures()) {
            if (!writePng(QDir(folder).filePath(p.name + ".png"), p.image))
                return 1;
            std::printf("%-14s %3d x %3d  %3d colours\n", qPrintable(p.name), p.image.width(),
                p.image.height(), colourCount(p.image));
        }
        if (!iconFolder.isEmpty() && !writeIcons(iconFolder))
            return 1;
        // Printed last, so it follows the list of files, and a failed write ends the run before
        // it.
        if (report) {
            for (const QString &line : book.eatingReport())
                std::printf("%s\n", qPrintable(line));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "drawpictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
