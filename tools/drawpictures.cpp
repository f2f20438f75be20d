// Draws every picture of the game into a folder as PNG files: drawpictures [--report] FOLDER

#include "tools/PictureBook.h"
#include "tools/Scene.h"

#include <QDir>
#include <QImageWriter>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    bool report = false;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--report")
            report = true;
        else
            folder = QString::fromLocal8Bit(argv[i]);
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: drawpictures [--report] FOLDER\n");
        return 2;
    }
    try {
        const PictureBook book;
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
            return 1;
        }
        for (const PictureBook::Picture &p : book.pictures()) {
            const QString file = QDir(folder).filePath(p.name + ".png");
            QImageWriter writer(file, "png");
            // For PNG, Qt's quality 0 is zlib's strongest compression.
            writer.setQuality(0);
            if (!writer.write(p.image)) {
                std::fprintf(
                    stderr, "%s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
                return 1;
            }
            std::printf("%-14s %3d x %3d  %3d colours\n", qPrintable(p.name), p.image.width(),
                p.image.height(), colourCount(p.image));
        }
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
