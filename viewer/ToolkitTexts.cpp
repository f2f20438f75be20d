// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/ToolkitTexts.h"

#include "app/SwedishToolkit.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstring>

namespace {

// Supplies Swedish for Qt's own dialog texts from a constant table of context, source and
// translation. TDialogTexts looks a text up in that table, and LoadViewerToolkitTexts() installs
// it on top of the translations that LoadSwedishToolkitTexts() loads. The order of the two
// installs decides which one answers first.
struct TText
{
    const char *context;
    const char *source;
    const char *swedish;
};

// Qt 6's texts by the context and source Qt asks for them with. The dialog buttons moved from
// QDialogButtonBox to QPlatformTheme in Qt 5, where the older qt_sv.qm no longer finds them.
constexpr TText Texts[] = {
    { "QPlatformTheme", "OK", "OK" },
    { "QPlatformTheme", "Save", "Spara" },
    { "QPlatformTheme", "Save All", "Spara alla" },
    { "QPlatformTheme", "Open", "Öppna" },
    { "QPlatformTheme", "&Yes", "&Ja" },
    { "QPlatformTheme", "Yes to &All", "Ja till &alla" },
    { "QPlatformTheme", "&No", "&Nej" },
    { "QPlatformTheme", "N&o to All", "N&ej till alla" },
    { "QPlatformTheme", "Abort", "Avbryt" },
    { "QPlatformTheme", "Retry", "Försök igen" },
    { "QPlatformTheme", "Ignore", "Ignorera" },
    { "QPlatformTheme", "Close", "Stäng" },
    { "QPlatformTheme", "Cancel", "Avbryt" },
    { "QPlatformTheme", "Discard", "Förkasta" },
    { "QPlatformTheme", "Help", "Hjälp" },
    { "QPlatformTheme", "Apply", "Verkställ" },
    { "QPlatformTheme", "Reset", "Återställ" },
    { "QPlatformTheme", "Restore Defaults", "Återställ standardvärden" },
    { "QFileDialog", "Look in:", "Leta i:" },
    { "QFileDialog", "Go back", "Gå tillbaka" },
    { "QFileDialog", "Go forward", "Gå framåt" },
    { "QFileDialog", "Go to the parent directory", "Gå till mappen ovanför" },
    { "QFileDialog", "Create a New Folder", "Skapa en ny mapp" },
    { "QFileDialog", "Change to list view mode", "Visa som lista" },
    { "QFileDialog", "Change to detail view mode", "Visa med detaljer" },
    { "QFileDialog", "Sidebar", "Sidopanel" },
    { "QFileDialog", "List of places and bookmarks", "Platser och bokmärken" },
    { "QFileDialog", "Files", "Filer" },
    { "QFileDialog", "&New Folder", "&Ny mapp" },
    { "QFileDialog", "Show ", "Visa " },
    { "QFileDialog", "Recent Places", "Senaste platser" },
    { "QFileDialog", "Are you sure you want to delete '%1'?", "Vill du verkligen ta bort \"%1\"?" },
    { "QFileSystemModel", "Computer", "Dator" },
    { "QAbstractFileIconProvider", "Drive", "Enhet" },
    { "QAbstractFileIconProvider", "Folder", "Mapp" },
    { "QAbstractFileIconProvider", "Unknown", "Okänd" },
};

// A translator without a .qm file: it answers from the table by a linear search, which is enough
// for a few dozen entries. Disambiguation and plural number are ignored.
class TDialogTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *source, const char * /*disambiguation*/,
        int /*n*/) const override
    {
        // strcmp() must not be given a null pointer.
        if (!context || !source)
            return {};
        for (const TText &text : Texts) {
            // Context and source must both match: "Cancel" is answered for QPlatformTheme but not
            // for another class that asks with the same word.
            if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, source) == 0)
                return QString::fromUtf8(text.swedish);
        }
        // A null string tells Qt that the text is unknown here, so it asks the translator
        // installed before this one.
        return {};
    }

    // The base class judges by its loaded .qm data, of which this object has none, and would call
    // itself empty.
    bool isEmpty() const override { return false; }
};

} // namespace

bool LoadViewerToolkitTexts(QCoreApplication &application, const QString &folder)
{
    // The result is held back instead of returned at once, because the table has to be installed
    // whether or not the file was found. The application object becomes the table's parent and
    // deletes it.
    const bool found = LoadSwedishToolkitTexts(application, folder);
    // Installed last, so asked first: what it does not know goes on to qt_sv.qm.
    QCoreApplication::installTranslator(new TDialogTexts(&application));
    return found;
}
