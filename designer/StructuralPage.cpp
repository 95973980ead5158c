// The structural design page of the main window: groups, services and the
// design of the selected service.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "DependencyDialogs.h"
#include "Engine.h"
#include "MainForm.h"
#include "Pages.h"
#include "SignalDialogs.h"
#include "SmallDialogs.h"
#include "Texts.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer {

namespace {

enum Characteristic {
    Reentrant = 0,
    Monitor = 1,
    Modifier = 2,
    Permanent = 3,
    Unprio = 4,
    Prio = 5
};

bool isSet(const QString& chars, int index) {
    return index < chars.size() && chars[index] == QLatin1Char('*');
}

}  // namespace

void MainForm::connectStructuralPage() {
    connect(structural_->input, &DataFrame::helpRequested, this,
            [this] { routines_.openHelp(HelpDocument::Odl); });
    connect(structural_->output, &DataFrame::helpRequested, this,
            [this] { routines_.openHelp(HelpDocument::Odl); });
    connect(structural_->groups, &QListWidget::itemSelectionChanged, this, [this] {
        if (!noEvents_ && !structural_->groups->selectedItems().isEmpty()) {
            updateView(ViewUpdate::GroupSelected);
        }
    });
    connect(structural_->services, &QListWidget::itemSelectionChanged, this, [this] {
        if (!noEvents_ && !structural_->services->selectedItems().isEmpty()) {
            updateView(ViewUpdate::ServiceSelected);
        }
    });
    connect(structural_->groups, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                if (oxaPresent_) {
                    popupGroups_->popup(structural_->groups->viewport()->mapToGlobal(pos));
                }
            });
    connect(structural_->services, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                if (oxaPresent_ && structural_->servicesFrame->isEnabled()) {
                    popupServices_->popup(structural_->services->viewport()->mapToGlobal(pos));
                }
            });
    connect(structural_->design->typeGroup, &QButtonGroup::idClicked, this, &MainForm::typeClicked);
    for (int k = 0; k < 6; ++k) {
        connect(structural_->design->characteristics[k], &QCheckBox::clicked, this,
                [this, k] { characteristicClicked(k); });
    }
    connect(structural_->design->priority, &QLineEdit::textChanged, this,
            &MainForm::relativePriorityTyped);
    connect(structural_->design->priorityScroll, &QScrollBar::valueChanged, this,
            &MainForm::relativePriorityScrolled);
    connect(structural_->design->signalCode, &QLineEdit::textChanged, this,
            &MainForm::handlerCodeEdited);
    connect(structural_->design->module, &QLineEdit::textChanged, this,
            &MainForm::handlerModuleEdited);
    connect(structural_->design->getSignal, &QPushButton::clicked, this, &MainForm::getSignal);
    struct DataCommands {
        DataFrame* frame;
        void (MainForm::*set)();
        void (MainForm::*discard)();
        void (MainForm::*automatic)();
        void (MainForm::*edited)();
    };
    const DataCommands data[] = {
        {structural_->input, &MainForm::setInputData, &MainForm::discardInputData,
         &MainForm::autoInputToggled, &MainForm::inputDataEdited},
        {structural_->output, &MainForm::setOutputData, &MainForm::discardOutputData,
         &MainForm::autoOutputToggled, &MainForm::outputDataEdited},
    };
    for (const DataCommands& d : data) {
        connect(d.frame->set, &QPushButton::clicked, this, d.set);
        connect(d.frame->discard, &QPushButton::clicked, this, d.discard);
        connect(d.frame->automatic, &QCheckBox::toggled, this, d.automatic);
        connect(d.frame->text, &QPlainTextEdit::textChanged, this, d.edited);
    }
    connect(structural_->signalList, &QPushButton::clicked, this, &MainForm::showDefinedSignals);
    connect(structural_->dependencyList, &QPushButton::clicked, this, &MainForm::showDependencies);
    connect(structural_->generalInfo, &QPushButton::clicked, this, &MainForm::showGeneralInfo);
    connect(structural_->moduleName, &ClickableLabel::clicked, this, [this] {
        if (oxaPresent_) {
            changeModuleIds();
        }
    });
    connect(structural_->moduleDescription, &ClickableLabel::clicked, this, [this] {
        if (oxaPresent_) {
            changeModuleIds();
        }
    });
}

QString MainForm::selectedGroup() const {
    return Routines::selectedListText(structural_->groups);
}
QString MainForm::selectedService() const {
    return Routines::selectedListText(structural_->services);
}
engine::Service MainForm::selected() const {
    return engine::Service(selectedGroup(), selectedService());
}

// ---- Lists ----------------------------------------------------------------

void MainForm::fillGroups() {
    const int n = NumberOfGroups();
    suspendEvents();
    for (int i = 0; i < n; ++i) {
        const std::optional<QString> name = engine::groupName(i);
        if (!name) {
            routines_.warning(QStringLiteral("Load Module"),
                              "Error reading group #" + withSign(i) + " from the module.");
        }
        structural_->groups->addItem(name.value_or(QString()));
    }
    resumeEvents();
}

void MainForm::groupSelected() {
    const QString group = selectedGroup();
    editNewService_->setEnabled(true);
    popServiceAdd_->setEnabled(true);
    popGroupChange_->setEnabled(true);
    popGroupDelete_->setEnabled(true);
    enableServiceCommands(false);
    structural_->servicesFrame->setEnabled(true);
    hideServiceDesign();
    structural_->servicesFrame->setTitle("Services of " + group);
    WaitCursor wait;
    suspendEvents();
    structural_->services->clear();
    const int n = engine::serviceCount(group);
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i) {
        const std::optional<QString> name = engine::serviceName(group, i);
        if (!name) {
            routines_.warning(QStringLiteral("Select Group of Services"),
                              "Error reading the service #" + withSign(i) + " from the group.");
        }
        names << name.value_or(QString());
    }
    structural_->services->addItems(names);
    resumeEvents();
}

void MainForm::serviceSelected() {
    enableServiceCommands(true);
    fillServiceDesign();
    structural_->design->show();
    codification_->selectedService->setText(selectedGroup() + "::" + selectedService());
    codification_->serviceFrame->show();
}

QString MainForm::readCharacteristics(bool* ok) const {
    const std::optional<QString> chars = selected().characteristics();
    if (ok != nullptr) {
        *ok = chars.has_value();
    }
    return chars.value_or(QStringLiteral("      "));
}

void MainForm::loadDataText(int kind) {
    DataFrame* frame = kind == 1 ? structural_->input : structural_->output;
    frame->text->setText(selected().section(kind));
}

void MainForm::fillServiceDesign() {
    const QString service = selectedService();
    const engine::Service engineService = selected();
    suspendEvents();
    structural_->design->setTitle("Service: " + service);
    const int type = engineService.type();
    bool ok = true;
    const QString chars = readCharacteristics(&ok);
    if (!ok) {
        routines_.warning(QStringLiteral("Select Service"),
                          QStringLiteral("Error reading service characteristics."));
    }
    structural_->design->priorityLabel->show();
    const int priority = engineService.relativePriority();
    relprioOld_ = -1;
    structural_->design->priority->setText(QString::number(priority));
    structural_->design->priorityScroll->setValue(32767 - priority);
    structural_->design->characteristicsFrame->show();
    if (type == 1 || type == 2) {
        structural_->design->types[type]->setChecked(true);
        structural_->design->signalCode->setText(trimBlanks(engineService.handlerCode()));
        structural_->design->module->setText(trimBlanks(engineService.producerModule()));
        structural_->design->moduleLabel->setVisible(type == 1);
        structural_->design->module->setVisible(type == 1);
        structural_->design->handlerFrame->show();
    } else {
        structural_->design->types[0]->setChecked(true);
        structural_->design->handlerFrame->hide();
        loadDataText(1);
        loadDataText(2);
        showDataFrames(type, chars);
    }
    showCharacteristics(type, chars);
    resumeEvents();
}

void MainForm::refreshServiceDetails() {
    const engine::Service service = selected();
    const int type = service.type();
    const QString chars = readCharacteristics(nullptr);
    if (type == 1 || type == 2) {
        structural_->design->handlerFrame->show();
        structural_->design->signalCode->setText(trimBlanks(service.handlerCode()));
        if (type == 1) {
            structural_->design->module->setText(trimBlanks(service.producerModule()));
            structural_->design->moduleLabel->show();
            structural_->design->module->show();
        } else {
            structural_->design->module->setText(QString());
            structural_->design->moduleLabel->hide();
            structural_->design->module->hide();
        }
    } else {
        structural_->design->handlerFrame->hide();
    }
    showCharacteristics(type, chars);
    showDataFrames(type, chars);
}

void MainForm::showCharacteristics(int type, const QString& chars) {
    for (int k = 0; k < 6; ++k) {
        QSignalBlocker block(structural_->design->characteristics[k]);
        structural_->design->characteristics[k]->setChecked(isSet(chars, k));
    }
    const bool fixedPrio = isSet(chars, Unprio) || isSet(chars, Prio);
    if (type == 1 || type == 2) {
        structural_->design->characteristics[Monitor]->hide();
        structural_->design->characteristics[Permanent]->hide();
        structural_->design->characteristics[Reentrant]->hide();
        if (fixedPrio) {
            structural_->design->dynamicLabel->setText(QStringLiteral("fixed"));
            structural_->design->dynamicLabel->show();
            structural_->design->priority->hide();
            structural_->design->priorityScroll->hide();
        } else {
            structural_->design->dynamicLabel->hide();
            structural_->design->priority->show();
            structural_->design->priorityScroll->show();
        }
        return;
    }
    structural_->design->characteristics[Monitor]->show();
    structural_->design->characteristics[Permanent]->show();
    const bool monitor = isSet(chars, Monitor);
    if (fixedPrio || !monitor) {
        if (monitor) {
            structural_->design->characteristics[Reentrant]->hide();
            structural_->design->dynamicLabel->setText(QStringLiteral("fixed"));
        } else {
            structural_->design->characteristics[Reentrant]->show();
            structural_->design->dynamicLabel->setText(QStringLiteral("dynamic"));
        }
        structural_->design->dynamicLabel->show();
        structural_->design->priority->hide();
        structural_->design->priorityScroll->hide();
    } else {
        structural_->design->characteristics[Reentrant]->hide();
        structural_->design->dynamicLabel->hide();
        structural_->design->priority->show();
        structural_->design->priorityScroll->show();
    }
}

void MainForm::showDataFrames(int type, const QString& chars) {
    if (type == 0) {
        structural_->input->setVisible(!isSet(chars, Monitor));
        structural_->output->setVisible(!isSet(chars, Permanent));
    } else if (type == 2) {
        structural_->input->hide();
        structural_->output->hide();
    }
}

int MainForm::selectedType() const {
    const int id = structural_->design->typeGroup->checkedId();
    return id < 0 ? 0 : id;
}

// ---- Group and service commands ------------------------------------------------

void MainForm::addGroup() {
    NameAndDescription ids = routines_.askNameAndDescription(
        QStringLiteral("New Group of Services"), QString(), QString(), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    const QString title = QStringLiteral("Create a Group of Services");
    if (engine::groupExists(ids.name)) {
        routines_.warning(title, QStringLiteral("There is already a group with that name."));
        return;
    }
    if (engine::addGroup(ids.name, ids.description)) {
        structural_->groups->addItem(ids.name);
        setModified();
    } else {
        routines_.warning(title, QStringLiteral("Error creating group of services"));
    }
}

void MainForm::newService() {
    const QString group = selectedGroup();
    NameAndDescription ids = routines_.askNameAndDescription(QStringLiteral("New Service"),
                                                             QString(), QString(), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    engine::Service service(group, ids.name);
    if (service.exists()) {
        routines_.warning(QStringLiteral("Create Service"),
                          QStringLiteral("There is already a service with that name."));
        return;
    }
    if (service.create(ids.description)) {
        suspendEvents();
        structural_->services->addItem(ids.name);
        resumeEvents();
        setModified();
    } else {
        routines_.warning(QStringLiteral("Create New Service"),
                          QStringLiteral("Error creating new service."));
    }
}

void MainForm::renameGroup() {
    const QString group = selectedGroup();
    if (group.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Change Group IDs");
    const std::optional<QString> description = engine::groupDescription(group);
    if (!description) {
        routines_.warning(title,
                          QStringLiteral("Error reading description of the group of services."));
        return;
    }
    NameAndDescription ids =
        routines_.askNameAndDescription(title, group, trimBlanks(*description), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    if (engine::renameGroup(group, ids.name, trimBlanks(ids.description))) {
        setModified();
        suspendEvents();
        Routines::replaceSelectedListText(structural_->groups, ids.name);
        resumeEvents();
        structural_->servicesFrame->setTitle("Services of " + selectedGroup());
    } else {
        routines_.warning(title, QStringLiteral("Error changing name of group. Used name?"));
    }
}

void MainForm::deleteGroup() {
    const QString group = selectedGroup();
    if (group.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Delete Group of Services");
    if (!routines_.askOk(title, QStringLiteral("Sure to delete selected group?"))) {
        return;
    }
    const int r = engine::deleteGroup(group);
    if (r == 1 || r == 2) {
        suspendEvents();
        Routines::removeSelectedListItem(structural_->groups);
        structural_->groups->clearSelection();
        resumeEvents();
        updateView(ViewUpdate::GroupDeselected);
        setModified();
        if (r == 2) {
            routines_.warning(title, QStringLiteral("Undefined error erasing the selected group"));
        }
    } else if (r == 0) {
        routines_.warning(title, QStringLiteral("Error erasing the selected group"));
    } else {
        routines_.warning(title, QStringLiteral("Error calling DLL routine"));
    }
}

void MainForm::renameService() {
    const QString group = selectedGroup();
    const QString service = selectedService();
    if (service.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Change Service IDs");
    engine::Service engineService(group, service);
    const std::optional<QString> description = engineService.description();
    if (!description) {
        routines_.warning(title, QStringLiteral("Impossible to retrieve service description"));
        return;
    }
    NameAndDescription ids =
        routines_.askNameAndDescription(title, service, trimBlanks(*description), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    if (engineService.rename(ids.name, trimBlanks(ids.description))) {
        setModified();
        suspendEvents();
        Routines::replaceSelectedListText(structural_->services, ids.name);
        resumeEvents();
        structural_->design->setTitle("Service: " + selectedService());
        codification_->selectedService->setText(selectedGroup() + "::" + selectedService());
    } else {
        routines_.warning(title, QStringLiteral("Error changing service IDs."));
    }
}

void MainForm::deleteService() {
    const QString group = selectedGroup();
    const QString service = selectedService();
    if (service.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Delete Service");
    if (!routines_.askOk(title, QStringLiteral("Sure to delete service?"))) {
        return;
    }
    if (engine::Service(group, service).remove()) {
        setModified();
        suspendEvents();
        Routines::removeSelectedListItem(structural_->services);
        structural_->services->clearSelection();
        resumeEvents();
        updateView(ViewUpdate::ServiceDeselected);
    } else {
        routines_.warning(title, QStringLiteral("Impossible to delete the selected service."));
    }
}

// ---- Service design handlers ----------------------------------------------------

void MainForm::typeClicked(int type) {
    if (noEvents_) {
        return;
    }
    engine::Service service = selected();
    if (service.type() == type) {
        return;  // the same type chosen again changes nothing
    }
    service.setCharacteristics(QStringLiteral("      "));
    service.setType(type);
    service.setHandlerCode(QString());
    service.setProducerModule(QString());
    setModified();
    updateView(ViewUpdate::ServiceDetails);
}

void MainForm::characteristicClicked(int index) {
    if (noEvents_ || index < 0 || index > 5) {
        return;
    }
    bool ok = true;
    const QString chars = readCharacteristics(&ok);
    if (!ok) {
        routines_.warning(QStringLiteral("Service Characteristics"),
                          QStringLiteral("Error reading characteristics of the service."));
        return;
    }
    QCheckBox* box = structural_->design->characteristics[index];
    const bool ticked = box->isChecked();
    const QString changed = chars.left(index) +
                            (ticked ? QStringLiteral("*") : QStringLiteral(" ")) +
                            chars.right(5 - index);
    if (!selected().setCharacteristics(changed)) {
        routines_.warning(QStringLiteral("Change Characteristics"),
                          QStringLiteral("That produces some incompability"));
        QSignalBlocker block(box);
        box->setChecked(!ticked);
    }
    setModified();
    updateView(ViewUpdate::ServiceDetails);
}

void MainForm::relativePriorityTyped() {
    if (noEvents_) {
        return;
    }
    const double number = leadingNumber(structural_->design->priority->text());
    long long value;
    if (number > 32767) {
        value = 32767;
        QSignalBlocker block(structural_->design->priority);
        structural_->design->priority->setText(QStringLiteral("32767"));
    } else if (number < 0) {
        value = 0;
        QSignalBlocker block(structural_->design->priority);
        structural_->design->priority->setText(QStringLiteral("0"));
    } else {
        value = roundHalfEven(number);
    }
    if (value != relprioOld_) {
        relprioOld_ = static_cast<qint16>(value);
        QSignalBlocker block(structural_->design->priorityScroll);
        structural_->design->priorityScroll->setValue(32767 - static_cast<int>(value));
    }
    selected().setRelativePriority(static_cast<int>(value));
    setModified();
    updateView(ViewUpdate::ServiceDetails);
}

void MainForm::relativePriorityScrolled(int position) {
    if (noEvents_) {
        return;
    }
    const int value = 32767 - position;
    if (value != relprioOld_) {
        relprioOld_ = static_cast<qint16>(value);
        QSignalBlocker block(structural_->design->priority);
        structural_->design->priority->setText(QString::number(value));
    }
    if (!selected().setRelativePriority(value)) {
        routines_.warning(QStringLiteral("Change Priority"),
                          QStringLiteral("Error changing service priority"));
    }
    setModified();
    updateView(ViewUpdate::ServiceDetails);
}

void MainForm::handlerCodeEdited() {
    if (noEvents_) {
        return;
    }
    selected().setHandlerCode(structural_->design->signalCode->text());
    setModified();
}

void MainForm::handlerModuleEdited() {
    if (noEvents_) {
        return;
    }
    selected().setProducerModule(structural_->design->module->text());
    setModified();
}

void MainForm::getSignal() {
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

bool MainForm::chooseDefinedSignal(const QString& title, const QString& error, QString& name,
                                   QString& kind) {
    int index;
    {
        auto list = std::make_unique<BetaEventListDialog>(routines_, this);
        list->load();
        routines_.showModal(*list);
        index = list->selectedIndex();
    }
    if (index < 0) {
        return false;
    }
    QString code;
    if (!readSignal(false, index, name, kind, code)) {
        routines_.plain(title, error);
        return false;
    }
    return true;
}

void MainForm::takeOwnEvent() {
    QString name, kind;
    if (!chooseDefinedSignal(QStringLiteral("Reading signal from list"),
                             QStringLiteral("Error reading signal from list of defined signals"),
                             name, kind)) {
        return;
    }
    if (kind == QLatin1String("N")) {
        routines_.warning(
            QStringLiteral("Signal Code Selection"),
            QStringLiteral("For a notification, better define a Notification Handler service"));
        return;
    }
    structural_->design->signalCode->setText(trimBlanks(name));
    structural_->design->module->setText(trimBlanks(engine::moduleName()));
}

void MainForm::takeOtherModuleEvent() {
    const int index = chooseOtherModuleSignal(routines_, this);
    if (index < 0) {
        return;
    }
    QString name, kind, code;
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
    structural_->design->signalCode->setText(trimBlanks(name));
    structural_->design->module->setText(moduleName);
    dependOnModule(moduleName);
}

void MainForm::dependOnModule(const QString& module) {
    if (engine::dependencyExists(module, QString())) {
        return;
    }
    const float pair[2] = {0, 0};
    if (!engine::addDependency(module, QString(), pair)) {
        routines_.warning(QString(),
                          QStringLiteral("Error adding module dependency (probably duplicated)"));
    }
}

void MainForm::takeNotification() {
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
    structural_->design->signalCode->setText(trimBlanks(name));
    structural_->design->module->setText(QString());
}

void MainForm::setInputData() {
    selected().setSection(1, structural_->input->text->text());
    setModified();
}

void MainForm::discardInputData() {
    loadDataText(1);
    setModified();
}

void MainForm::autoInputToggled() {
    if (structural_->input->automatic->isChecked() && !noEvents_) {
        setInputData();
    }
    updateView(ViewUpdate::InputDataButtons);
}

void MainForm::inputDataEdited() {
    if (!noEvents_ && structural_->input->automatic->isChecked()) {
        setInputData();
    }
}

void MainForm::setOutputData() {
    selected().setSection(2, structural_->output->text->text());
    setModified();
}

void MainForm::discardOutputData() {
    loadDataText(2);
    setModified();
}

void MainForm::autoOutputToggled() {
    if (structural_->output->automatic->isChecked() && !noEvents_) {
        setOutputData();
    }
    updateView(ViewUpdate::OutputDataButtons);
}

void MainForm::outputDataEdited() {
    if (!noEvents_ && structural_->output->automatic->isChecked()) {
        setOutputData();
    }
}

// ---- Module-level dialogs ---------------------------------------------------------

void MainForm::showDefinedSignals() {
    auto dialog = std::make_unique<BetaEventListDialog>(routines_, this);
    dialog->load();
    routines_.showModal(*dialog);
    if (dialog->flag() == 1) {
        setModified();
    }
}

void MainForm::showDependencies() {
    auto dialog = std::make_unique<ClientListDialog>(routines_, this);
    dialog->load();
    routines_.showModal(*dialog);
    if (dialog->flag() == 1) {
        setModified();
    }
}

void MainForm::showGeneralInfo() {
    auto dialog = std::make_unique<GenInfoDialog>(routines_, this);
    if (!dialog->load()) {
        return;
    }
    routines_.showModal(*dialog);
    if (dialog->flag() == 1) {
        setModified();
    }
}

}  // namespace orven::designer
