/*
 * Holds an application being composed: named units, each an ordered list of module files with
 * optional priority overrides. It shows the application as an editable tree, a system diagram, a
 * priorities table, a build and run page and a command pane. Every edit changes application_
 * first; changed() then marks it modified and refreshModules() rebuilds the tree, infos_ and the
 * diagram from it, so the tree is only ever a view. Priority calculation and the run page hand
 * orven a copy written by scratchFile(). The filling_ flag keeps form updates made by
 * showApplication() from counting as edits.
 */
#include "ApplicationWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ApplicationRun.h"
#include "CommandPane.h"
#include "Interaction.h"
#include "SystemDiagram.h"

namespace orven::designer {

namespace {

const QString kTitle = QStringLiteral("Application");
// Filter for application file dialogs; saveAs() appends the matching suffix when the chosen name
// lacks it.
const QString kPattern = QStringLiteral("*.oxapp");

// The button is owned by parent and gets an object name, so it can be found by name rather than by
// its shown text.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// QString::toStdString yields UTF-8, and shown() is its inverse, so names and paths round-trip
// between the frontend types and the widgets.
std::string local(const QString& s) {
    return s.toStdString();
}
QString shown(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// Every widget must exist before newApplication() runs at the end, because showApplication()
// writes to name_, offset_, priorities_ and diagram_.
ApplicationWindow::ApplicationWindow(Interaction& interaction, QWidget* parent)
    : QMainWindow(parent), ui_(interaction) {
    setObjectName(QStringLiteral("ApplicationWindow"));
    // With delete-on-close off, closing only hides the window, and the object with its application
    // stays alive for the next show.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildMenus();
    auto* split = new QSplitter(this);
    split->addWidget(buildComposer());
    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("ApplicationTabs"));
    priorities_ = new QTreeWidget(tabs_);
    priorities_->setObjectName(QStringLiteral("ApplicationPriorities"));
    priorities_->setHeaderLabels({QStringLiteral("Module / service"), QStringLiteral("Priority"),
                                  QStringLiteral("Priority string")});
    priorities_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabs_->addTab(buildDiagramPage(), QStringLiteral("Diagram"));
    tabs_->addTab(priorities_, QStringLiteral("Priorities"));
    // "Application" is the caption scratchFile() uses for its warnings when the run page asks for
    // a file.
    run_ = new ApplicationRun(
        ui_, [this] { return scratchFile(QStringLiteral("Application")); }, tabs_);
    tabs_->addTab(run_, QStringLiteral("Build and run"));
    command_ = new CommandPane(
        [this] {
            // Each call builds a fresh target from the run page's current state and from infos_,
            // in tree order.
            CommandPane::Target t;
            t.naming = run_->namingReference();
            t.modules = infos_;
            // A scratch copy is written only once a naming reference exists, so a command target
            // has no application file before the programs run.
            if (!t.naming.isEmpty()) {
                t.applicationFile = scratchFile(QStringLiteral("Command"));
            }
            for (const QString& m : run_->modules()) {
                // Only the exact status "bound" counts, so modules that are "starting" or "exited
                // with N" are left out of the running list.
                if (run_->status(m) == QLatin1String("bound")) {
                    t.running << m;
                }
            }
            return t;
        },
        tabs_);
    tabs_->addTab(command_, QStringLiteral("Command"));
    // A status change makes the command pane refresh, so its target follows modules as they bind
    // or exit.
    connect(run_, &ApplicationRun::statusChanged, command_, &CommandPane::refresh);
    split->addWidget(tabs_);
    // The tabs take three times the composer's share of extra width; the initial sizes of 380 and
    // 820 add up to the window width of 1200.
    split->setStretchFactor(1, 3);
    split->setSizes({380, 820});
    setCentralWidget(split);
    resize(1200, 760);
    newApplication();
}

ApplicationWindow::~ApplicationWindow() {
    // The run page goes first, while the pages it tells are all there.
    delete run_;
    run_ = nullptr;
}

void ApplicationWindow::buildMenus() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Application"));
    menu->setObjectName(QStringLiteral("ApplicationMenu"));
    // The slot can be any callable; the action is returned so a shortcut can be set on it in the
    // same statement.
    auto entry = [&](const char* name, const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    entry("ApplicationMenu_new", QStringLiteral("&New application"), [this] {
        // A new application replaces the current one only if it is unmodified or the user agrees
        // to drop the changes.
        if (keepChanges()) {
            newApplication();
        }
    });
    entry("ApplicationMenu_open", QStringLiteral("&Open application..."), [this] {
        openApplication();
    })->setShortcut(QKeySequence::Open);
    entry("ApplicationMenu_save", QStringLiteral("&Save application"), [this] {
        save();
    })->setShortcut(QKeySequence::Save);
    entry("ApplicationMenu_saveas", QStringLiteral("Save application &as..."),
          [this] { saveAs(); });
    menu->addSeparator();
    entry("ApplicationMenu_png", QStringLiteral("Export diagram as &PNG..."),
          [this] { exportDiagram(false); });
    entry("ApplicationMenu_svg", QStringLiteral("Export diagram as S&VG..."),
          [this] { exportDiagram(true); });
    menu->addSeparator();
    entry("ApplicationMenu_close", QStringLiteral("&Close"), [this] { close(); });
}

QWidget* ApplicationWindow::buildComposer() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(page);
    name_->setObjectName(QStringLiteral("ApplicationName"));
    description_ = new QLineEdit(page);
    description_->setObjectName(QStringLiteral("ApplicationDescription"));
    offset_ = new QSpinBox(page);
    offset_->setObjectName(QStringLiteral("ApplicationOffset"));
    // The offset cannot go below zero; the spin box clamps typed values to 0 through 1000000.
    offset_->setRange(0, 1000000);
    offset_->setToolTip(QStringLiteral("Added to every priority of the priority strings"));
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Description"), description_);
    form->addRow(QStringLiteral("Priority offset"), offset_);
    layout->addLayout(form);
    // textEdited fires only on user edits, not on setText(), so showApplication() filling the
    // field does not mark the application modified.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The name is stored trimmed, so typing " Plan " stores "Plan" while the field keeps the
        // spaces.
        application_.name = local(t.trimmed());
        changed();
    });
    connect(description_, &QLineEdit::textEdited, this, [this](const QString& t) {
        application_.description = local(t);
        changed();
    });
    // valueChanged also fires on setValue(), hence the filling_ check. A new offset changes every
    // priority string, so calculated results are dropped.
    connect(offset_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!filling_) {
            application_.offset = v;
            changed();
            clearPriorities();
        }
    });
    modules_ = new QTreeWidget(page);
    modules_->setObjectName(QStringLiteral("ApplicationModules"));
    modules_->setHeaderLabels(
        {QStringLiteral("Unit / module"), QStringLiteral("Priority"), QStringLiteral("File")});
    modules_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(modules_, 1);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    QPushButton* addUnitButton = button(page, "AddUnit", QStringLiteral("Add &unit..."));
    QPushButton* addModuleButton = button(page, "AddModule", QStringLiteral("Add &module..."));
    QPushButton* removeButton = button(page, "RemoveFromApplication", QStringLiteral("&Remove"));
    QPushButton* upButton = button(page, "MoveUp", QStringLiteral("&Up"));
    QPushButton* downButton = button(page, "MoveDown", QStringLiteral("&Down"));
    QPushButton* priorityButton =
        button(page, "ModulePriority", QStringLiteral("Module &priority..."));
    QPushButton* calculateButton =
        button(page, "CalculatePriorities", QStringLiteral("&Calculate priorities"));
    for (QPushButton* b : {addUnitButton, addModuleButton, removeButton}) {
        row1->addWidget(b);
    }
    for (QPushButton* b : {upButton, downButton, priorityButton}) {
        row2->addWidget(b);
    }
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addWidget(calculateButton);
    connect(addUnitButton, &QPushButton::clicked, this, &ApplicationWindow::addUnit);
    connect(addModuleButton, &QPushButton::clicked, this, &ApplicationWindow::addModule);
    connect(removeButton, &QPushButton::clicked, this, &ApplicationWindow::removeSelected);
    connect(upButton, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(priorityButton, &QPushButton::clicked, this, &ApplicationWindow::setModulePriority);
    // The priorities tab comes to the front only when the calculation succeeded; on failure a
    // warning has already been shown.
    connect(calculateButton, &QPushButton::clicked, this, [this] {
        if (calculatePriorities()) {
            tabs_->setCurrentWidget(priorities_);
        }
    });
    return page;
}

QWidget* ApplicationWindow::buildDiagramPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(page);
    diagram_ = new SystemDiagram(page);
    // The factors 1.25 and 0.8 are reciprocal, so one zoom in followed by one zoom out returns to
    // the same scale.
    bar->addAction(QStringLiteral("Zoom in"), diagram_, [this] { diagram_->zoomBy(1.25); });
    bar->addAction(QStringLiteral("Zoom out"), diagram_, [this] { diagram_->zoomBy(0.8); });
    bar->addAction(QStringLiteral("Fit"), diagram_, [this] { diagram_->fitAll(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Export PNG..."), this, [this] { exportDiagram(false); });
    bar->addAction(QStringLiteral("Export SVG..."), this, [this] { exportDiagram(true); });
    layout->addWidget(bar);
    layout->addWidget(diagram_, 1);
    // Activating a module in the diagram is passed on as openModuleRequested, for whoever opens
    // module files.
    connect(diagram_, &SystemDiagram::moduleActivated, this,
            &ApplicationWindow::openModuleRequested);
    return page;
}

void ApplicationWindow::warn(const QString& title, const QString& text) {
    ui_.message(title, text, Icon::Warning);
}

void ApplicationWindow::newApplication() {
    // A fresh application starts with a single empty unit, so Add module has somewhere to go. The
    // cleared path_ makes the next save ask for a file name.
    application_ = frontend::Application();
    application_.name = "New application";
    application_.units.push_back({"Unit 1", 0, {}});
    path_.clear();
    modified_ = false;
    showApplication();
}

// Returns true when there is nothing unsaved or the user accepts losing it; Cancel leaves the
// current application in place.
bool ApplicationWindow::keepChanges() {
    if (!modified_) {
        return true;
    }
    return ui_.question(kTitle,
                        QStringLiteral("The application \"%1\" has changed. Leave it unsaved?")
                            .arg(shown(application_.name)),
                        Buttons::OkCancel, Icon::Question) == Answer::Ok;
}

bool ApplicationWindow::openApplication() {
    if (!keepChanges()) {
        return false;
    }
    // The current directory is saved and restored around the dialog, so a directory change made
    // while choosing a file does not leak into the rest of the process.
    const QString before = QDir::currentPath();
    const QString path = ui_.fileName(QStringLiteral("Open application"), FileMode::Open, kPattern);
    QDir::setCurrent(before);
    // An empty path, as when the dialog is cancelled, returns false without reading anything.
    return !path.isEmpty() && openFile(path);
}

bool ApplicationWindow::openFile(const QString& path) {
    // The file is read into a separate object, so a failed read leaves application_, path_ and the
    // modified state untouched.
    frontend::Application read;
    std::string error;
    if (!frontend::readApplicationFile(local(QFileInfo(path).absoluteFilePath()), read, error)) {
        warn(QStringLiteral("Open application"), shown(error));
        return false;
    }
    application_ = read;
    path_ = QFileInfo(path).absoluteFilePath();
    modified_ = false;
    showApplication();
    return true;
}

bool ApplicationWindow::save() {
    // An application that has never been saved has no path, so it goes through the file dialog.
    return path_.isEmpty() ? saveAs() : saveTo(path_);
}

bool ApplicationWindow::saveAs() {
    const QString before = QDir::currentPath();
    QString path = ui_.fileName(QStringLiteral("Save application"), FileMode::Save, kPattern);
    QDir::setCurrent(before);
    if (path.isEmpty()) {
        return false;
    }
    // Never over a module file or another file chosen by mistake.
    if (QFileInfo(path).suffix().compare(QLatin1String("oxapp"), Qt::CaseInsensitive) != 0) {
        // For example "plan" becomes "plan.oxapp" and "plan.oxa" becomes "plan.oxa.oxapp", while
        // "PLAN.OXAPP" is kept as it is.
        path += QStringLiteral(".oxapp");
    }
    return saveTo(path);
}

bool ApplicationWindow::saveTo(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    std::string text;
    std::string error;
    // The text is produced against the target file's own directory, whereas scratchFile() passes
    // an empty directory.
    if (!frontend::applicationText(application_, local(QFileInfo(full).absolutePath()), text,
                                   error)) {
        warn(QStringLiteral("Save application"), shown(error));
        return false;
    }
    // Written beside and renamed over the file: a failed save keeps the old one.
    QSaveFile file(full);
    // A short write counts as a failure too. Without commit() the QSaveFile discards its temporary
    // file, so the existing file stays intact.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        warn(QStringLiteral("Save application"),
             QStringLiteral("%1 cannot be written: %2").arg(full, file.errorString()));
        return false;
    }
    // The path and the title change only after the commit succeeded, so a failed Save As keeps the
    // old path.
    path_ = full;
    modified_ = false;
    setWindowTitle(QStringLiteral("Application - %1 [%2]").arg(shown(application_.name), path_));
    return true;
}

// Top-level items are units and their children are modules. A unit gives {unit, -1} and a module
// gives {unit, module}, with indices matching application_.units because refreshModules() builds
// the tree in that order.
ApplicationWindow::Selection ApplicationWindow::selection() const {
    QTreeWidgetItem* item = modules_->currentItem();
    if (item == nullptr) {
        return {};
    }
    if (item->parent() == nullptr) {
        return {modules_->indexOfTopLevelItem(item), -1};
    }
    return {modules_->indexOfTopLevelItem(item->parent()), item->parent()->indexOfChild(item)};
}

void ApplicationWindow::select(Selection s) {
    // An out-of-range unit, such as -1 after the last unit was removed, selects nothing. A module
    // index out of range falls back to the unit itself.
    if (s.unit < 0 || s.unit >= modules_->topLevelItemCount()) {
        return;
    }
    QTreeWidgetItem* unit = modules_->topLevelItem(s.unit);
    modules_->setCurrentItem(s.module >= 0 && s.module < unit->childCount() ? unit->child(s.module)
                                                                            : unit);
}

void ApplicationWindow::changed() {
    if (filling_) {
        return;
    }
    // The title gains a trailing " *", for example "Application - Plan [/x/plan.oxapp] *", until
    // the next save or load.
    modified_ = true;
    setWindowTitle(QStringLiteral("Application - %1%2 *")
                       .arg(shown(application_.name),
                            path_.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(path_)));
}

void ApplicationWindow::addUnit() {
    const std::optional<QString> name =
        ui_.inputText(QStringLiteral("Add unit"), QStringLiteral("Name of the conceptual unit:"),
                      QStringLiteral("Unit %1").arg(application_.units.size() + 1));
    if (!name) {
        return;
    }
    const QString trimmed = name->trimmed();
    // Names that are empty after trimming or that contain a square bracket are refused before the
    // duplicate check.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('[')) ||
        trimmed.contains(QLatin1Char(']'))) {
        warn(QStringLiteral("Add unit"),
             QStringLiteral("A unit needs a name without \"[\" or \"]\"."));
        return;
    }
    for (const frontend::ApplicationUnit& u : application_.units) {
        // The duplicate check compares exactly, so "unit 1" and "Unit 1" may both exist.
        if (shown(u.name) == trimmed) {
            warn(QStringLiteral("Add unit"),
                 QStringLiteral("The application already has a unit \"%1\".").arg(trimmed));
            return;
        }
    }
    application_.units.push_back({local(trimmed), 0, {}});
    changed();
    refreshModules();
    select({static_cast<int>(application_.units.size()) - 1, -1});
}

void ApplicationWindow::addModule() {
    Selection s = selection();
    if (application_.units.empty()) {
        warn(QStringLiteral("Add module"), QStringLiteral("Add a unit first."));
        return;
    }
    // With nothing selected, the module goes into the last unit; when a module is selected, it
    // goes into that module's unit.
    if (s.unit < 0) {
        s.unit = static_cast<int>(application_.units.size()) - 1;
    }
    const QString before = QDir::currentPath();
    const QString file =
        ui_.fileName(QStringLiteral("Add module"), FileMode::Open, QStringLiteral("*.oxa"));
    QDir::setCurrent(before);
    if (!file.isEmpty()) {
        addModuleFile(file, s.unit);
    }
}

bool ApplicationWindow::addModuleFile(const QString& file, int unit) {
    // An out-of-range unit is refused silently; only the reasons found in the module file get a
    // warning.
    if (unit < 0 || unit >= static_cast<int>(application_.units.size())) {
        return false;
    }
    const QString full = QFileInfo(file).absoluteFilePath();
    QString problem;
    const std::optional<ModuleInfo> info = readModuleInfo(full, problem);
    if (!info) {
        warn(QStringLiteral("Add module"), problem);
        return false;
    }
    // Module names must be unique across all units. infos_ holds one entry per module currently
    // listed, including unreadable ones, which are named by their file name.
    for (const ModuleInfo& other : infos_) {
        if (other.name == info->name) {
            warn(QStringLiteral("Add module"),
                 QStringLiteral("The application already has a module named \"%1\" (%2).")
                     .arg(info->name, other.file));
            return false;
        }
    }
    auto& modules = application_.units[static_cast<std::size_t>(unit)].modules;
    // The path is stored absolute. With no priority the module keeps the priority of its file,
    // shown in parentheses in the tree.
    modules.push_back({local(full), 0, std::nullopt});
    changed();
    refreshModules();
    select({unit, static_cast<int>(modules.size()) - 1});
    return true;
}

void ApplicationWindow::removeSelected() {
    const Selection s = selection();
    if (s.unit < 0) {
        return;
    }
    auto& units = application_.units;
    if (s.module < 0) {
        // A unit that still has modules is removed only after confirmation; an empty unit goes
        // without asking.
        if (!units[static_cast<std::size_t>(s.unit)].modules.empty() &&
            ui_.question(QStringLiteral("Remove unit"),
                         QStringLiteral("Remove the unit \"%1\" with its modules?")
                             .arg(shown(units[static_cast<std::size_t>(s.unit)].name)),
                         Buttons::OkCancel, Icon::Question) != Answer::Ok) {
            return;
        }
        units.erase(units.begin() + s.unit);
    } else {
        auto& modules = units[static_cast<std::size_t>(s.unit)].modules;
        modules.erase(modules.begin() + s.module);
    }
    changed();
    refreshModules();
    // The selection stays near the removed item. Removing module 2 selects module 1, and removing
    // module 0 selects the new module 0. If that unit is now empty, select() falls back to the
    // unit; if no unit is left, min() gives -1 and nothing is selected.
    select({std::min(s.unit, static_cast<int>(units.size()) - 1),
            s.module < 0 ? -1 : std::max(0, s.module - 1)});
}

void ApplicationWindow::moveSelected(int step) {
    const Selection s = selection();
    if (s.unit < 0) {
        return;
    }
    auto& units = application_.units;
    if (s.module < 0) {
        // A unit swaps places with its neighbour and nothing happens at either end of the list.
        const int to = s.unit + step;
        if (to < 0 || to >= static_cast<int>(units.size())) {
            return;
        }
        std::swap(units[static_cast<std::size_t>(s.unit)], units[static_cast<std::size_t>(to)]);
        changed();
        refreshModules();
        select({to, -1});
        return;
    }
    // A module moves within its unit, and past its end into the next unit.
    auto& modules = units[static_cast<std::size_t>(s.unit)].modules;
    const int to = s.module + step;
    if (to >= 0 && to < static_cast<int>(modules.size())) {
        std::swap(modules[static_cast<std::size_t>(s.module)],
                  modules[static_cast<std::size_t>(to)]);
        changed();
        refreshModules();
        select({s.unit, to});
        return;
    }
    const int unit = s.unit + step;
    if (unit < 0 || unit >= static_cast<int>(units.size())) {
        return;
    }
    // The module is copied before the erase, because the erase would invalidate a reference into
    // the vector.
    const frontend::ApplicationModule moved = modules[static_cast<std::size_t>(s.module)];
    modules.erase(modules.begin() + s.module);
    auto& target = units[static_cast<std::size_t>(unit)].modules;
    // Moving up out of a unit appends to the end of the previous unit; moving down inserts at the
    // front of the next. For example, Up on module 0 of unit 2 makes it the last module of unit 1.
    const auto at = step < 0 ? target.end() : target.begin();
    target.insert(at, moved);
    changed();
    refreshModules();
    select({unit, step < 0 ? static_cast<int>(target.size()) - 1 : 0});
}

void ApplicationWindow::setModulePriority() {
    const Selection s = selection();
    if (s.module < 0) {
        warn(QStringLiteral("Module priority"), QStringLiteral("Select a module first."));
        return;
    }
    auto& module = application_.units[static_cast<std::size_t>(s.unit)]
                       .modules[static_cast<std::size_t>(s.module)];
    const std::optional<QString> text = ui_.inputText(
        QStringLiteral("Module priority"),
        QStringLiteral("Priority of the module in this application (empty: the one of its file):"),
        module.priority ? QString::number(*module.priority) : QString());
    if (!text) {
        return;
    }
    // An empty answer removes the override so the file's own priority applies again. Anything
    // other than a whole number from 0 up is refused, and the text is shown as typed.
    if (text->trimmed().isEmpty()) {
        module.priority.reset();
    } else {
        bool ok = false;
        const int value = text->trimmed().toInt(&ok);
        if (!ok || value < 0) {
            warn(QStringLiteral("Module priority"),
                 QStringLiteral("\"%1\" is not a priority: give a number from 0 up.").arg(*text));
            return;
        }
        module.priority = value;
    }
    changed();
    // Calculated strings depend on every priority, so they are dropped. The tree is rebuilt, and
    // the same module is selected again because clearing the tree loses the selection.
    clearPriorities();
    refreshModules();
    select(s);
}

void ApplicationWindow::showApplication() {
    // filling_ covers the setValue() call, whose valueChanged would otherwise mark the application
    // modified and clear priorities.
    filling_ = true;
    name_->setText(shown(application_.name));
    description_->setText(shown(application_.description));
    offset_->setValue(application_.offset);
    filling_ = false;
    setWindowTitle(
        path_.isEmpty()
            ? QStringLiteral("Application - %1").arg(shown(application_.name))
            : QStringLiteral("Application - %1 [%2]").arg(shown(application_.name), path_));
    clearPriorities();
    refreshModules();
    diagram_->fitAll();
}

// The module tree and the diagram from the application.
void ApplicationWindow::refreshModules() {
    // infos_ is rebuilt in the same order as the tree, one entry per module, and
    // calculatePriorities() and the command pane rely on that order.
    modules_->clear();
    infos_.clear();
    QStringList problems;
    for (const frontend::ApplicationUnit& unit : application_.units) {
        auto* unitItem = new QTreeWidgetItem(modules_, {shown(unit.name)});
        unitItem->setExpanded(true);
        for (const frontend::ApplicationModule& module : unit.modules) {
            const QString file = shown(module.path);
            QString problem;
            std::optional<ModuleInfo> info = readModuleInfo(file, problem);
            // An unreadable module still gets a placeholder entry named after its file, so the
            // tree and infos_ stay aligned. It is shown in red with the problem as its tooltip.
            if (!info) {
                problems << problem;
                info = ModuleInfo();
                info->file = file;
                info->name = QFileInfo(file).fileName();
            }
            // An override shows as a plain number and the file's own priority in parentheses, for
            // example "7" against "(3)".
            const QString priority = module.priority ? QString::number(*module.priority)
                                                     : QStringLiteral("(%1)").arg(info->priority);
            auto* item = new QTreeWidgetItem(unitItem, {info->name, priority, file});
            item->setToolTip(2, file);
            if (!problem.isEmpty()) {
                item->setForeground(0, Qt::red);
                item->setToolTip(0, problem);
            }
            infos_.push_back(*info);
        }
    }
    modules_->expandAll();
    diagram_->setModules(infos_);
    // All unreadable modules are reported together in one warning rather than one dialog each.
    if (!problems.isEmpty()) {
        warn(kTitle, problems.join(QLatin1Char('\n')));
    }
}

void ApplicationWindow::clearPriorities() {
    priorities_->clear();
    strings_.clear();
}

QString ApplicationWindow::priorityString(const QString& module) const {
    // A linear search that returns the first match; a module missing from the output gets an empty
    // string and so no rows in the table.
    for (const auto& [name, string] : strings_) {
        if (name == module) {
            return string;
        }
    }
    return {};
}

// The calculation runs in an orven process of its own: the engine's
// calculation reads every module file of the application, which would
// replace the module being designed in this process.
QString ApplicationWindow::scratchFile(const QString& title) {
    // The temporary directory is created on first use and reused afterwards. It is recreated only
    // when it is not valid.
    if (!scratch_ || !scratch_->isValid()) {
        scratch_ = std::make_unique<QTemporaryDir>();
    }
    std::string text;
    std::string error;
    // The text is produced with an empty directory, unlike saveTo(). If no error text came back,
    // the problem is taken to be the directory.
    if (!scratch_->isValid() ||
        !frontend::applicationText(application_, std::string(), text, error)) {
        warn(title, error.empty() ? QStringLiteral("No scratch directory") : shown(error));
        return {};
    }
    // The name is the same on every call, so each call overwrites the previous copy that the tools
    // read.
    const QString file = scratch_->filePath(QStringLiteral("application.oxapp"));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) < 0 || !out.commit()) {
        warn(title, QStringLiteral("No scratch file"));
        return {};
    }
    return file;
}

bool ApplicationWindow::calculatePriorities() {
    // Old results go first, so a failed calculation leaves the table empty rather than stale.
    clearPriorities();
    const QString file = scratchFile(QStringLiteral("Calculate priorities"));
    if (file.isEmpty()) {
        return false;
    }
    const ToolResult result = runOrven({QStringLiteral("priorities"), file});
    if (result.exitCode != 0) {
        QString problem = result.problem();
        // The temporary path in the message is replaced by "the application", so the warning names
        // no scratch file.
        problem.replace(file, QStringLiteral("the application"));
        warn(QStringLiteral("Calculate priorities"), problem);
        return false;
    }
    for (const QString& line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Each output line is a name, a tab and a string, split at the last tab. Lines without a
        // tab, or starting with one, are skipped.
        const int tab = line.lastIndexOf(QLatin1Char('\t'));
        if (tab > 0) {
            strings_.emplace_back(line.left(tab), line.mid(tab + 1));
        }
    }
    // "M5:9,G0S1:7,...": the module's band, then the absolute priority of
    // every service by group and service position ("*": none).
    for (const ModuleInfo& info : infos_) {
        const QString string = priorityString(info.name);
        auto* moduleItem = new QTreeWidgetItem(priorities_, {info.name, QString(), string});
        for (const QString& part : string.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // For example "G1S2:15" gives key "G1S2" and value "15"; s is 2, g comes from "1" and
            // v from "2", and the row reads "group / service" with 15. "M5:9" sets the module row
            // to "band 5-9".
            const int colon = part.indexOf(QLatin1Char(':'));
            const QString key = part.left(colon);
            const QString value = part.mid(colon + 1);
            if (key.startsWith(QLatin1Char('M'))) {
                moduleItem->setText(1, QStringLiteral("band %1-%2").arg(key.mid(1), value));
                continue;
            }
            const int s = key.indexOf(QLatin1Char('S'));
            const int g = key.mid(1, s - 1).toInt();
            const int v = key.mid(s + 1).toInt();
            QString service = key;
            // Indices outside the module's groups or services leave the raw key, such as "G1S2",
            // as the row name.
            if (g >= 0 && g < static_cast<int>(info.groups.size()) && v >= 0 &&
                v < static_cast<int>(info.groups[static_cast<std::size_t>(g)].services.size())) {
                const GroupInfo& group = info.groups[static_cast<std::size_t>(g)];
                service = group.name + QStringLiteral(" / ") +
                          group.services[static_cast<std::size_t>(v)].name;
            }
            new QTreeWidgetItem(
                moduleItem,
                {service, value == QLatin1String("*") ? QStringLiteral("none") : value});
        }
    }
    priorities_->expandAll();
    // The tool's last error line, when there is one, goes to the status bar even though the
    // calculation succeeded.
    const QStringList lines = result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        statusBar()->showMessage(lines.last());
    }
    return true;
}

void ApplicationWindow::exportDiagram(bool svg) {
    const QString before = QDir::currentPath();
    QString path = ui_.fileName(
        svg ? QStringLiteral("Export diagram as SVG") : QStringLiteral("Export diagram as PNG"),
        FileMode::Save, svg ? QStringLiteral("*.svg") : QStringLiteral("*.png"));
    QDir::setCurrent(before);
    if (path.isEmpty()) {
        return;
    }
    // A suffix is added only when there is none, so "diagram" becomes "diagram.png" but
    // "diagram.jpg" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    }
    if (!(svg ? diagram_->exportSvg(path) : diagram_->exportPng(path))) {
        warn(QStringLiteral("Export diagram"), QStringLiteral("%1 cannot be written").arg(path));
    }
}

void ApplicationWindow::closeEvent(QCloseEvent* event) {
    // Declining either question keeps the window open. Unsaved changes are asked about first, then
    // anything the run page still has going.
    if (!keepChanges()) {
        event->ignore();
        return;
    }
    // Nothing of the application stays running once its window is closed.
    if (run_->phase() != ApplicationRun::Phase::Idle) {
        if (ui_.question(kTitle, QStringLiteral("Stop the application's programs and tools?"),
                         Buttons::OkCancel, Icon::Question) != Answer::Ok) {
            event->ignore();
            return;
        }
        // cancel() ends a build and stopAll() ends the programs. The close then waits up to 30
        // seconds (30000 ms) for the child to end, running the event loop while it waits.
        run_->cancel();
        run_->stopAll();
        run_->waitForIdle(30000);
    }
    event->accept();
}

}  // namespace orven::designer
