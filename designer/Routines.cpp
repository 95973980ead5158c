/*
 * Builds the shared routines on an Interaction, so the same code drives real Qt dialogs or
 * scripted ones. The start directory is the current directory at construction; the help documents
 * are searched for from it, and the file dialog puts back whichever current directory it may have
 * changed. The list helpers act only on the first selected item.
 */
#include "Routines.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "Engine.h"
#include "NameDescrDialog.h"
#include "Texts.h"

#ifndef ORVEN_HELP_DIR
// Left empty, the lookup of the installed help documents is skipped.
#define ORVEN_HELP_DIR ""
#endif

namespace orven::designer {

Routines::Routines(Interaction& interaction, QWidget* window)
    : ui_(interaction), window_(window), startDirectory_(QDir::currentPath()) {}

int Routines::showModal(QDialog& dialog) {
    return ui_.showModal(dialog);
}

NameAndDescription Routines::askNameAndDescription(const QString& title, const QString& name,
                                                   const QString& description, int maxName,
                                                   int maxDescription) {
    NameAndDescription out;
    NameDescrDialog dialog(*this, window_);
    dialog.prepare(title, name, description, maxName, maxDescription);
    // A rejected dialog returns accepted false with an empty name and description.
    if (showModal(dialog) != QDialog::Accepted) {
        return out;
    }
    out.accepted = true;
    out.name = dialog.name();
    out.description = dialog.description();
    // The placeholder is put in before the check, so the check always sees a non-empty
    // description.
    if (out.description.isEmpty()) {
        out.description = QStringLiteral("<no description>");
    }
    // An invalid description only brings a warning; the result is still accepted with it.
    if (!engine::isValidDescription(out.description)) {
        warning(
            QStringLiteral("*** EXPERIMENTAL VALIDATION SERVICE ***"),
            QStringLiteral("From ORVEN MD v1.31, you are encouraged to enter valid descriptions!"));
    }
    return out;
}

QString Routines::askFileName(const QString& title, FileMode mode, const QString& pattern,
                              const QString& proposed) {
    // The file dialog may change the working directory; setting it back keeps relative paths
    // resolved as before.
    const QString before = QDir::currentPath();
    QString path = ui_.fileName(title, mode, pattern, proposed);
    QDir::setCurrent(before);
    return path;
}

QString Routines::helpFilePath(HelpDocument document) const {
    // The initial value covers a HelpDocument value the switch does not name.
    const char* name = "orvenmd.html";
    switch (document) {
        case HelpDocument::Designer:
            name = "orvenmd.html";
            break;
        case HelpDocument::Odl:
            name = "odl.html";
            break;
        case HelpDocument::Atoms:
            name = "quenoratoms.html";
            break;
        case HelpDocument::Robotics:
            name = "voxl.html";
            break;
    }
    // With start directory d, the ODL help is first looked for as d/help/odl.html.
    const QString inStart = QDir(startDirectory_).filePath(QStringLiteral("help/") + name);
    if (QFileInfo::exists(inStart)) {
        return inStart;
    }
    const QString installed = QDir(QStringLiteral(ORVEN_HELP_DIR)).filePath(name);
    if (!QStringLiteral(ORVEN_HELP_DIR).isEmpty() && QFileInfo::exists(installed)) {
        return installed;
    }
    // When neither file exists, the start-directory path is returned, so openHelp's warning names
    // it.
    return inStart;
}

void Routines::openHelp(HelpDocument document) {
    const QString path = helpFilePath(document);
    if (!QFileInfo::exists(path)) {
        warning(QStringLiteral("Help"), "The help document " + path + " was not found.");
        return;
    }
    if (!ui_.openDocument(QUrl::fromLocalFile(path))) {
        warning(QStringLiteral("Help"),
                "The help document " + path + " could not be opened: the file cannot be read.");
    }
}

// Blanks are trimmed; empty when nothing is selected.
QString Routines::selectedListText(const QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    if (items.isEmpty()) {
        return {};
    }
    return trimBlanks(items.front()->text());
}

void Routines::replaceSelectedListText(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    if (!items.isEmpty()) {
        items.front()->setText(text);
    }
}

void Routines::removeSelectedListItem(QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    if (!items.isEmpty()) {
        // takeItem only detaches the item from the list; delete frees it.
        delete list->takeItem(list->row(items.front()));
    }
}

}  // namespace orven::designer
