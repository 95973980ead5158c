/*
 * Modal dialog that converts .oxa files between formats through a FormatTransformer and reports
 * every outcome through Routines. load() must run before the dialog is shown. It initialises the
 * transformer, reads the format names with readFormats, and adds one radio button per name.
 * initialized_ records a successful initialise so that finish() finalizes the transformer only
 * once. That call can come from the finished signal, from a failed load after initialising, or
 * from the destructor. transform passes the position of the checked button as the destination
 * format index.
 */
#include "TransformerDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "FormatTransformer.h"
#include "Routines.h"
#include "SmallDialogs.h"
#include "Texts.h"
#include "Widgets.h"

namespace orven::designer {

// routines_ and transformer_ are references, so both objects must outlive the dialog.
TransformerDialog::TransformerDialog(Routines& routines, FormatTransformer& transformer,
                                     QWidget* parent)
    : QDialog(parent), routines_(routines), transformer_(transformer) {
    setObjectName(QStringLiteral("Dialog_transformer"));
    setWindowTitle(QStringLiteral(".OXA File Format Transformer"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* up = new QLabel(
        QStringLiteral("Please select the desired file format, then \"Transform...\"."), this);
    up->setObjectName(QStringLiteral("Label_up"));
    layout->addWidget(up);
    frame_ = new QGroupBox(QStringLiteral("Destination format"), this);
    frame_->setObjectName(QStringLiteral("Frame_to"));
    options_ = new QVBoxLayout(frame_);
    layout->addWidget(frame_);
    auto* buttons = new QHBoxLayout;
    auto make = [this](const char* name, const char* caption) {
        return dialogButton(this, name, caption);
    };
    QPushButton* read = make("Command_readformat", "Consult file format...");
    QPushButton* convert = make("Command_convert", "Transform...");
    QPushButton* close = make("Command_exit", "Close");
    buttons->addWidget(read);
    buttons->addWidget(convert);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The dialog takes the layout's size, so the radio buttons added in load() grow it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(read, &QPushButton::clicked, this, &TransformerDialog::consultFormat);
    connect(convert, &QPushButton::clicked, this, &TransformerDialog::transform);
    connect(close, &QPushButton::clicked, this, &TransformerDialog::closeDialog);
    // Any way the dialog finishes, whether Close, Escape or the window's close button, reaches
    // finish().
    connect(this, &QDialog::finished, this, &TransformerDialog::finish);
}

// Covers a dialog destroyed without finishing; the guard in finish() makes a repeated call do
// nothing.
TransformerDialog::~TransformerDialog() {
    finish();
}

// Walks the formats as a chain: the first id, then the next id after each name except the last.
// With n = 3 that is one idOfFirstFormat and two idOfNextFormat calls. Each name is read into a
// 10-unit buffer, and a zero return from any call stops with a message and false, leaving names_
// partly filled.
bool TransformerDialog::readFormats() {
    const QString title = QStringLiteral("ERROR");
    names_.clear();
    const int n = transformer_.numberOfFormats();
    if (n <= 0) {
        routines_.plain(title, QStringLiteral("ORVEN Transformer does not recognize any format"));
        return false;
    }
    int id = 0;
    if (transformer_.idOfFirstFormat(&id) == 0) {
        routines_.plain(title, QStringLiteral("ORVEN Transformer could not read first format"));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        EngineBuffer name(10);
        if (transformer_.nameOfFormat(id, name.data(), 10) == 0) {
            routines_.plain(title,
                            QStringLiteral("ORVEN Transformer could not read a format name"));
            return false;
        }
        names_ << name.text();
        if (i < n - 1) {
            int next = 0;
            if (transformer_.idOfNextFormat(id, &next) == 0) {
                routines_.plain(title, QStringLiteral("ORVEN Transformer could not read a format"));
                return false;
            }
            id = next;
        }
    }
    return true;
}

bool TransformerDialog::load() {
    const QString title = QStringLiteral("ERROR");
    if (transformer_.initialize() == 0) {
        if (!transformer_.problem().isEmpty()) {
            qWarning("%s", qPrintable(transformer_.problem()));
        }
        routines_.plain(title, QStringLiteral("Error initiating ORVEN_transformer_DLL.dll"));
        return false;
    }
    // Set before readFormats so that the finish() call on failure really finalizes.
    initialized_ = true;
    if (!readFormats()) {
        routines_.plain(
            title, QStringLiteral("ORVEN Transformer could not init the list of file formats"));
        // On this path the user sees two messages: readFormats's own and this one.
        finish();
        return false;
    }
    for (int i = 0; i < names_.size(); ++i) {
        auto* option = new QRadioButton(names_[i], frame_);
        option->setObjectName("opto_" + QString::number(i));
        options_->addWidget(option);
        buttons_.push_back(option);
    }
    // At least one button exists here, because readFormats succeeded only with n > 0 names. The
    // last format is checked by default.
    buttons_.back()->setChecked(true);
    return true;
}

// Index of the first checked button, or 0 when none is checked.
int TransformerDialog::selectedPosition() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void TransformerDialog::consultFormat() {
    const QString path = routines_.askFileName(QStringLiteral("Read file format"), FileMode::Open,
                                               QStringLiteral("*.oxa"));
    if (path.isEmpty()) {
        return;
    }
    EngineBuffer name(64);
    // A nonzero return means the format name was written into the 64-unit buffer.
    if (transformer_.readFileFormat(toEngine(path).constData(), name.data(), 64) != 0) {
        routines_.plain(QStringLiteral("Read File Format"),
                        "The file has the format: [" + name.text() + "]");
    } else {
        routines_.plain(QStringLiteral("Read File Format"),
                        QStringLiteral("Error reading format of file"));
    }
}

void TransformerDialog::transform() {
    // Read before the file dialogs, from the buttons as they stand.
    const int position = selectedPosition();
    const QString source = routines_.askFileName(QStringLiteral("Convert origin file"),
                                                 FileMode::Open, QStringLiteral("*.oxa"));
    if (source.isEmpty()) {
        return;
    }
    const QString destination = routines_.askFileName(QStringLiteral("Convert destination file"),
                                                      FileMode::Save, QStringLiteral("*.oxa"));
    if (destination.isEmpty()) {
        return;
    }
    EngineBuffer log(16384);
    int r;
    {
        WaitCursor wait;
        r = transformer_.transformFile(toEngine(source).constData(),
                                       toEngine(destination).constData(), position, log.data(),
                                       16384);
    }
    {
        ShowLogDialog viewer(this);
        viewer.setLog(log.trimmed());
        routines_.showModal(viewer);
    }
    const QString title = QStringLiteral("Convert File");
    // Result codes: 1 means not supported, 2 means success, and anything else is a read or write
    // error.
    if (r == 1) {
        routines_.plain(title, QStringLiteral("Conversion not supported."));
    } else if (r == 2) {
        routines_.plain(title, QStringLiteral("File successfully converted."));
    } else {
        routines_.plain(title, QStringLiteral("Error reading or writing files."));
    }
}

void TransformerDialog::finish() {
    if (!initialized_) {
        return;
    }
    // Cleared before finalize, so later calls do nothing even when finalizing fails.
    initialized_ = false;
    if (transformer_.finalize() == 0) {
        routines_.plain(QStringLiteral("ERROR"),
                        QStringLiteral("Error finalizing ORVEN_transformer_DLL.dll"));
    }
}

void TransformerDialog::closeDialog() {
    // accept() ends the dialog, and its finished signal runs finish().
    accept();
}

}  // namespace orven::designer
