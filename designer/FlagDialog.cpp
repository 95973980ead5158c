/*
 * Base for small modal dialogs whose result is a hidden check box: hideWith stores 0 or 1 in it
 * and then ends the dialog, and the opener reads flag() after the modal show. The builders
 * assemble common scaffolds (picker, wizard row, list with side buttons) and connect their buttons
 * to hideWith or accept. buildPicker and buildList both make the dialog's top layout, and a widget
 * holds only one layout, so a dialog uses at most one of them. Derived dialogs reach the shared
 * Routines through routines_.
 */
#include "FlagDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Routines.h"
#include "Widgets.h"

namespace orven::designer {

FlagDialog::FlagDialog(Routines& routines, QWidget* parent, const QString& name,
                       const QString& caption, const QString& flagName)
    : QDialog(parent), routines_(routines) {
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    // Parented to the dialog, so the dialog deletes it. It is never shown, so its caption is never
    // seen.
    flag_ = new QCheckBox(QStringLiteral("res"), this);
    // The object name lets the flag be found by name like any other control.
    flag_->setObjectName(flagName);
    flag_->setVisible(false);
}

void FlagDialog::hideWith(int value) {
    // The flag is set before done() because done() ends the modal loop and the opener reads the
    // flag right after. hideWith(1) gives flag 1 and Accepted, and hideWith(0) gives flag 0 and
    // Rejected.
    setFlag(value);
    done(value != 0 ? QDialog::Accepted : QDialog::Rejected);
}

QPushButton* FlagDialog::button(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // With auto-default off, a focused button does not become the default, so Enter does not click
    // whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* FlagDialog::rightAlignedRow(std::initializer_list<QPushButton*> buttons) {
    // The row has no parent; the layout it is added to takes ownership of it.
    auto* row = new QHBoxLayout;
    // The leading stretch takes the free width, which pushes the buttons to the right edge.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

QHBoxLayout* FlagDialog::okCancelRow(const char* okName, const char* cancelName,
                                     const std::function<void()>& onOk) {
    const OkCancelRow parts = designer::okCancelRow(this, okName, cancelName);
    // OK only runs onOk; the dialog stays open unless onOk closes it.
    connect(parts.ok, &QPushButton::clicked, this, onOk);
    connect(parts.cancel, &QPushButton::clicked, this, [this] { hideWith(0); });
    return parts.row;
}

FlagDialog::PickerParts FlagDialog::buildPicker(const QString& headerName,
                                                const QString& listName) {
    PickerParts parts;
    // Giving this as parent installs the layout as the dialog's top layout.
    auto* layout = new QVBoxLayout(this);
    parts.header = new QLabel(this);
    parts.header->setObjectName(headerName);
    parts.list = new QListWidget(this);
    parts.list->setObjectName(listName);
    layout->addWidget(parts.header);
    layout->addWidget(parts.list);
    QPushButton* ok = button(QStringLiteral("OKButton"), QStringLiteral("OK"));
    QPushButton* cancel = button(QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    layout->addLayout(rightAlignedRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, [this] { hideWith(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { hideWith(0); });
    return parts;
}

QHBoxLayout* FlagDialog::wizardButtons() {
    QPushButton* ok = button(QStringLiteral("OKButton"), QStringLiteral("Accept Wizard"));
    QPushButton* cancel = button(QStringLiteral("CancelButton"), QStringLiteral("Dismiss Wizard"));
    connect(ok, &QPushButton::clicked, this, [this] { hideWith(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { hideWith(0); });
    return rightAlignedRow({ok, cancel});
}

FlagDialog::ListParts FlagDialog::buildList(
    const QString& listName, std::initializer_list<std::pair<const char*, const char*>> buttons) {
    ListParts parts;
    parts.layout = new QVBoxLayout(this);
    parts.count = new QLabel(this);
    parts.count->setObjectName(QStringLiteral("Label_number"));
    parts.list = new QListWidget(this);
    parts.list->setObjectName(listName);
    parts.layout->addWidget(parts.count);
    auto* row = new QHBoxLayout;
    // Stretch factor 1 gives the list all extra width, so the button column keeps its natural
    // size.
    row->addWidget(parts.list, 1);
    auto* column = new QVBoxLayout;
    for (const auto& [name, caption] : buttons) {
        parts.buttons.push_back(button(QString::fromLatin1(name), QString::fromLatin1(caption)));
    }
    for (std::size_t i = 0; i < parts.buttons.size(); ++i) {
        // The stretch goes just before the last button, which pushes it to the bottom. For {A, B,
        // Close} the column is A, B, stretch, Close. With one button there is only the stretch and
        // that button; with none, nothing is added.
        if (i + 1 == parts.buttons.size()) {
            column->addStretch();
        }
        column->addWidget(parts.buttons[i]);
    }
    row->addLayout(column);
    parts.layout->addLayout(row);
    if (!parts.buttons.empty()) {
        // accept() does not touch the flag, so after this button or a double click flag() still
        // holds its earlier value.
        connect(parts.buttons.back(), &QPushButton::clicked, this, &QDialog::accept);
    }
    connect(parts.list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    return parts;
}

}  // namespace orven::designer
