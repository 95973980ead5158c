/*
 * A modal dialog for editing a name and a description. The caller first calls prepare() to set the
 * title, the two length limits and the starting text. After the dialog is accepted, the caller
 * reads the edited values back with name() and description(). OK accepts only when the name is not
 * blank and otherwise shows a warning through Routines; Cancel rejects without any check.
 */
#include "NameDescrDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Routines.h"
#include "Texts.h"
#include "Widgets.h"

namespace orven::designer {

NameDescrDialog::NameDescrDialog(Routines& routines, QWidget* parent)
    : QDialog(parent), routines_(routines) {
    setObjectName(QStringLiteral("Dialog_namedescr"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    labelName_ = named<QLabel>("Label1", this);
    text1_ = named<QLineEdit>("Text1", this);
    labelDescription_ = named<QLabel>("Label2", this);
    richTextBox2_ = named<TextBox>("RichTextBox2", this);
    labelName_->setBuddy(text1_);
    layout->addWidget(labelName_);
    layout->addWidget(text1_);
    layout->addWidget(labelDescription_);
    layout->addWidget(richTextBox2_);
    const OkCancelRow buttons = okCancelRow(this);
    // Here the Enter key presses the button that has the focus.
    buttons.ok->setAutoDefault(true);
    buttons.cancel->setAutoDefault(true);
    layout->addLayout(buttons.row);
    connect(buttons.ok, &QPushButton::clicked, this, &NameDescrDialog::ok);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(420, 300);
}

void NameDescrDialog::prepare(const QString& title, const QString& name, const QString& description,
                              int maxName, int maxDescription) {
    setWindowTitle(title);
    // The caption carries the limit, so maxName 20 reads "Name (20 chrs; '[' or ']' not
    // allowed):".
    labelName_->setText("Name (" + QString::number(maxName) + " chrs; '[' or ']' not allowed):");
    labelDescription_->setText("Description (" + QString::number(maxDescription) + " chrs):");
    // The limit is set before the text so a longer starting name is cut to fit: with maxName 8,
    // "Inventory1" shows as "Inventor".
    text1_->setMaxLength(maxName);
    text1_->setText(name);
    richTextBox2_->setMaxLength(maxDescription);
    richTextBox2_->setText(description);
}

QString NameDescrDialog::name() const {
    return text1_->text();
}

QString NameDescrDialog::description() const {
    return richTextBox2_->text();
}

void NameDescrDialog::ok() {
    // The check runs on the trimBlanks result, while name() returns the untrimmed text. On a blank
    // name the dialog stays open after the warning so the user can correct it.
    if (trimBlanks(text1_->text()).isEmpty()) {
        routines_.warning(QStringLiteral("Name"), QStringLiteral("Name is mandatory."));
        return;
    }
    accept();
}

}  // namespace orven::designer
