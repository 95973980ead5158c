// The commands of the service design frame (the type, the characteristics,
// the relative priority and the signal a handler handles) and of the data
// frames, each written to the selected service at once.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <memory>

#include "Engine.h"
#include "MainForm.h"
#include "Pages.h"
#include "SignalDialogs.h"
#include "Texts.h"

namespace orven::designer {

// ---- Service design frame ---------------------------------------------------------

void ServiceDesignFrame::connectCommands() {
    // Each of the six characteristic boxes is connected with its own index, which
    // characteristicClicked uses as the position in the characteristics string.
    connect(typeGroup, &QButtonGroup::idClicked, this, &ServiceDesignFrame::typeClicked);
    for (int k = 0; k < 6; ++k) {
        connect(characteristics[k], &QCheckBox::clicked, this,
                [this, k] { characteristicClicked(k); });
    }
    connect(priority, &QLineEdit::textChanged, this, &ServiceDesignFrame::relativePriorityTyped);
    connect(priorityScroll, &QScrollBar::valueChanged, this,
            &ServiceDesignFrame::relativePriorityScrolled);
    connect(signalCode, &QLineEdit::textChanged, this, &ServiceDesignFrame::handlerCodeEdited);
    connect(module, &QLineEdit::textChanged, this, &ServiceDesignFrame::handlerModuleEdited);
    connect(getSignal, &QPushButton::clicked, this, &ServiceDesignFrame::takeSignal);
}

int ServiceDesignFrame::selectedType() const {
    // When no type button is checked, checkedId gives -1 and type 0 is reported.
    const int id = typeGroup->checkedId();
    return id < 0 ? 0 : id;
}

void ServiceDesignFrame::typeClicked(int type) {
    // While the form reports events suspended, clicks change nothing in the service.
    if (form_.eventsSuspended()) {
        return;
    }
    engine::Service service = form_.selected();
    if (service.type() == type) {
        return;  // the same type chosen again changes nothing
    }
    // A new type clears the characteristics to six blanks and also clears the handler code and the
    // producer module, then the form is marked modified and the service details are refreshed.
    service.setCharacteristics(QStringLiteral("      "));
    service.setType(type);
    service.setHandlerCode(QString());
    service.setProducerModule(QString());
    form_.setModified();
    form_.updateView(MainForm::ViewUpdate::ServiceDetails);
}

void ServiceDesignFrame::characteristicClicked(int index) {
    // Indexes outside 0 to 5 are ignored, which matches the six-character string.
    if (form_.eventsSuspended() || index < 0 || index > 5) {
        return;
    }
    const std::optional<QString> read = form_.selected().characteristics();
    if (!read) {
        routines_.warning(QStringLiteral("Service Characteristics"),
                          QStringLiteral("Error reading characteristics of the service."));
        return;
    }
    const QString chars = *read;
    QCheckBox* box = characteristics[index];
    const bool ticked = box->isChecked();
    // Only the clicked position changes: with "      " and index 2 ticked, left(2) + "*" +
    // right(3) gives "  *   ".
    const QString changed = chars.left(index) +
                            (ticked ? QStringLiteral("*") : QStringLiteral(" ")) +
                            chars.right(5 - index);
    // When the engine refuses the new string, the box is set back with its signals blocked, so
    // that the reset does not call this method again.
    if (!form_.selected().setCharacteristics(changed)) {
        routines_.warning(QStringLiteral("Change Characteristics"),
                          QStringLiteral("That produces some incompability"));
        QSignalBlocker block(box);
        box->setChecked(!ticked);
    }
    form_.setModified();
    form_.updateView(MainForm::ViewUpdate::ServiceDetails);
}

void ServiceDesignFrame::relativePriorityTyped() {
    if (form_.eventsSuspended()) {
        return;
    }
    // Typed values are clamped to 0..32767. An out-of-range value also rewrites the field with its
    // signals blocked, so this method is not entered again; an in-range number is rounded with
    // roundHalfEven.
    const double number = leadingNumber(priority->text());
    long long value;
    if (number > 32767) {
        value = 32767;
        QSignalBlocker block(priority);
        priority->setText(QStringLiteral("32767"));
    } else if (number < 0) {
        value = 0;
        QSignalBlocker block(priority);
        priority->setText(QStringLiteral("0"));
    } else {
        value = roundHalfEven(number);
    }
    // The scroll bar runs inverted: value 100 puts it at 32667 and value 32767 at 0. Its signals
    // are blocked so that relativePriorityScrolled does not write the value back.
    if (value != shownPriority_) {
        shownPriority_ = static_cast<qint16>(value);
        QSignalBlocker block(priorityScroll);
        priorityScroll->setValue(32767 - static_cast<int>(value));
    }
    // The engine gets the value on every edit, also when the shown value has not changed.
    form_.selected().setRelativePriority(static_cast<int>(value));
    form_.setModified();
    form_.updateView(MainForm::ViewUpdate::ServiceDetails);
}

void ServiceDesignFrame::relativePriorityScrolled(int position) {
    if (form_.eventsSuspended()) {
        return;
    }
    // Position 0 is priority 32767 and position 32767 is priority 0, the inverse of
    // relativePriorityTyped.
    const int value = 32767 - position;
    if (value != shownPriority_) {
        shownPriority_ = static_cast<qint16>(value);
        // The text field is updated with its signals blocked so that relativePriorityTyped does
        // not run for it.
        QSignalBlocker block(priority);
        priority->setText(QString::number(value));
    }
    if (!form_.selected().setRelativePriority(value)) {
        routines_.warning(QStringLiteral("Change Priority"),
                          QStringLiteral("Error changing service priority"));
    }
    form_.setModified();
    form_.updateView(MainForm::ViewUpdate::ServiceDetails);
}

void ServiceDesignFrame::handlerCodeEdited() {
    if (form_.eventsSuspended()) {
        return;
    }
    // Every keystroke writes the handler code straight to the selected service; no view refresh
    // follows.
    form_.selected().setHandlerCode(signalCode->text());
    form_.setModified();
}

void ServiceDesignFrame::handlerModuleEdited() {
    if (form_.eventsSuspended()) {
        return;
    }
    form_.selected().setProducerModule(module->text());
    form_.setModified();
}

void ServiceDesignFrame::takeSignal() {
    // Type 1 handles an event, of this module or of another; type 2 handles a notification; other
    // types have no signal to take.
    switch (selectedType()) {
        case 1:
            if (routines_.askYes(QStringLiteral("Event Code Selection"),
                                 QStringLiteral("Handler for an event defined in this module?"))) {
                takeOwnEvent();
            } else {
                takeOtherModuleEvent();
            }
            return;
        case 2:
            takeNotification();
            return;
        default:
            return;
    }
}

bool ServiceDesignFrame::chooseDefinedSignal(const QString& title, const QString& error,
                                             QString& name, QString& kind) {
    // The list dialog lives only inside this block, and its selection is read before it is
    // destroyed.
    int index;
    {
        auto list = std::make_unique<BetaEventListDialog>(routines_, &form_);
        list->load();
        routines_.showModal(*list);
        index = list->selectedIndex();
    }
    // A missing selection means nothing was picked, and nothing is reported.
    if (index < 0) {
        return false;
    }
    QString code;
    // The signal code is read but not passed on; only the name and kind reach the caller.
    if (!readSignal(false, index, name, kind, code)) {
        routines_.plain(title, error);
        return false;
    }
    return true;
}

void ServiceDesignFrame::takeOwnEvent() {
    QString name, kind;
    if (!chooseDefinedSignal(QStringLiteral("Reading signal from list"),
                             QStringLiteral("Error reading signal from list of defined signals"),
                             name, kind)) {
        return;
    }
    // Kind "N" marks a notification, which an event handler does not take.
    if (kind == QLatin1String("N")) {
        routines_.warning(
            QStringLiteral("Signal Code Selection"),
            QStringLiteral("For a notification, better define a Notification Handler service"));
        return;
    }
    signalCode->setText(trimBlanks(name));
    // The module field gets the edited module's own name.
    module->setText(trimBlanks(engine::moduleName()));
}

void ServiceDesignFrame::takeOtherModuleEvent() {
    const int index = chooseOtherModuleSignal(routines_, &form_);
    if (index < 0) {
        return;
    }
    QString name, kind, code;
    // other = true reads from the list that chooseOtherModuleSignal loaded.
    if (!readSignal(true, index, name, kind, code)) {
        routines_.plain(QStringLiteral("Retrieving other module signal"),
                        QStringLiteral("Error reading signal definition"));
        return;
    }
    if (kind == QLatin1String("N")) {
        routines_.warning(QStringLiteral("Event Code Selection"),
                          QStringLiteral("You cannot handle another's module notifications"));
        return;
    }
    const QString moduleName = trimBlanks(engine::otherSignalsModule());
    signalCode->setText(trimBlanks(name));
    module->setText(moduleName);
    // Handling another module's event adds a dependency on that module.
    dependOnModule(moduleName);
}

void ServiceDesignFrame::dependOnModule(const QString& module) {
    // An existing dependency with an empty second argument is left as it is, so repeated picks add
    // nothing.
    if (engine::dependencyExists(module, QString())) {
        return;
    }
    // The dependency is added with a zero pair.
    const float pair[2] = {0, 0};
    if (!engine::addDependency(module, QString(), pair)) {
        routines_.warning(QString(),
                          QStringLiteral("Error adding module dependency (probably duplicated)"));
    }
}

void ServiceDesignFrame::takeNotification() {
    const QString title = QStringLiteral("Notification Code Selection");
    QString name, kind;
    if (!chooseDefinedSignal(
            title, QStringLiteral("Error reading notification from list of signals"), name, kind)) {
        return;
    }
    if (kind != QLatin1String("N")) {
        routines_.warning(
            title,
            QStringLiteral("For handling a beta event, better define an Event Handler service"));
        return;
    }
    signalCode->setText(trimBlanks(name));
    // Notifications are handled without a producer module, so the field is cleared.
    module->setText(QString());
}

// ---- Data frames ------------------------------------------------------------------

void DataFrame::reload() {
    // Reloads the text box from the selected service's section kind_, which drops any typing not
    // yet stored.
    text->setText(form_.selected().section(kind_));
}

namespace {

// A declaration is "type name" without a semicolon; one typed out of IDL
// habit would otherwise reach the interface compiler as a syntax error
// with no hint of the service it came from.
QString withoutSemicolons(const QString& data) {
    // Each line loses trailing semicolons and the blanks around them, so "double x; " becomes
    // "double x". A line that ends only in blanks, such as "double x  ", is kept unchanged,
    // because its tail holds no semicolon.
    QStringList lines = data.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && (line[end - 1].isSpace() || line[end - 1] == QLatin1Char(';'))) {
            --end;
        }
        if (line.left(end) != line && line.mid(end).contains(QLatin1Char(';'))) {
            line.truncate(end);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void DataFrame::store() {
    // The service always gets the cleaned text. The box is rewritten only when automatic storing
    // is off; with it on, the box keeps the text as the user typed it.
    const QString data = withoutSemicolons(text->text());
    form_.selected().setSection(kind_, data);
    if (data != text->text() && !automatic->isChecked()) {
        text->setText(data);
    }
    form_.setModified();
}

void DataFrame::discardEdits() {
    // The edits are replaced by the service's stored section, and the form is still marked
    // modified.
    reload();
    form_.setModified();
}

void DataFrame::automaticToggled() {
    // Turning automatic storing on stores the current text at once. kind_ 1 refreshes the input
    // data buttons, and any other kind refreshes the output data buttons.
    if (automatic->isChecked() && !form_.eventsSuspended()) {
        store();
    }
    form_.updateView(kind_ == 1 ? MainForm::ViewUpdate::InputDataButtons
                                : MainForm::ViewUpdate::OutputDataButtons);
}

void DataFrame::edited() {
    // With automatic storing on, each edit stores the whole text.
    if (!form_.eventsSuspended() && automatic->isChecked()) {
        store();
    }
}

}  // namespace orven::designer
