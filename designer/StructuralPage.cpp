// The structural design page of the main window: groups, services, the
// design of the selected service as shown and its data (the commands of
// the service design frame and of the data frames are in ServiceFrames.cpp).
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

// Each value is a position in the six-character characteristics string read from the engine, and
// also an index into the design frame's six characteristic check boxes.
enum Characteristic {
    Reentrant = 0,
    Monitor = 1,
    Modifier = 2,
    Permanent = 3,
    Unprio = 4,
    Prio = 5
};

// A position past the end of the string counts as not set, so a short or empty string reads as all
// unset. Example: for " *    ", index 1 (Monitor) is set and index 3 (Permanent) is not.
bool isSet(const QString& chars, int index) {
    return index < chars.size() && chars[index] == QLatin1Char('*');
}

}  // namespace

// The input and output data frames both open the same help document.
void MainForm::connectStructuralPage() {
    connect(structural_->input, &DataFrame::helpRequested, this,
            [this] { routines_.openHelp(HelpDocument::Odl); });
    connect(structural_->output, &DataFrame::helpRequested, this,
            [this] { routines_.openHelp(HelpDocument::Odl); });
    // A click on the empty part of a list takes its selection away: what
    // depends on the selection goes with it, so the service design never
    // shows a service that is not the selected one.
    connect(structural_->groups, &QListWidget::itemSelectionChanged, this, [this] {
        // While noEvents_ is set, selection changes do not reach updateView. Code that changes a
        // list itself must call updateView on its own if the view has to follow, as deleteGroup
        // and deleteService do.
        if (!noEvents_) {
            updateView(structural_->groups->selectedItems().isEmpty() ? ViewUpdate::GroupDeselected
                                                                      : ViewUpdate::GroupSelected);
        }
    });
    connect(structural_->services, &QListWidget::itemSelectionChanged, this, [this] {
        if (!noEvents_) {
            updateView(structural_->services->selectedItems().isEmpty()
                           ? ViewUpdate::ServiceDeselected
                           : ViewUpdate::ServiceSelected);
        }
    });
    connect(structural_->groups, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                // The group menu needs only oxaPresent_. The service menu also needs the services
                // frame to be enabled, which groupSelected does once a group is selected.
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
    // Clicking either the module name or its description opens the same change of module IDs.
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
// The service is built from the names selected at the time of the call, so it always follows the
// current selection and nothing is cached.
engine::Service MainForm::selected() const {
    return engine::Service(selectedGroup(), selectedService());
}

// ---- Lists ----------------------------------------------------------------

void StructuralPage::fillGroups() {
    // A group that cannot be read still gets an empty row after its warning. The list therefore
    // keeps exactly one row for each engine index from 0 to n-1.
    const int n = NumberOfGroups();
    // Rows are added with events suspended, as everywhere the code changes a list itself, so the
    // additions are not handled as user selections.
    form_.suspendEvents();
    for (int i = 0; i < n; ++i) {
        const std::optional<QString> name = engine::groupName(i);
        if (!name) {
            form_.routines().warning(QStringLiteral("Load Module"),
                                     "Error reading group #" + withSign(i) + " from the module.");
        }
        groups->addItem(name.value_or(QString()));
    }
    form_.resumeEvents();
}

// A new group starts with no service selected. Group and service-creation commands are enabled,
// service commands are disabled, and the previous service's design is hidden before the services
// of this group are listed.
void MainForm::groupSelected() {
    const QString group = selectedGroup();
    editNewService_->setEnabled(true);
    popServiceAdd_->setEnabled(true);
    popGroupChange_->setEnabled(true);
    popGroupDelete_->setEnabled(true);
    enableServiceCommands(false);
    structural_->servicesFrame->setEnabled(true);
    hideServiceDesign();
    structural_->showServicesOf(group);
}

void StructuralPage::showServicesOf(const QString& group) {
    // WaitCursor lasts until the end of the method, covering every engine read in the loop.
    servicesFrame->setTitle("Services of " + group);
    WaitCursor wait;
    form_.suspendEvents();
    // The names are collected first and added in one addItems call after the old rows are cleared.
    // As in fillGroups, a name that cannot be read becomes an empty row, so the row count stays
    // equal to the engine's count.
    services->clear();
    const int n = engine::serviceCount(group);
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i) {
        const std::optional<QString> name = engine::serviceName(group, i);
        if (!name) {
            form_.routines().warning(
                QStringLiteral("Select Group of Services"),
                "Error reading the service #" + withSign(i) + " from the group.");
        }
        names << name.value_or(QString());
    }
    services->addItems(names);
    form_.resumeEvents();
}

// Service commands are enabled and the design is filled before the frame is shown, so it never
// appears with the previous service's values.
void MainForm::serviceSelected() {
    enableServiceCommands(true);
    structural_->showServiceDesign();
    structural_->design->show();
    showSelectedServiceName();
    codification_->serviceFrame->show();
}

void MainForm::showSelectedServiceName() {
    codification_->selectedService->setText(selectedGroup() + "::" + selectedService());
}

// ---- The selected service as shown ------------------------------------------------

QString StructuralPage::readCharacteristics(bool* ok) const {
    // When the engine cannot give the characteristics, six blanks are returned, so isSet reports
    // every characteristic as unset. ok may be null when the caller does not need to know about
    // the failure.
    const std::optional<QString> chars = form_.selected().characteristics();
    if (ok != nullptr) {
        *ok = chars.has_value();
    }
    return chars.value_or(QStringLiteral("      "));
}

// Everything shown for the selected service is rebuilt here under suspended events. Setting the
// fields and check boxes therefore does not run their change handlers.
void StructuralPage::showServiceDesign() {
    const QString service = form_.selectedService();
    const engine::Service engineService = form_.selected();
    form_.suspendEvents();
    design->setTitle("Service: " + service);
    const int type = engineService.type();
    bool ok = true;
    const QString chars = readCharacteristics(&ok);
    if (!ok) {
        form_.routines().warning(QStringLiteral("Select Service"),
                                 QStringLiteral("Error reading service characteristics."));
    }
    design->priorityLabel->show();
    const int priority = engineService.relativePriority();
    design->forgetShownPriority();
    design->priority->setText(QString::number(priority));
    // The scroll bar runs opposite to the priority. Example: priority 0 puts the bar at 32767, and
    // priority 32767 puts it at 0.
    design->priorityScroll->setValue(32767 - priority);
    design->characteristicsFrame->show();
    // Types 1 and 2 have a handler: the matching type button is checked, and the signal code and
    // producer module are shown, the module only for type 1. Any other type checks button 0, hides
    // the handler frame and reloads both data frames.
    if (type == 1 || type == 2) {
        design->types[type]->setChecked(true);
        design->signalCode->setText(trimBlanks(engineService.handlerCode()));
        design->module->setText(trimBlanks(engineService.producerModule()));
        design->moduleLabel->setVisible(type == 1);
        design->module->setVisible(type == 1);
        design->handlerFrame->show();
    } else {
        design->types[0]->setChecked(true);
        design->handlerFrame->hide();
        input->reload();
        output->reload();
        showDataFrames(type, chars);
    }
    design->showCharacteristics(type, chars);
    form_.resumeEvents();
}

// Rereads type and characteristics after a change and updates the handler frame, check boxes and
// data frames. A failed read is not reported here; the blanks from readCharacteristics are used
// instead.
void StructuralPage::refreshServiceDetails() {
    const engine::Service service = form_.selected();
    const int type = service.type();
    const QString chars = readCharacteristics(nullptr);
    if (type == 1 || type == 2) {
        design->handlerFrame->show();
        design->signalCode->setText(trimBlanks(service.handlerCode()));
        if (type == 1) {
            design->module->setText(trimBlanks(service.producerModule()));
            design->moduleLabel->show();
            design->module->show();
        } else {
            design->module->setText(QString());
            design->moduleLabel->hide();
            design->module->hide();
        }
    } else {
        design->handlerFrame->hide();
    }
    design->showCharacteristics(type, chars);
    showDataFrames(type, chars);
}

// For type 0, the input frame is hidden when Monitor is set and the output frame when Permanent is
// set. Type 2 hides both. For any other type, the frames keep their current visibility.
void StructuralPage::showDataFrames(int type, const QString& chars) {
    if (type == 0) {
        input->setVisible(!isSet(chars, Monitor));
        output->setVisible(!isSet(chars, Permanent));
    } else if (type == 2) {
        input->hide();
        output->hide();
    }
}

// The check boxes are blocked while they are set from the string, so showing a service does not
// run their toggle handlers.
void ServiceDesignFrame::showCharacteristics(int type, const QString& chars) {
    for (int k = 0; k < 6; ++k) {
        QSignalBlocker block(characteristics[k]);
        characteristics[k]->setChecked(isSet(chars, k));
    }
    // The priority counts as fixed when either Unprio or Prio is set.
    const bool fixedPrio = isSet(chars, Unprio) || isSet(chars, Prio);
    // Handler types never show Monitor, Permanent or Reentrant. They only choose between the
    // "fixed" label and the editable priority.
    if (type == 1 || type == 2) {
        characteristics[Monitor]->hide();
        characteristics[Permanent]->hide();
        characteristics[Reentrant]->hide();
        if (fixedPrio) {
            dynamicLabel->setText(QStringLiteral("fixed"));
            dynamicLabel->show();
            priority->hide();
            priorityScroll->hide();
        } else {
            dynamicLabel->hide();
            priority->show();
            priorityScroll->show();
        }
        return;
    }
    characteristics[Monitor]->show();
    characteristics[Permanent]->show();
    const bool monitor = isSet(chars, Monitor);
    // Type 0 example: "*     " has Monitor unset, so Reentrant is shown with "dynamic" and the
    // priority is hidden. " *    " has Monitor set and no fixed priority, so the priority field
    // and scroll bar are shown. " *   *" has Monitor and Prio set, so it shows "fixed".
    if (fixedPrio || !monitor) {
        if (monitor) {
            characteristics[Reentrant]->hide();
            dynamicLabel->setText(QStringLiteral("fixed"));
        } else {
            characteristics[Reentrant]->show();
            dynamicLabel->setText(QStringLiteral("dynamic"));
        }
        dynamicLabel->show();
        priority->hide();
        priorityScroll->hide();
    } else {
        characteristics[Reentrant]->hide();
        dynamicLabel->hide();
        priority->show();
        priorityScroll->show();
    }
}

// ---- Group and service commands ------------------------------------------------

void StructuralPage::addGroup() {
    NameAndDescription ids = form_.routines().askNameAndDescription(
        QStringLiteral("New Group of Services"), QString(), QString(), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    const QString title = QStringLiteral("Create a Group of Services");
    // The existing name is checked first so that a duplicate gets its own message instead of the
    // generic creation error.
    if (engine::groupExists(ids.name)) {
        form_.routines().warning(title, QStringLiteral("There is already a group with that name."));
        return;
    }
    if (engine::addGroup(ids.name, ids.description)) {
        // The new group goes at the end of the list and is not selected.
        groups->addItem(ids.name);
        form_.setModified();
    } else {
        form_.routines().warning(title, QStringLiteral("Error creating group of services"));
    }
}

void StructuralPage::newService() {
    const QString group = form_.selectedGroup();
    NameAndDescription ids = form_.routines().askNameAndDescription(QStringLiteral("New Service"),
                                                                    QString(), QString(), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    engine::Service service(group, ids.name);
    // The duplicate check is made within the selected group only, through the service built from
    // that group and the typed name.
    if (service.exists()) {
        form_.routines().warning(QStringLiteral("Create Service"),
                                 QStringLiteral("There is already a service with that name."));
        return;
    }
    if (service.create(ids.description)) {
        form_.suspendEvents();
        services->addItem(ids.name);
        form_.resumeEvents();
        form_.setModified();
    } else {
        form_.routines().warning(QStringLiteral("Create New Service"),
                                 QStringLiteral("Error creating new service."));
    }
}

void StructuralPage::renameGroup() {
    const QString group = form_.selectedGroup();
    if (group.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Change Group IDs");
    const std::optional<QString> description = engine::groupDescription(group);
    if (!description) {
        form_.routines().warning(
            title, QStringLiteral("Error reading description of the group of services."));
        return;
    }
    NameAndDescription ids =
        form_.routines().askNameAndDescription(title, group, trimBlanks(*description), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    // The description is trimmed both when it is offered for editing and when it is stored.
    if (engine::renameGroup(group, ids.name, trimBlanks(ids.description))) {
        form_.setModified();
        form_.suspendEvents();
        Routines::replaceSelectedListText(groups, ids.name);
        form_.resumeEvents();
        // The title is read back from the list after the text was replaced, so it shows the new
        // name.
        servicesFrame->setTitle("Services of " + form_.selectedGroup());
    } else {
        form_.routines().warning(title, QStringLiteral("Error changing name of group. Used name?"));
    }
}

void StructuralPage::deleteGroup() {
    const QString group = form_.selectedGroup();
    if (group.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Delete Group of Services");
    if (!form_.routines().askOk(title, QStringLiteral("Sure to delete selected group?"))) {
        return;
    }
    // A result of 1 or 2 means the group is gone from the module, so it leaves the list, with an
    // extra warning for 2. A result of 0 is a failed deletion. Any other value is reported as a
    // failed call.
    const int r = engine::deleteGroup(group);
    if (r == 1 || r == 2) {
        form_.suspendEvents();
        Routines::removeSelectedListItem(groups);
        // The selection is cleared with events suspended, so the deselection is applied by the
        // explicit updateView below.
        groups->clearSelection();
        form_.resumeEvents();
        form_.updateView(MainForm::ViewUpdate::GroupDeselected);
        form_.setModified();
        if (r == 2) {
            form_.routines().warning(title,
                                     QStringLiteral("Undefined error erasing the selected group"));
        }
    } else if (r == 0) {
        form_.routines().warning(title, QStringLiteral("Error erasing the selected group"));
    } else {
        form_.routines().warning(title, QStringLiteral("Error calling DLL routine"));
    }
}

void StructuralPage::renameService() {
    const QString group = form_.selectedGroup();
    const QString service = form_.selectedService();
    if (service.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Change Service IDs");
    engine::Service engineService(group, service);
    const std::optional<QString> description = engineService.description();
    if (!description) {
        form_.routines().warning(title,
                                 QStringLiteral("Impossible to retrieve service description"));
        return;
    }
    NameAndDescription ids =
        form_.routines().askNameAndDescription(title, service, trimBlanks(*description), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    // After a rename, the design title and the codification page's "group::service" label are both
    // rebuilt from the list's new text.
    if (engineService.rename(ids.name, trimBlanks(ids.description))) {
        form_.setModified();
        form_.suspendEvents();
        Routines::replaceSelectedListText(services, ids.name);
        form_.resumeEvents();
        design->setTitle("Service: " + form_.selectedService());
        form_.showSelectedServiceName();
    } else {
        form_.routines().warning(title, QStringLiteral("Error changing service IDs."));
    }
}

void StructuralPage::deleteService() {
    const QString group = form_.selectedGroup();
    const QString service = form_.selectedService();
    if (service.isEmpty()) {
        return;
    }
    const QString title = QStringLiteral("Delete Service");
    if (!form_.routines().askOk(title, QStringLiteral("Sure to delete service?"))) {
        return;
    }
    // As in deleteGroup, the deselection happens with events suspended and is then applied by
    // calling updateView directly.
    if (engine::Service(group, service).remove()) {
        form_.setModified();
        form_.suspendEvents();
        Routines::removeSelectedListItem(services);
        services->clearSelection();
        form_.resumeEvents();
        form_.updateView(MainForm::ViewUpdate::ServiceDeselected);
    } else {
        form_.routines().warning(title,
                                 QStringLiteral("Impossible to delete the selected service."));
    }
}

// ---- Service design handlers ----------------------------------------------------

// ---- Module-level dialogs ---------------------------------------------------------

void StructuralPage::showModuleDialog(FlagDialog& dialog) {
    // The dialog runs modally. A flag of 1 afterwards means it changed the module, so the module
    // is marked modified; any other value leaves it unmarked.
    form_.routines().showModal(dialog);
    if (dialog.flag() == 1) {
        form_.setModified();
    }
}

void StructuralPage::showDefinedSignals() {
    // The dialog is filled before it is shown.
    BetaEventListDialog dialog(form_.routines(), &form_);
    dialog.load();
    showModuleDialog(dialog);
}

void StructuralPage::showDependencies() {
    ClientListDialog dialog(form_.routines(), &form_);
    dialog.load();
    showModuleDialog(dialog);
}

void StructuralPage::showGeneralInfo() {
    // The dialog is shown only when load succeeded; otherwise it is dropped without being
    // displayed.
    GenInfoDialog dialog(form_.routines(), &form_);
    if (dialog.load()) {
        showModuleDialog(dialog);
    }
}

}  // namespace orven::designer
