/*
 * Small dialogs of the designer, each standing on its own: the module's general information, a
 * compacted-string decoder, a log viewer, a directory name prompt, a directory chooser and an
 * atom's substitution form. The ones built on FlagDialog report through their flag, set by
 * hideWith or setFlag, which callers read after showModal returns. CompactedDialog and
 * ShowLogDialog are plain QDialogs closed by accept. GenInfoDialog reads and writes the engine's
 * general information, CompactedDialog passes its text through engine::decompact, and AskDirDialog
 * opens NewDirDialog to create a directory under the selected one.
 */
#include "SmallDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "Engine.h"
#include "Routines.h"
#include "Texts.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer {

// ---- geninfo_dialog ----------------------------------------------------

GenInfoDialog::GenInfoDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("geninfo_dialog"),
                 QStringLiteral("Module's General Information")) {
    // Rows 0 to 2 hold the one-line fields, rows 3 and 4 the text boxes and row 5 the buttons.
    auto* grid = new QGridLayout(this);
    version_ = addField(grid, 0, "Version:", "Text_vr", this);
    date_ = addField(grid, 1, "Date:", "Text_dt", this);
    author_ = addField(grid, 2, "Author:", "Text_au", this);
    otherDependencies_ = new TextBox(this);
    otherDependencies_->setObjectName(QStringLiteral("RichTextBox1"));
    comments_ = new TextBox(this);
    comments_->setObjectName(QStringLiteral("RichTextBox2"));
    grid->addWidget(new QLabel(QStringLiteral("Other dependencies:"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(otherDependencies_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Comments:"), this), 4, 0, Qt::AlignTop);
    grid->addWidget(comments_, 4, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* update =
        button(QStringLiteral("Command_update"), QStringLiteral("Update Information"));
    QPushButton* close = button(QStringLiteral("CloseButton"), QStringLiteral("Close"));
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(close);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(update, &QPushButton::clicked, this, &GenInfoDialog::update);
    update->setToolTip(QStringLiteral("Records the information in the module"));
    close->setToolTip(
        QStringLiteral("Closes the window; information typed and not recorded "
                       "is offered for recording first"));
    // Close goes through closeAsking rather than straight to accept, so that text typed and not
    // recorded is offered for recording.
    connect(close, &QPushButton::clicked, this, &GenInfoDialog::closeAsking);
    resize(480, 420);
}

bool GenInfoDialog::load() {
    // The length limits are applied on every load, before the texts are filled in.
    setFlag(0);
    version_->setMaxLength(16);
    date_->setMaxLength(32);
    author_->setMaxLength(48);
    otherDependencies_->setMaxLength(512);
    comments_->setMaxLength(1024);
    const std::optional<engine::GeneralInfo> info = engine::generalInfo();
    // If the engine cannot be read, the fields keep their contents and false is returned.
    if (!info) {
        routines_.warning(QString(), QStringLiteral("Error reading information"));
        return false;
    }
    version_->setText(info->version);
    date_->setText(info->date);
    author_->setText(info->author);
    otherDependencies_->setText(info->otherDependencies);
    comments_->setText(info->comments);
    return true;
}

bool GenInfoDialog::typedDiffers() const {
    // Compares the fields with what the engine holds now; when the engine cannot be read it
    // reports no difference, so closing asks nothing.
    const std::optional<engine::GeneralInfo> info = engine::generalInfo();
    return info && (info->version != version_->text() || info->date != date_->text() ||
                    info->author != author_->text() ||
                    info->otherDependencies != otherDependencies_->text() ||
                    info->comments != comments_->text());
}

void GenInfoDialog::closeAsking() {
    // Typed text is never dropped without the user saying so.
    if (typedDiffers() &&
        routines_.askYes(QStringLiteral("Module's General Information"),
                         QStringLiteral("The information typed has not been recorded with "
                                        "\"Update Information\". Record it now?"))) {
        update();
    }
    // The dialog closes whether the user records the text or declines.
    accept();
}

void GenInfoDialog::update() {
    // Flag 1 is set before recording, so it stays set even when recording fails.
    setFlag(1);
    if (!engine::setGeneralInfo({version_->text(), date_->text(), author_->text(),
                                 otherDependencies_->text(), comments_->text()})) {
        routines_.warning(QString(), QStringLiteral("Error recording information"));
    }
}

// ---- Dialog_compacted --------------------------------------------------

CompactedDialog::CompactedDialog(Routines& routines, QWidget* parent)
    : QDialog(parent), routines_(routines) {
    setObjectName(QStringLiteral("Dialog_compacted"));
    setWindowTitle(QStringLiteral("Compacted Text Interpreter"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QStringLiteral("Paste on the text area below the compacted string, then \"Interpret\"."),
        this);
    label->setObjectName(QStringLiteral("Label1"));
    text_ = new TextBox(this);
    text_->setObjectName(QStringLiteral("RichTextBox2"));
    text_->setFont(QFont(QStringLiteral("Monospace")));
    layout->addWidget(label);
    layout->addWidget(text_);
    auto* buttons = new QHBoxLayout;
    auto make = [this](const char* name, const char* caption) {
        return dialogButton(this, name, caption);
    };
    QPushButton* interpret = make("Command_interpret", "INTERPRET");
    QPushButton* clear = make("Command_clear", "Clear text");
    QPushButton* close = make("OKButton", "Close");
    buttons->addWidget(interpret);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(interpret, &QPushButton::clicked, this, &CompactedDialog::interpret);
    connect(clear, &QPushButton::clicked, this, &CompactedDialog::clearText);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 360);
}

void CompactedDialog::interpret() {
    // A decompact failure leaves the pasted text in place.
    const std::optional<QString> decoded = engine::decompact(text_->text());
    if (!decoded) {
        routines_.warning(QStringLiteral("ERROR"), QStringLiteral("Error decompacting text"));
        return;
    }
    const QString& result = *decoded;
    // An empty result draws a warning and still replaces the text box, which leaves the box empty.
    if (result.isEmpty()) {
        routines_.warning(QStringLiteral("WARNING"),
                          QStringLiteral("No compacted text was detected"));
    }
    text_->setText(result);
}

void CompactedDialog::clearText() {
    text_->setText(QString());
}

// ---- Dialog_showlog ----------------------------------------------------

ShowLogDialog::ShowLogDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dialog_showlog"));
    setWindowTitle(QStringLiteral("Generated Log"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    log_ = new TextBox(this);
    log_->setObjectName(QStringLiteral("RichTextBox1"));
    log_->setReadOnly(true);
    log_->setFont(QFont(QStringLiteral("Monospace")));
    // The label is kept in label_ so that setLabel can replace its text.
    label_ = new QLabel(QStringLiteral("(You can copy text from this box to the clipboard)"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("OKButton"));
    layout->addWidget(label_);
    layout->addWidget(log_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 400);
}

void ShowLogDialog::setLabel(const QString& label) {
    label_->setText(label);
}
void ShowLogDialog::setLog(const QString& log) {
    log_->setText(log);
}

// ---- DialogNewDir ------------------------------------------------------

NewDirDialog::NewDirDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("DialogNewDir"),
                 QStringLiteral("New Directory")) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Name for the Directory:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("TextDirName"));
    layout->addWidget(label);
    layout->addWidget(name_);
    layout->addLayout(okCancelRow("OKButton", "CancelButton", [this] { ok(); }));
}

QString NewDirDialog::name() const {
    return name_->text();
}

void NewDirDialog::ok() {
    // A name made only of blanks is refused and the dialog stays open.
    if (trimBlanks(name_->text()).isEmpty()) {
        routines_.warning(QString(), QStringLiteral("A name must be entered"));
        return;
    }
    hideWith(1);
}

// ---- Form_askdir -------------------------------------------------------

AskDirDialog::AskDirDialog(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Form_askdir"),
                 QStringLiteral("Select Directory")) {
    auto* layout = new QVBoxLayout(this);
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("Drive1"));
    dirs_ = new DirectoryList(this);
    dirs_->setObjectName(QStringLiteral("Dir1"));
    auto* current = new QLabel(this);
    current->setObjectName(QStringLiteral("Label_path"));
    layout->addWidget(drives_);
    layout->addWidget(current);
    layout->addWidget(dirs_);
    auto* buttons = new QHBoxLayout;
    QPushButton* create = button(QStringLiteral("Command_createdir"), QStringLiteral("New Dir..."));
    QPushButton* ok = button(QStringLiteral("Command_okdir"), QStringLiteral("Ok"));
    QPushButton* cancel = button(QStringLiteral("Command_cancel"), QStringLiteral("Cancel"));
    buttons->addWidget(create);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(dirs_, &DirectoryList::pathChanged, current, &QLabel::setText);
    connect(drives_, &QComboBox::activated, this, &AskDirDialog::driveChanged);
    connect(create, &QPushButton::clicked, this, &AskDirDialog::newDirectory);
    connect(ok, &QPushButton::clicked, this, [this] { hideWith(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { hideWith(0); });
    resize(420, 380);
}

void AskDirDialog::load(const QString& start) {
    // The drive box's signals are blocked while it is refilled and its current index is set.
    QSignalBlocker block(drives_);
    drives_->clear();
    const QString cwd = QDir::currentPath();
    int current = 0;
    // The selected drive is the last root that the working directory starts with, compared without
    // case; with no match it is the first drive.
    for (const QFileInfo& drive : QDir::drives()) {
        const QString root = drive.absoluteFilePath();
        if (cwd.startsWith(root, Qt::CaseInsensitive)) {
            current = drives_->count();
        }
        drives_->addItem(root);
    }
    drives_->setCurrentIndex(current);
    // An empty start path, or one the list cannot show, falls back to the working directory.
    if (start.isEmpty() || !dirs_->setPath(start)) {
        dirs_->setPath(cwd);
    }
}

QString AskDirDialog::selectedDirectory() const {
    return dirs_->selectedEntry();
}

void AskDirDialog::driveChanged(int index) {
    const QString root = drives_->itemText(index);
    // When the drive cannot be shown, the root loses its trailing slashes, backslashes and colons
    // for the message, so "D:/" gives "Drive D: not ready". A root reduced to nothing, such as
    // "/", is shown whole. load() then refills the drives and resets the list.
    if (!dirs_->setPath(root)) {
        QString letter = root;
        while (letter.endsWith(QLatin1Char('/')) || letter.endsWith(QLatin1Char('\\')) ||
               letter.endsWith(QLatin1Char(':'))) {
            letter.chop(1);
        }
        routines_.plain(QStringLiteral("Error reading drive"),
                        "Drive " + (letter.isEmpty() ? root : letter) + ": not ready");
        load();
    }
}

QString AskDirDialog::newDirectoryPath(const QString& parent, const QString& name) {
    // A separator is added only when parent does not already end with one: parent "/home/u" with
    // name " docs " gives "/home/u/docs", and "/" with "docs" gives "/docs".
    const QString separator = QDir::separator();
    return parent + (parent.endsWith(separator) ? QString() : separator) + trimBlanks(name);
}

void AskDirDialog::newDirectory() {
    auto dialog = std::make_unique<NewDirDialog>(routines_, this);
    routines_.showModal(*dialog);
    // The path is built from the selected entry and the trimmed name, but it is used only when the
    // new-directory dialog closed with flag 1.
    const QString path = newDirectoryPath(dirs_->selectedEntry(), dialog->name());
    if (dialog->flag() == 1) {
        // Failing to create the directory or to show it gives one warning; a directory that
        // already exists counts as a failure, since mkdir returns false for it.
        if (!QDir().mkdir(path) || !dirs_->setPath(path)) {
            routines_.warning(QStringLiteral("Create Directory"),
                              QStringLiteral("Could not create the directory"));
        }
    }
}

// ---- Auto_form ---------------------------------------------------------

AutoForm::AutoForm(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Auto_form"), QStringLiteral("Auto_form")) {
    auto* layout = new QVBoxLayout(this);
    frame_ = new QGroupBox(QStringLiteral("Substitution Form"), this);
    frame_->setObjectName(QStringLiteral("Frame_auto"));
    rows_ = new QGridLayout(frame_);
    rows_->setColumnStretch(1, 1);
    layout->addWidget(frame_);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = button(QStringLiteral("Command1"), QStringLiteral("Ok"));
    QPushButton* cancel = button(QStringLiteral("Command2"), QStringLiteral("Cancel"));
    QPushButton* help = button(QStringLiteral("Command3"), QStringLiteral("Help"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    // The fixed size constraint makes the dialog grow and shrink with the rows that addentry adds.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, [this] { hideWith(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { hideWith(0); });
    // Help opens the atoms help document and leaves the form open.
    connect(help, &QPushButton::clicked, this, [this] { routines_.openHelp(HelpDocument::Atoms); });
}

void AutoForm::setFrameCaption(const QString& caption) {
    frame_->setTitle(caption);
}

void AutoForm::addentry(const QString& label, const QString& defaultText) {
    // The row index is the number of entries so far, and it also numbers the object names of the
    // label and the box.
    const int i = numentries();
    // A label starting with '!' makes a disabled row: the '!' is dropped from the shown text and
    // both the label and the box are disabled, while readentrylabel puts the '!' back.
    const bool disabled = label.startsWith(QLatin1Char('!'));
    auto* l = new QLabel(disabled ? label.mid(1) : label, frame_);
    l->setObjectName("autolabel" + QString::number(i));
    l->setMaximumWidth(280);
    auto* box = new QLineEdit(defaultText, frame_);
    box->setObjectName("autotextbox" + QString::number(i));
    box->setMinimumWidth(160);
    l->setEnabled(!disabled);
    box->setEnabled(!disabled);
    rows_->addWidget(l, i, 0);
    rows_->addWidget(box, i, 1);
    entries_.push_back({l, box, disabled});
}

void AutoForm::resetentries() {
    for (Entry& e : entries_) {
        // Deleting the widgets also removes them from the grid.
        delete e.label;
        delete e.box;
    }
    entries_.clear();
}

std::pair<QString, bool> AutoForm::readentrylabel(int position) const {
    // Positions outside the entries give an empty text and false.
    if (position < 0 || position >= numentries()) {
        return {QString(), false};
    }
    const Entry& e = entries_[static_cast<std::size_t>(position)];
    // Example: an entry added as "!Port" shows "Port" and reads back as "!Port".
    return {(e.disabled ? QStringLiteral("!") : QString()) + e.label->text(), true};
}

std::pair<QString, bool> AutoForm::readentryvalue(int position) const {
    if (position < 0 || position >= numentries()) {
        return {QString(), false};
    }
    // Returns the box's current text, which may differ from the default given to addentry.
    return {entries_[static_cast<std::size_t>(position)].box->text(), true};
}

}  // namespace orven::designer
