/*
 * Keeps the list of external entries of one kind in the current module and lets the user change
 * it, with pickers for choosing files. ExternalObjectsDialog mirrors the engine row by row: row i
 * is engine position i, a change is written to the engine first, and the row is then redrawn from
 * what the engine reads back. Each row shows a marked or plain text and keeps its path, name and
 * timestamp under kEntryRole; a marked row is also selected. AskExternalObjectDialog picks one
 * file and AskManyExternalObjectsDialog several, both through a FileBrowser that drives their
 * drive, directory and file lists and shares the last browsed directory through lastBrowsed.
 * Callers show a picker modally and read its fields only when its flag is 1, which its OK sets.
 */
#include "ExternalObjects.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "Engine.h"
#include "Routines.h"
#include "SmallDialogs.h"
#include "Texts.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer {

namespace {

// The last directory browsed by either picker; empty before the first.
QString& lastBrowsed() {
    // Function-local static, so every FileBrowser of both picker kinds shares one value for the
    // life of the program; FileBrowser updates it on each pathChanged.
    static QString dir;
    return dir;
}

QString dateOfFile(const QString& path) {
    // The engine's date text trimmed, as the timestamp fields show it; empty when the engine
    // cannot read the file.
    return trimBlanks(engine::dateOfFile(path));
}

// Role under which setItem stores a row's path, name and timestamp as a three-item QStringList.
constexpr int kEntryRole = Qt::UserRole;

// The engine keeps "\" separators in the paths it stores; they are shown
// and handed back in the platform's own form.
QString shownPath(const QString& enginePath) {
#ifdef Q_OS_WIN
    return enginePath;
#else
    // Elsewhere each "\" becomes "/", e.g. "lib\x\a.o" shows as "lib/x/a.o".
    QString path = enginePath;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
}

}  // namespace

// Decides whether AskExternalObjectDialog::ok must ask for confirmation. Empty paths and paths
// starting with "." are never taken as absolute.
bool isAbsoluteExternalPath(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1Char('.'))) {
        return false;
    }
#ifdef Q_OS_WIN
    if (path.startsWith(QLatin1Char('\\'))) {
        return true;
    }
    // The drive form needs a letter followed by ":\", e.g. "C:\lib" is true while "C:lib" and "C:"
    // are false.
    return path.size() >= 3 && path.mid(1, 2) == QLatin1String(":\\");
#else
    // Elsewhere only a leading "/" counts.
    return path.startsWith(QLatin1Char('/'));
#endif
}

// ---- Dialog_externalobjects -------------------------------------------------------

ExternalObjectsDialog::ExternalObjectsDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_externalobjects"),
                 QStringLiteral("External Object List"), QStringLiteral("Check_changed")) {
    auto* layout = new QVBoxLayout(this);
    labelCount_ = new QLabel(this);
    labelCount_->setObjectName(QStringLiteral("Label_externallist"));
    // Hidden label mirroring kind_ as text, kept in step by setKind; it starts at "0".
    labelType_ = new QLabel(QStringLiteral("0"), this);
    labelType_->setObjectName(QStringLiteral("Label_typeext"));
    labelType_->hide();
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("List_ExternalObjects"));
    // Multi-selection is needed by remove and reload, which act on every selected row, and because
    // marked rows are shown as selected.
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(labelCount_);
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    struct B {
        const char* name;
        const char* caption;
        void (ExternalObjectsDialog::*command)();
    };
    // Each row names the button object, its caption and the slot it triggers; the loop below adds
    // and connects them in this order.
    const B commands[] = {
        {"Command_add", "Add One", &ExternalObjectsDialog::addOne},
        {"Command_AddMany", "Add Many", &ExternalObjectsDialog::addMany},
        {"Command_edit", "Edit", &ExternalObjectsDialog::edit},
        {"Command_remove", "Erase", &ExternalObjectsDialog::remove},
        {"Command_clearall", "Erase all", &ExternalObjectsDialog::clearAll},
        {"Command_reload", "Reload", &ExternalObjectsDialog::reload},
        {"Command_export", "Export", &ExternalObjectsDialog::exportFiles},
        {"Command_selectall", "Select All", &ExternalObjectsDialog::selectAll},
        {"Command_deselect", "Deselect", &ExternalObjectsDialog::deselect},
        {"Command_unmark", "Unmark", &ExternalObjectsDialog::unmark},
    };
    for (const B& b : commands) {
        QPushButton* pb = button(QString::fromLatin1(b.name), QString::fromLatin1(b.caption));
        buttons->addWidget(pb);
        connect(pb, &QPushButton::clicked, this, b.command);
    }
    buttons->addStretch();
    QPushButton* close = button(QStringLiteral("Command_close"), QStringLiteral("Close"));
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addLayout(buttons);
    layout->addLayout(row, 1);
    auto* notes = new QLabel(
        QStringLiteral("HINTS in the case of C++ language:\n"
                       "-C externals should be wrapped in extern \"C\" declarations.\n"
                       "-In the case of including objects, they should be protected against "
                       "multiple inclusion.\n"
                       "-If a .obj/.lib is added, it must be compiled with MultiThreaded DLL "
                       "option.\n"
                       "-CAUTION: the paths of the files cannot contain the characters [, ] or @."),
        this);
    notes->setObjectName(QStringLiteral("Label_hints"));
    notes->setWordWrap(true);
    layout->addWidget(notes);
    // A double-click edits just that row: the selection is replaced by the clicked item, with list
    // signals blocked meanwhile, and edit takes the first selected row.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        QSignalBlocker block(list_);
        list_->clearSelection();
        item->setSelected(true);
        edit();
    });
    // Flag 0 until a change reaching the engine sets it to 1.
    setFlag(0);
    updateCount();
    resize(720, 420);
}

void ExternalObjectsDialog::setKind(int kind) {
    // kind_ is passed to every engine call of this dialog, so it must be set before the list is
    // filled.
    kind_ = kind;
    labelType_->setText(QString::number(kind));
}

// Builds "*(name) @ [path] : timestamp", with "*" for a marked row and a space otherwise, e.g.
// "*(a.obj) @ [C:\x] : 12"; readexternalentry's fallback parse depends on these fixed separators.
QString ExternalObjectsDialog::itemText(const ExternalEntryText& entry, bool mark) {
    return QString(mark ? QLatin1Char('*') : QLatin1Char(' ')) + "(" + trimBlanks(entry.name) +
           ") @ [" + trimBlanks(entry.path) + "] : " + trimBlanks(entry.timestamp);
}

void ExternalObjectsDialog::setItem(QListWidgetItem* item, const ExternalEntryText& entry,
                                    bool mark) {
    item->setText(itemText(entry, mark));
    // The parts are kept beside the text, so that names holding ")" or "]"
    // read back whole.
    item->setData(kEntryRole, QStringList{entry.path, entry.name, entry.timestamp});
    // The selection doubles as the mark, so rows needing attention stand out.
    item->setSelected(mark);
}

void ExternalObjectsDialog::updateCount() {
    const int n = list_->count();
    // Exactly one entry gets the singular wording; zero and more get the plural.
    labelCount_->setText(n == 1 ? QStringLiteral("There is 1 external object in the list:")
                                : "There are " + QString::number(n) +
                                      " external objects in the list:");
}

// Reads 0-based position of kind_ from the engine, trims the parts and turns the path into the
// platform's form with shownPath. On false, entry is left untouched.
bool ExternalObjectsDialog::readEngineEntry(int position, ExternalEntryText& entry) const {
    const std::optional<engine::ExternalEntry> read = engine::externalEntry(kind_, position);
    if (!read) {
        return false;
    }
    entry = {shownPath(trimBlanks(read->path)), trimBlanks(read->name), trimBlanks(read->date)};
    return true;
}

// Rebuilds every row from the engine in engine order and returns how many rows came out marked.
// Entries the engine fails to give become placeholder rows that are always marked. With checktime,
// a read entry is marked when CheckModificationsDataEntry returns 0, or 2 when countinexistent is
// set; any other result leaves it plain.
int ExternalObjectsDialog::updatelistofexternals(bool checktime, bool countinexistent) {
    const int n = NumberOfExternalDataEntries(kind_);
    list_->clear();
    int marked = 0;
    for (int j = 0; j < n; ++j) {
        ExternalEntryText entry;
        bool mark = false;
        if (!readEngineEntry(j, entry)) {
            entry = {QStringLiteral("<retrieving external entry>"), QStringLiteral("<ERROR>"),
                     QStringLiteral("0")};
            mark = true;
        } else if (checktime) {
            const int r = CheckModificationsDataEntry(kind_, j);
            mark = r == 0 || (r == 2 && countinexistent);
        }
        if (mark) {
            ++marked;
        }
        // addtomodule is false: rows are only drawn here, nothing is written back.
        addexternalobjecttolist(entry.path, entry.name, entry.timestamp, false, mark);
    }
    updateCount();
    return marked;
}

// Appends a row. With addtomodule the entry is first stored in the engine at the position equal to
// the row count, which keeps row i and engine position i in step as long as the list mirrors the
// engine. On engine failure a warning is shown, no row is added and false is returned.
bool ExternalObjectsDialog::addexternalobjecttolist(const QString& path, const QString& name,
                                                    const QString& timestamp, bool addtomodule,
                                                    bool mark) {
    ExternalEntryText entry{path, name, timestamp};
    if (addtomodule) {
        const int position = list_->count();
        if (!engine::setExternalEntry(kind_, position, path, name)) {
            routines_.warning(QStringLiteral("Updating External Data"),
                              QStringLiteral("Error adding external data. Maybe file does not "
                                             "exist?"));
            return false;
        }
        // The row shows what the engine stored, its path form and date; if this read fails, the
        // row keeps the given values. An entry just written is never marked.
        readEngineEntry(position, entry);
        mark = false;
    }
    auto* item = new QListWidgetItem;
    list_->addItem(item);
    setItem(item, entry, mark);
    updateCount();
    return true;
}

// position is 1-based: 1 reads row 0. A missing row gives an empty entry.
ExternalEntryText ExternalObjectsDialog::readexternalentry(int position) const {
    QListWidgetItem* item = list_->item(position - 1);
    if (item == nullptr) {
        return {};
    }
    const QStringList parts = item->data(kEntryRole).toStringList();
    if (parts.size() == 3) {
        return {parts[0], parts[1], parts[2]};
    }
    // An item without its parts: split its text.
    const QString text = item->text();
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    const qsizetype bracket = close < 0 ? -1 : text.indexOf(QLatin1Char(']'), close);
    if (close < 0 || bracket < 0) {
        return {};
    }
    // Splits on itemText's fixed separators: the name runs from index 2 to ")", the path starts 5
    // characters after it (") @ [") and the timestamp 4 after "]" ("] : "). E.g. "*(a.obj) @
    // [C:\x] : 12": close is 7, the path starts at 12 with length 16-7-5=4, giving "C:\x", and the
    // timestamp starts at 20, giving "12".
    return {text.mid(close + 5, bracket - close - 5), text.mid(2, close - 2),
            text.mid(bracket + 4)};
}

// Rows in ascending order; remove and reload walk them backwards.
QList<int> ExternalObjectsDialog::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->isSelected()) {
            rows << i;
        }
    }
    return rows;
}

void ExternalObjectsDialog::addOne() {
    auto picker = std::make_unique<AskExternalObjectDialog>(routines_, this);
    picker->setFields(QString(), QString(), QString());
    routines_.showModal(*picker);
    if (picker->flag() != 1) {
        return;
    }
    const QString path = picker->path();
    const QString name = picker->fileName();
    const QString timestamp = picker->timestamp();
    // The fields are copied out before the picker is destroyed.
    picker.reset();
    addexternalobjecttolist(path, name, timestamp, true, false);
    setFlag(1);
}

void ExternalObjectsDialog::addMany() {
    auto picker = std::make_unique<AskManyExternalObjectsDialog>(routines_, this);
    routines_.showModal(*picker);
    if (picker->flag() != 1) {
        return;
    }
    // Each selected file is added in list order as directory, name and date; one the engine
    // refuses is warned about and skipped, and the rest still go in.
    for (int i = 0; i < picker->NumberOfSelected(); ++i) {
        const QStringList data = picker->DataNthSelected(i);
        addexternalobjecttolist(data.value(0), data.value(1), data.value(2), true, false);
    }
    setFlag(1);
}

void ExternalObjectsDialog::edit() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        routines_.warning(QStringLiteral("No Entry Selected"),
                          QStringLiteral("You must select an entry before editing!"));
        return;
    }
    // Only the first selected row is edited; the selection is cleared before the picker opens, so
    // a cancelled edit leaves no row selected.
    const int position = rows.front();
    list_->clearSelection();
    // The old values come from the row itself (readexternalentry is 1-based, hence +1) and prefill
    // the picker.
    const ExternalEntryText old = readexternalentry(position + 1);
    auto picker = std::make_unique<AskExternalObjectDialog>(routines_, this);
    picker->setFields(old.path, old.name, old.timestamp);
    routines_.showModal(*picker);
    if (picker->flag() != 1) {
        return;
    }
    const QString path = picker->path();
    const QString name = picker->fileName();
    picker.reset();
    QListWidgetItem* item = list_->item(position);
    ExternalEntryText changed;
    // The engine entry at the same position is overwritten and read back; on success the row is
    // shown plain and the dialog flagged as changed.
    if (engine::setExternalEntry(kind_, position, path, name) &&
        readEngineEntry(position, changed)) {
        setItem(item, changed, false);
        setFlag(1);
    } else {
        // On failure the row returns to its old values and is marked, which also leaves it
        // selected for another try.
        setItem(item, old, true);
        routines_.warning(QStringLiteral("Error Changing Entry"),
                          QStringLiteral("Error changing the external entry."));
    }
}

void ExternalObjectsDialog::remove() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        routines_.warning(QStringLiteral("No Entry Selected"),
                          QStringLiteral("You must select an entry before removing!"));
        return;
    }
    // Highest row first: with rows 1 and 3 selected, deleting 3 and then 1 keeps both indices
    // valid, while deleting 1 first would shift 3 to 2. A nonzero result of
    // DeleteExternalDataEntry counts as deleted; a row the engine keeps stays listed.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (DeleteExternalDataEntry(kind_, *it) != 0) {
            delete list_->takeItem(*it);
            updateCount();
        } else {
            routines_.warning(QStringLiteral("Removing External Entry"),
                              QStringLiteral("Error removing data entry"));
        }
    }
    setFlag(1);
}

void ExternalObjectsDialog::clearAll() {
    if (!routines_.askOk(QStringLiteral("Confirmation"), QStringLiteral("Sure?"))) {
        return;
    }
    // Passes one past the last row as the position; a result of 0 is reported as failure.
    if (DeleteExternalDataEntry(kind_, list_->count()) == 0) {
        routines_.warning(QStringLiteral("Clearing List"), QStringLiteral("Error Clearing List"));
    }
    // The list is rebuilt from the engine whether or not the clearing worked, so it shows whatever
    // entries remain there.
    updatelistofexternals(false, true);
    setFlag(1);
}

void ExternalObjectsDialog::reload() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        routines_.warning(QStringLiteral("No Entry Selected"),
                          QStringLiteral("You must select an entry before reloading!"));
        return;
    }
    const QString title = QStringLiteral("Reloading Externals");
    int failures = 0;
    // Highest row first, as in remove. Each entry is read from the engine, written back with its
    // own path and name and read again, so the row shows what the engine now stores, date
    // included.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int position = *it;
        ExternalEntryText entry;
        if (!readEngineEntry(position, entry)) {
            routines_.warning(title, "Error retrieving external entry [" +
                                         readexternalentry(position + 1).name + "]");
            // A row the engine cannot give stops the whole reload at once: rows not yet reached
            // stay selected, and neither the summary nor the flag follows.
            return;
        }
        QListWidgetItem* item = list_->item(position);
        ExternalEntryText reloaded;
        if (engine::setExternalEntry(kind_, position, entry.path, entry.name) &&
            readEngineEntry(position, reloaded)) {
            setItem(item, reloaded, false);
        } else {
            ++failures;
            setItem(item, entry, true);
        }
        // The "*" stays in the text of a failed row, but every processed row ends up deselected.
        item->setSelected(false);
    }
    if (failures == 0) {
        routines_.information(title, QStringLiteral("All external entries reloaded"));
    } else {
        routines_.warning(QStringLiteral("Error Reloading"),
                          "There are " + withSign(failures) +
                              " entries that could not be reloaded. They have been marked so you "
                              "can edit them.");
    }
    setFlag(1);
}

void ExternalObjectsDialog::exportFiles() {
    // An empty list exports nothing and asks for no directory.
    if (list_->count() == 0) {
        return;
    }
    QString directory;
    {
        // Scoped so the directory dialog is destroyed before the copy starts.
        auto ask = std::make_unique<AskDirDialog>(routines_, this);
        ask->setWindowTitle(QStringLiteral("Destination Directory and Drive"));
        ask->load();
        routines_.showModal(*ask);
        if (ask->flag() != 1) {
            return;
        }
        directory = ask->selectedDirectory();
    }
    const QString title = QStringLiteral("Exporting Files");
    WaitCursor wait;
    // The copy is asked for kind_ as a whole; the selection plays no part.
    if (engine::copyExternals(kind_, directory)) {
        routines_.information(title, QStringLiteral("Files exported."));
    } else {
        routines_.warning(title, QStringLiteral("Error copying files."));
    }
}

void ExternalObjectsDialog::selectAll() {
    for (int i = 0; i < list_->count(); ++i) {
        list_->item(i)->setSelected(true);
    }
}

void ExternalObjectsDialog::deselect() {
    list_->clearSelection();
}

// Redraws each row unmarked from its stored parts while keeping its selection, which setItem alone
// would clear; the engine is not touched and the flag stays as it is.
void ExternalObjectsDialog::unmark() {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const bool selected = item->isSelected();
        setItem(item, readexternalentry(i + 1), false);
        item->setSelected(selected);
    }
}

// ---- Browsing ------------------------------------------------------------------

FileBrowser::FileBrowser(Routines& routines, QWidget* owner, QComboBox* drives, DirectoryList* dirs,
                         QListWidget* files)
    : QObject(owner), routines_(routines), drives_(drives), dirs_(dirs), files_(files) {
    // Each directory change becomes the shared last directory and refills the file list.
    connect(dirs_, &DirectoryList::pathChanged, this, [this](const QString& dir) {
        lastBrowsed() = dir;
        fillFiles();
    });
    // drives_ is null where browserControls makes no drive list.
    if (drives_ != nullptr) {
        for (const QFileInfo& drive : QDir::drives()) {
            drives_->addItem(drive.absoluteFilePath());
        }
        // activated fires only for the user's choice, so browse's own index changes never reach
        // driveChosen.
        connect(drives_, &QComboBox::activated, this, &FileBrowser::driveChosen);
    }
}

// The shared directory, or the start directory of routines before anything was browsed.
QString FileBrowser::lastDirectory(const Routines& routines) {
    return lastBrowsed().isEmpty() ? routines.startDirectory() : lastBrowsed();
}

void FileBrowser::start() {
    // Falls back to the process's current directory when the last one cannot be shown.
    if (!browse(lastDirectory(routines_))) {
        browse(QDir::currentPath());
    }
}

// False, changing nothing here, when the directory list refuses the path.
bool FileBrowser::browse(const QString& dir) {
    if (!dirs_->setPath(dir)) {
        return false;
    }
    if (drives_ != nullptr) {
        QSignalBlocker block(drives_);
        for (int i = 0; i < drives_->count(); ++i) {
            // Selects the first drive whose first letter starts the new path, ignoring case; e.g.
            // "d:/x" with items "C:/" and "D:/" picks index 1. Signals are blocked so this change
            // sends none.
            if (dirs_->path().startsWith(drives_->itemText(i).left(1), Qt::CaseInsensitive)) {
                drives_->setCurrentIndex(i);
                break;
            }
        }
    }
    return true;
}

QString FileBrowser::directory() const {
    return dirs_->path();
}

void FileBrowser::driveChosen(int index) {
    const QString root = drives_->itemText(index);
    // Taken before the attempt, so a drive that is not ready falls back to the directory shown
    // before.
    const QString before = lastDirectory(routines_);
    if (!browse(root)) {
        routines_.plain(QStringLiteral("Error reading drive"),
                        "Drive " + root.left(1) + ": not ready");
        browse(before);
    }
}

void FileBrowser::fillFiles() {
    files_->clear();
    const QDir dir(dirs_->path());
    // Plain files only, sorted by name ignoring case; directories belong to dirs_.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        files_->addItem(name);
    }
}

namespace {

// Lays out the drive, directory and file lists of a picker; the drive list
// only where the platform has drives.
QGridLayout* browserControls(QWidget* owner, QComboBox*& drives, DirectoryList*& dirs,
                             QListWidget*& files) {
    // drives stays null except on Windows; the directory label follows the list's path through
    // pathChanged.
    auto* grid = new QGridLayout;
    drives = nullptr;
#ifdef Q_OS_WIN
    drives = new QComboBox(owner);
    drives->setObjectName(QStringLiteral("Drive1"));
    grid->addWidget(drives, 0, 0);
#endif
    auto* current = new QLabel(owner);
    current->setObjectName(QStringLiteral("Label_dir"));
    dirs = new DirectoryList(owner);
    dirs->setObjectName(QStringLiteral("Dir1"));
    QObject::connect(dirs, &DirectoryList::pathChanged, current, &QLabel::setText);
    auto* filesLabel = new QLabel(QStringLiteral("Files in the directory:"), owner);
    files = new QListWidget(owner);
    files->setObjectName(QStringLiteral("File1"));
    grid->addWidget(current, 1, 0);
    grid->addWidget(dirs, 2, 0);
    grid->addWidget(filesLabel, 1, 1);
    grid->addWidget(files, 2, 1);
    return grid;
}

}  // namespace

// ---- Dialog_askexternalobject ------------------------------------------------------

AskExternalObjectDialog::AskExternalObjectDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_askexternalobject"),
                 QStringLiteral("External Object Dialog"), QStringLiteral("Check_okcancel")) {
    auto* layout = new QVBoxLayout(this);
    QComboBox* drives;
    DirectoryList* dirs;
    QListWidget* files;
    layout->addLayout(browserControls(this, drives, dirs, files));
    auto* fields = new QGridLayout;
    textPath_ = new QLineEdit(this);
    textPath_->setObjectName(QStringLiteral("Text_path"));
    textFileName_ = new QLineEdit(this);
    textFileName_->setObjectName(QStringLiteral("Text_filename"));
    textLastMod_ = new QLineEdit(this);
    textLastMod_->setObjectName(QStringLiteral("Text_lastmod"));
    fields->addWidget(new QLabel(QStringLiteral("Absolute path:"), this), 0, 0);
    fields->addWidget(textPath_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("File name:"), this), 1, 0);
    fields->addWidget(textFileName_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Timestamp:"), this), 2, 0);
    fields->addWidget(textLastMod_, 2, 1);
    layout->addLayout(fields);
    QPushButton* ok = button(QStringLiteral("OKButton"), QStringLiteral("OK"));
    QPushButton* cancel = button(QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    QHBoxLayout* buttons = rightAlignedRow({ok, cancel});
    layout->addLayout(buttons);
    // Made after the widgets it drives; start runs last so the lists are filled once the dialog is
    // built.
    browser_ = new FileBrowser(routines, this, drives, dirs, files);
    connect(files, &QListWidget::itemClicked, this, &AskExternalObjectDialog::fileClicked);
    connect(ok, &QPushButton::clicked, this, &AskExternalObjectDialog::ok);
    // Cancel hides with flag 0, which callers take as no choice.
    connect(cancel, &QPushButton::clicked, this, [this] { hideWith(0); });
    browser_->start();
    resize(620, 440);
}

void AskExternalObjectDialog::setFields(const QString& path, const QString& name,
                                        const QString& timestamp) {
    textPath_->setText(path);
    textFileName_->setText(name);
    textLastMod_->setText(timestamp);
}

QString AskExternalObjectDialog::path() const {
    return trimBlanks(textPath_->text());
}
QString AskExternalObjectDialog::fileName() const {
    return trimBlanks(textFileName_->text());
}
QString AskExternalObjectDialog::timestamp() const {
    return trimBlanks(textLastMod_->text());
}

// Fills all three fields from the clicked file: the browsed directory, the name and the engine's
// date of the file, empty when it cannot be read.
void AskExternalObjectDialog::fileClicked(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const QString dir = trimBlanks(browser_->directory());
    textPath_->setText(dir);
    textFileName_->setText(trimBlanks(item->text()));
    textLastMod_->setText(dateOfFile(QDir(dir).filePath(item->text())));
}

void AskExternalObjectDialog::ok() {
    if (fileName().isEmpty()) {
        routines_.warning(QStringLiteral("ERROR"), QStringLiteral("You must choose a file."));
        return;
    }
    // A path that isAbsoluteExternalPath rejects is accepted only after the user confirms it.
    if (!isAbsoluteExternalPath(path()) &&
        !routines_.askOk(QStringLiteral("Suggestion"),
                         QStringLiteral("Sure? Paths should be absolute for the file to be found "
                                        "and copied to the compilation directory."))) {
        return;
    }
    // Flag 1 is what addOne and edit wait for before reading the fields.
    hideWith(1);
}

// ---- Dialog_askmanyexternalobjects --------------------------------------------------

AskManyExternalObjectsDialog::AskManyExternalObjectsDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_askmanyexternalobjects"),
                 QStringLiteral("External Objects Dialog"), QStringLiteral("Check_okcancel")) {
    auto* layout = new QVBoxLayout(this);
    QComboBox* drives;
    DirectoryList* dirs;
    layout->addLayout(browserControls(this, drives, dirs, files_));
    // Several files can be chosen at once; Select All and Clear act on this list only.
    files_->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* buttons = new QHBoxLayout;
    QPushButton* all = button(QStringLiteral("Command_selectall"), QStringLiteral("Select All"));
    QPushButton* clear = button(QStringLiteral("Command_clearselected"), QStringLiteral("Clear"));
    QPushButton* ok = button(QStringLiteral("OKButton"), QStringLiteral("OK"));
    QPushButton* cancel = button(QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    buttons->addWidget(all);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    browser_ = new FileBrowser(routines, this, drives, dirs, files_);
    connect(all, &QPushButton::clicked, files_, &QListWidget::selectAll);
    connect(clear, &QPushButton::clicked, files_, &QListWidget::clearSelection);
    connect(ok, &QPushButton::clicked, this, &AskManyExternalObjectsDialog::ok);
    connect(cancel, &QPushButton::clicked, this, [this] { hideWith(0); });
    browser_->start();
    resize(620, 420);
}

// Counts the selected files; addMany calls it on each turn of its loop, so its result must not
// change while adding.
int AskManyExternalObjectsDialog::NumberOfSelected() const {
    int n = 0;
    for (int i = 0; i < files_->count(); ++i) {
        n += files_->item(i)->isSelected() ? 1 : 0;
    }
    return n;
}

// n counts from 0 among the selected files in list order; e.g. with rows 1 and 4 selected, n = 1
// gives row 4. Out of range gives an empty list, which addMany's value() turns into empty strings.
QStringList AskManyExternalObjectsDialog::DataNthSelected(int n) const {
    int seen = 0;
    for (int i = 0; i < files_->count(); ++i) {
        if (!files_->item(i)->isSelected()) {
            continue;
        }
        if (seen++ == n) {
            const QString dir = trimBlanks(browser_->directory());
            const QString name = trimBlanks(files_->item(i)->text());
            return {dir, name, dateOfFile(QDir(dir).filePath(name))};
        }
    }
    return {};
}

void AskManyExternalObjectsDialog::ok() {
    // OK with nothing selected is refused, so flag 1 means at least one file was selected when OK
    // was pressed.
    if (NumberOfSelected() == 0) {
        routines_.warning(QStringLiteral("External Objects"),
                          QStringLiteral("You must select at least one file!"));
        return;
    }
    hideWith(1);
}

}  // namespace orven::designer
