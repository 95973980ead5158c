/*
 * Reads signal definitions from the engine and holds the three signal dialogs built on FlagDialog.
 * readSignal turns a list position into a name, kind and code, both for these dialogs and for the
 * service frame. BetaEventListDialog lists the module's own signals and changes them through the
 * engine, setting flag 1 whenever it attempts a change; EventInputDialog supplies the fields for
 * its add. chooseOtherModuleSignal loads another module file's signals into the engine's second
 * list and shows them in OtherEventsDialog, where only a double-click closes the dialog with flag
 * 1 and so makes the choice count.
 */
#include "SignalDialogs.h"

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

bool readSignal(bool other, int position, QString& name, QString& kind, QString& code) {
    // On failure the outputs are cleared and kind is set to a single blank, so callers see no
    // stale values.
    const std::optional<engine::Signal> signal = engine::signal(position, other);
    if (!signal) {
        name.clear();
        code.clear();
        kind = QStringLiteral(" ");
        return false;
    }
    name = signal->name;
    code = signal->code;
    kind = signal->kind;
    return true;
}

int chooseOtherModuleSignal(Routines& routines, QWidget* parent) {
    // An empty path means the file dialog was cancelled.
    const QString path = routines.askFileName(QStringLiteral("Server Module"), FileMode::Open,
                                              QStringLiteral("*.oxa"));
    if (path.isEmpty()) {
        return -1;
    }
    const QString title = QStringLiteral("Reading Signal List");
    bool read;
    {
        // The wait cursor shows only while the file is read; it ends with the block, before any
        // warning.
        WaitCursor wait;
        read = engine::readOtherSignals(path);
    }
    if (!read) {
        routines.warning(title, QStringLiteral("Error reading signals from module"));
        return -1;
    }
    // An empty list is reported with a warning instead of an empty picker.
    if (NumberOfOtherDefinedSignals() == 0) {
        routines.warning(title, QStringLiteral("The module defines no signal"));
        return -1;
    }
    auto dialog = std::make_unique<OtherEventsDialog>(routines, parent);
    dialog->load();
    routines.showModal(*dialog);
    const int index = dialog->selectedIndex();
    // The selection counts only when the dialog closed with flag 1, that is from a double-click;
    // any other way of closing gives -1, even with a row selected.
    return dialog->flag() == 1 ? index : -1;
}

BetaEventListDialog::BetaEventListDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_betaeventlist"),
                 QStringLiteral("Signals Defined")) {
    // The buttons come back in the order given; the first three are connected here to add, remove
    // and clear.
    const ListParts parts =
        buildList(QStringLiteral("List_Events"), {{"Command_add", "Add"},
                                                  {"Command_remove", "Remove"},
                                                  {"Command_clear", "Clear list"},
                                                  {"OKButton", "Close"}});
    labelNumber_ = parts.count;
    list_ = parts.list;
    connect(parts.buttons[0], &QPushButton::clicked, this, &BetaEventListDialog::add);
    connect(parts.buttons[1], &QPushButton::clicked, this, &BetaEventListDialog::remove);
    connect(parts.buttons[2], &QPushButton::clicked, this, &BetaEventListDialog::clearList);
    resize(460, 300);
}

void BetaEventListDialog::load() {
    // The flag stays 0 until an add, remove or clear is attempted, so the caller can tell whether
    // the list may have changed.
    setFlag(0);
    fill();
}

void BetaEventListDialog::fill() {
    // The header count and the rows both come from NumberOfDefinedSignals. A row that cannot be
    // read stays in place as an error line, so row numbers still match signal positions.
    const int n = NumberOfDefinedSignals();
    labelNumber_->setText("This module defines " + QString::number(n) + " signal(s):");
    list_->clear();
    for (int i = 0; i < n; ++i) {
        QString name, kind, code;
        if (readSignal(false, i, name, kind, code)) {
            list_->addItem(formatSignalItem(i, name, kind, code));
        } else {
            list_->addItem("<error reading the signal #" + QString::number(i) + ">");
        }
    }
}

int BetaEventListDialog::selectedIndex() const {
    const auto items = list_->selectedItems();
    // Only the first selected item is used.
    return items.isEmpty() ? -1 : list_->row(items.front());
}

void BetaEventListDialog::add() {
    auto input = std::make_unique<EventInputDialog>(routines_, this);
    routines_.showModal(*input);
    // The fields are copied before reset destroys the dialog.
    const bool accepted = input->flag() == 1;
    const QString name = trimBlanks(input->name());
    const QString code = trimBlanks(input->code());
    const bool notification = input->notification();
    input.reset();
    if (!accepted) {
        return;
    }
    // The name and code are trimmed. On success the flag becomes 1 and the list is rebuilt to show
    // the new signal.
    if (engine::addSignal(name, notification, code)) {
        setFlag(1);
        fill();
    } else {
        routines_.warning(
            QStringLiteral("Generate event"),
            QStringLiteral("Not possible to add that signal. Maybe duplicated or mispelled?"));
    }
}

void BetaEventListDialog::remove() {
    const int position = selectedIndex();
    if (position < 0) {
        return;
    }
    if (!routines_.askOk(QStringLiteral("Cut signal"),
                         QStringLiteral("Sure to remove selected signal?"))) {
        return;
    }
    // A zero result means the engine did not remove the signal; the list is rebuilt and the flag
    // set either way.
    if (RemoveDefinedSignal(position) == 0) {
        routines_.warning(QStringLiteral("Cut signal"), QStringLiteral("Error removing signal"));
    }
    setFlag(1);
    fill();
}

void BetaEventListDialog::clearList() {
    if (!routines_.askOk(QStringLiteral("Clear list"),
                         QStringLiteral("Sure to clear all signals in the list?"))) {
        return;
    }
    ClearDefinedSignals();
    setFlag(1);
    fill();
}

EventInputDialog::EventInputDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_eventinput"),
                 QStringLiteral("New Signal Definition")) {
    auto* grid = new QGridLayout(this);
    name_ = addField(grid, 0, "Name:", "Event_name", this);
    grid->addWidget(new QLabel(QStringLiteral("(an identifier)"), this), 0, 2);
    code_ = addField(grid, 1, "Code:", "Event_code", this);
    grid->addWidget(new QLabel(QStringLiteral("(positive number)"), this), 1, 2);
    notification_ = new QCheckBox(QStringLiteral("It is a Notification"), this);
    notification_->setObjectName(QStringLiteral("Check_notification"));
    grid->addWidget(notification_, 2, 1);
    grid->addLayout(okCancelRow("OKButton", "CancelButton", [this] { ok(); }), 3, 0, 1, 3);
}

QString EventInputDialog::name() const {
    return name_->text();
}
QString EventInputDialog::code() const {
    return code_->text();
}
bool EventInputDialog::notification() const {
    return notification_->isChecked();
}

void EventInputDialog::ok() {
    // Both fields are checked after trimBlanks, so blanks alone count as empty; the dialog stays
    // open after the warning.
    if (trimBlanks(name_->text()).isEmpty() || trimBlanks(code_->text()).isEmpty()) {
        routines_.warning(QStringLiteral("New Signal Definition"),
                          QStringLiteral("Both name and code must be filled"));
        return;
    }
    hideWith(1);
}

OtherEventsDialog::OtherEventsDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Dialog_otherevents"),
                 QStringLiteral("Signals Defined by Another OXA Module")) {
    const PickerParts parts =
        buildPicker(QStringLiteral("Label_header"), QStringLiteral("List_Events"));
    labelHeader_ = parts.header;
    list_ = parts.list;
    // A double-click closes the dialog with flag 1, the only way chooseOtherModuleSignal accepts
    // the selection.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { hideWith(1); });
    resize(460, 300);
}

void OtherEventsDialog::load() {
    const int n = NumberOfOtherDefinedSignals();
    list_->clear();
    // Unreadable rows keep their place as error lines, so each row number is the signal's
    // position.
    for (int i = 0; i < n; ++i) {
        QString name, kind, code;
        if (readSignal(true, i, name, kind, code)) {
            list_->addItem(formatSignalItem(i, name, kind, code));
        } else {
            list_->addItem("<error reading signal #" + QString::number(i) + ">");
        }
    }
    labelHeader_->setText("The loaded module defines " + QString::number(n) + " signal(s):");
}

int OtherEventsDialog::selectedIndex() const {
    const auto items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->row(items.front());
}

}  // namespace orven::designer
