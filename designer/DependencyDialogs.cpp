/*
 * Three dialogs edit the current module's dependency list, which the engine holds.
 * ClientListDialog shows that list, keeping each row at the engine's position, and adds entries in
 * one of two ways: typed by hand in DependencyDialog, or picked in OtherServicesDialog from the
 * services the engine loaded out of another module file. Each change that the engine accepts sets
 * the list dialog's flag to 1, and the header count is rewritten after every action. On the picker
 * path, addFromModule calls ClearOtherModuleDependencies once the picker has closed, so the other
 * module's list is emptied again.
 */
#include "DependencyDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "Engine.h"
#include "Routines.h"
#include "Texts.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer {

namespace {

// The result of one read. ok is false when the engine could not read the entry, and the pair then
// keeps its {0, -1} default.
struct Dependency {
    bool ok = false;
    QString module;
    QString service;
    float pair[2] = {0, -1};
};

// other selects the list of the module loaded from a file instead of the current module's list.
// The engine's two-number time range is copied into pair.
Dependency readDependencyAt(bool other, int position) {
    Dependency d;
    const std::optional<engine::Dependency> read = engine::dependency(position, other);
    d.ok = read.has_value();
    if (read) {
        d.module = read->module;
        d.service = read->service;
        d.pair[0] = read->time[0];
        d.pair[1] = read->time[1];
    }
    return d;
}

}  // namespace

// buildList returns its buttons in the order given, so indices 0 to 2 are add, add from module and
// remove.
ClientListDialog::ClientListDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_clientlist"),
                 QStringLiteral("Client of")) {
    const ListParts parts =
        buildList(QStringLiteral("List_Clients"), {{"Command_add", "Add"},
                                                   {"Command_addvisual", "Add from Module"},
                                                   {"Command_remove", "Remove"},
                                                   {"CloseButton", "Close"}});
    labelNumber_ = parts.count;
    list_ = parts.list;
    QVBoxLayout* layout = parts.layout;
    auto* label1 = new QLabel(
        QStringLiteral("-Remember that you can add a dependency on a whole module by leaving "
                       "the service part empty."),
        this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    auto* label2 = new QLabel(
        QStringLiteral("-This very module should not appear in this dependencies list. "), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    layout->addWidget(label1);
    layout->addWidget(label2);
    connect(parts.buttons[0], &QPushButton::clicked, this, &ClientListDialog::add);
    connect(parts.buttons[1], &QPushButton::clicked, this, &ClientListDialog::addFromModule);
    connect(parts.buttons[2], &QPushButton::clicked, this, &ClientListDialog::remove);
    resize(500, 340);
}

// The row is inserted at the engine's own position, so list rows and engine positions stay
// aligned. A failed read still takes a row, as a placeholder, to keep that alignment.
void ClientListDialog::readDependency(int position) {
    Dependency d = readDependencyAt(false, position);
    const QString text = d.ok ? formatServiceReference(d.module, d.service, d.pair[0], d.pair[1])
                              : QStringLiteral("<error reading dependency>");
    list_->insertItem(position, text);
}

// The count comes from the list's rows, not from the engine. For example, n = 1 gives "dependency"
// and n = 3 gives "dependencies".
void ClientListDialog::writeHeader() {
    const int n = list_->count();
    labelNumber_->setText("This module has currently " + withSign(n) + " dependenc" +
                          (n == 1 ? "y" : "ies") + ".");
}

// Rebuilds the list from the engine and sets the flag back to 0, so a later 1 means something
// changed since loading.
void ClientListDialog::load() {
    list_->clear();
    const int n = GetNumberOfModuleDependencies();
    for (int i = 0; i < n; ++i) {
        readDependency(i);
    }
    writeHeader();
    setFlag(0);
}

// Returns the row of the first selected item, or -1 when nothing is selected.
int ClientListDialog::selectedIndex() const {
    const auto items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->row(items.front());
}

// The count is taken before the dialog opens because a new dependency is expected at the end, at
// row n.
void ClientListDialog::add() {
    const int n = list_->count();
    auto dialog = std::make_unique<DependencyDialog>(routines_, this);
    routines_.showModal(*dialog);
    if (dialog->flag() == 1) {
        // This is the same {0, -1} time pair that Dependency uses by default. It is the range
        // given to a hand-typed dependency.
        const float pair[2] = {0, -1};
        if (engine::addDependency(dialog->moduleName(), dialog->serviceName(), pair)) {
            readDependency(n);
            setFlag(1);
        } else {
            routines_.warning(
                QString(),
                QStringLiteral("Error adding module dependency (dependency probably duplicated)"));
        }
    }
    writeHeader();
}

// The user chooses a module file, then either adds one dependency standing for the whole module or
// picks some of the module's services.
void ClientListDialog::addFromModule() {
    const QString path = routines_.askFileName(QStringLiteral("Server Module"), FileMode::Open,
                                               QStringLiteral("*.oxa"));
    if (path.isEmpty()) {
        return;
    }
    if (routines_.askYes(
            QStringLiteral("Special Dependency"),
            QStringLiteral("Want to add a dependency representing the whole module?"))) {
        const std::optional<engine::Dependency> whole = engine::wholeModuleDependency(path);
        if (!whole) {
            routines_.warning(QString(),
                              QStringLiteral("Error retrieving whole module dependency"));
            return;
        }
        // Blanks are trimmed from the engine's names before adding. The new entry is then read
        // from the last position.
        if (engine::addDependency(trimBlanks(whole->module), trimBlanks(whole->service),
                                  whole->time)) {
            readDependency(GetNumberOfModuleDependencies() - 1);
            setFlag(1);
            writeHeader();
        } else {
            routines_.warning(QString(), QStringLiteral("Error adding whole module dependency"));
        }
        return;
    }
    if (!engine::loadOtherServices(path)) {
        routines_.warning(QString(), QStringLiteral("Error reading services from module"));
        return;
    }
    auto dialog = std::make_unique<OtherServicesDialog>(routines_, this);
    dialog->load();
    routines_.showModal(*dialog);
    if (dialog->flag() == 1) {
        const QString marks = dialog->selected();
        // marks has '*' at each picked row, and k counts from 1. For example, marks "* *" adds
        // rows 0 and 2. Each row's text is parsed back, so the range shown in the picker becomes
        // the new dependency's range.
        for (int k = 1; k <= marks.size(); ++k) {
            if (marks[k - 1] != QLatin1Char('*')) {
                continue;
            }
            ServiceReference ref = parseServiceReference(dialog->itemText(k - 1));
            const float pair[2] = {ref.minimum, ref.maximum};
            if (engine::addDependency(ref.module, ref.service, pair)) {
                readDependency(GetNumberOfModuleDependencies() - 1);
                setFlag(1);
            } else {
                routines_.warning(QString(), QStringLiteral("Error adding module dependency"));
            }
            writeHeader();
        }
    }
    // This runs on every path that loaded the other module's services, whether the picker was
    // accepted or cancelled.
    ClearOtherModuleDependencies();
}

void ClientListDialog::remove() {
    const int position = selectedIndex();
    if (position < 0) {
        return;
    }
    // A nonzero result means the engine removed the entry. takeItem hands the row over, so it is
    // deleted here.
    if (RemoveModuleDependency(position) != 0) {
        delete list_->takeItem(position);
        setFlag(1);
    } else {
        routines_.warning(QString(), QStringLiteral("Error removing selected dependency"));
    }
    writeHeader();
}

// Two text fields with OK and Cancel. OK runs ok(), and the caller reads the names after the
// dialog closes.
DependencyDialog::DependencyDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_dependency"),
                 QStringLiteral("New Dependency")) {
    auto* grid = new QGridLayout(this);
    text1_ = addField(grid, 0, "OXA Module Name:", "Text1", this);
    text2_ = addField(grid, 1, "Service Name:", "Text2", this);
    grid->addLayout(okCancelRow("Command1", "Command2", [this] { ok(); }), 2, 0, 1, 2);
}

QString DependencyDialog::moduleName() const {
    return text1_->text();
}
QString DependencyDialog::serviceName() const {
    return text2_->text();
}

// The module name is required even after blanks are trimmed. An empty service name means a
// whole-module dependency and needs confirmation. The service text is not trimmed, so a name of
// only blanks skips that question. hideWith(1) gives the flag that add checks.
void DependencyDialog::ok() {
    if (trimBlanks(text1_->text()).isEmpty()) {
        routines_.warning(QStringLiteral("Module Name"),
                          QStringLiteral("Module Name is mandatory."));
        return;
    }
    if (text2_->text().isEmpty() &&
        !routines_.askYes(QStringLiteral("Special Dependency"),
                          QStringLiteral("Sure to enter a dependency on a whole module?"))) {
        return;
    }
    hideWith(1);
}

// The picker's choices live in selected_, one character per row ('*' for picked). The widget's
// multi-selection only mirrors that string through showMarks.
OtherServicesDialog::OtherServicesDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_otherservices"),
                 QStringLiteral("Offered Services"), QStringLiteral("Check_ok")) {
    const PickerParts parts =
        buildPicker(QStringLiteral("Label_number"), QStringLiteral("List_Services"));
    labelNumber_ = parts.header;
    list_ = parts.list;
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    connect(list_, &QListWidget::itemClicked, this, &OtherServicesDialog::clicked);
    connect(list_, &QListWidget::itemDoubleClicked, this, &OtherServicesDialog::doubleClicked);
    resize(460, 320);
}

void OtherServicesDialog::load() {
    const int n = NumberOfDependenciesOtherModule();
    list_->clear();
    for (int i = 0; i < n; ++i) {
        Dependency d = readDependencyAt(true, i);
        list_->addItem(d.ok ? formatServiceReference(d.module, d.service, d.pair[0], d.pair[1])
                            : QStringLiteral("<error reading service>"));
    }
    labelNumber_->setText("The loaded module offers " + withSign(n) + " service" +
                          (n == 1 ? "" : "s") + ".");
    // Resets every mark to blank, one character for each of the n rows.
    selected_ = QString(n, QLatin1Char(' '));
    showMarks();
}

QString OtherServicesDialog::itemText(int row) const {
    QListWidgetItem* item = list_->item(row);
    return item == nullptr ? QString() : item->text();
}

// A negative row (an item not in the list) is ignored. The string is padded with blanks when the
// row lies beyond it, then the mark at that row is flipped.
void OtherServicesDialog::toggle(int row) {
    if (row < 0) {
        return;
    }
    while (selected_.size() <= row) {
        selected_ += QLatin1Char(' ');
    }
    selected_[row] = selected_[row] == QLatin1Char('*') ? QLatin1Char(' ') : QLatin1Char('*');
}

void OtherServicesDialog::showMarks() {
    // Signals are blocked so that rewriting the selection emits nothing.
    QSignalBlocker block(list_);
    for (int i = 0; i < list_->count(); ++i) {
        list_->item(i)->setSelected(i < selected_.size() && selected_[i] == QLatin1Char('*'));
    }
}

// The click's own selection change is overwritten by the marks. The result is a toggle of the
// clicked row.
void OtherServicesDialog::clicked(QListWidgetItem* item) {
    toggle(list_->row(item));
    showMarks();
}

// A double click drops every other mark, picks only that row and accepts the dialog with flag 1.
void OtherServicesDialog::doubleClicked(QListWidgetItem* item) {
    selected_ = QString(list_->count() + 1, QLatin1Char(' '));
    toggle(list_->row(item));
    showMarks();
    hideWith(1);
}

}  // namespace orven::designer
