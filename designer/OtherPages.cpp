// The commands of the codification page (the language list) and of the
// non-portable page (the deportabilization); their controls are built in
// Pages.cpp.
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <set>

#include "Engine.h"
#include "MainForm.h"
#include "Pages.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer {

namespace {

// value_or turns a missing engine name into an empty string before trimming.
QString platformName(int platform) {
    return trimBlanks(engine::platformName(platform).value_or(QString()));
}

QString componentName(int platform, int component) {
    return trimBlanks(engine::componentName(platform, component).value_or(QString()));
}

}  // namespace

// ---- Codification language ----------------------------------------------------------

void CodificationPage::fillLanguages() {
    // Events stay suspended while the combo is refilled; languageChosen returns at once while they
    // are suspended.
    form_.suspendEvents();
    language->clear();
    const int n = NumberOfDefinedCodificationLanguages();
    for (int i = 0; i < n; ++i) {
        language->addItem(trimBlanks(engine::languageName(i).value_or(QString())));
    }
    // The extra entry sits at index n. With three languages they occupy 0 to 2 and "- None -" is
    // 3, which is the value languageChosen compares against.
    language->addItem(QStringLiteral("- None -"));
    language->setCurrentIndex(n);
    form_.resumeEvents();
}

void CodificationPage::showModuleLanguage() {
    form_.suspendEvents();
    const int index = GetOXAModuleCodificationLanguage();
    // An engine value outside the combo's range shows the last entry, "- None -".
    language->setCurrentIndex(index >= 0 && index < language->count() ? index
                                                                      : language->count() - 1);
    form_.resumeEvents();
}

void CodificationPage::languageChosen(int position) {
    if (form_.eventsSuspended()) {
        return;
    }
    const int none = NumberOfDefinedCodificationLanguages();
    const int current = GetOXAModuleCodificationLanguage();
    if (position == current) {
        return;
    }
    bool set = false;
    // Choosing "- None -" never calls the setter. The combo is put back to the module's language
    // at the end.
    if (position == none) {
        set = false;
    } else if (current == none) {
        set = true;
    } else {
        set = form_.routines().askYes(
            QStringLiteral("Change Codification Language"),
            QStringLiteral("Sure to change codification language? That will "
                           "invalidate all the code already written!"));
    }
    // Only a successful set updates the view. A declined, refused or failed change falls through
    // to showModuleLanguage, which restores the combo.
    if (set && SetOXAModuleCodificationLanguage(position) != 0) {
        form_.updateView(MainForm::ViewUpdate::Language);
        return;
    }
    showModuleLanguage();
}

// ---- Deportabilization ------------------------------------------------------------

void NonPortablePage::createPlatformOptions() {
    // The old buttons are removed from the group and deleted first, so calling this again does not
    // duplicate platforms.
    for (QRadioButton* b : platformButtons) {
        platformGroup->removeButton(b);
        delete b;
    }
    platformButtons.clear();
    const int n = NumberOfDefinedGeneralPlatforms();
    for (int p = 0; p < n; ++p) {
        auto* option = new QRadioButton(platformName(p), frame);
        option->setObjectName("GP_option_genplat" + QString::number(p));
        // The button id equals the platform index and the vector position, which chosenPlatform
        // relies on.
        platformGroup->addButton(option, p);
        platformOptions->addWidget(option);
        platformButtons.push_back(option);
    }
    platformOptions->addStretch();
}

int NonPortablePage::chosenPlatform() const {
    for (std::size_t p = 0; p < platformButtons.size(); ++p) {
        if (platformButtons[p]->isChecked()) {
            return static_cast<int>(p);
        }
    }
    // Returns -1 when no button is checked, which is the case before refresh has run.
    return -1;
}

void NonPortablePage::fillPlatform(int platform) {
    form_.suspendEvents();
    components->clear();
    const int n = NumberOfSelectedComponents(platform);
    // The caller must pass a valid platform index. The caption shows the selected count, for
    // example "Name (2)".
    platformButtons[static_cast<std::size_t>(platform)]->setText(platformName(platform) + " (" +
                                                                 QString::number(n) + ")");
    for (int i = 0; i < n; ++i) {
        const std::optional<QString> name =
            engine::componentName(platform, GetSelectedComponent(platform, i));
        if (name) {
            components->addItem(trimBlanks(*name));
        } else {
            components->addItem(QStringLiteral("<unknown component>"));
        }
    }
    form_.resumeEvents();
    form_.suspendEvents();
    componentChoice->clear();
    const int defined = NumberOfDefinedComponents(platform);
    // Entry 0 is a header: 5 defined and 2 selected give "- 3 to add -". Every defined component
    // follows in order, so entry e stands for component e-1.
    componentChoice->addItem("- " + QString::number(defined - n) + " to add -");
    for (int j = 0; j < defined; ++j) {
        const QString name = componentName(platform, j);
        // Already selected components keep their place and only gain a marker, which keeps the e-1
        // mapping intact.
        const QString prefix = IsComponentSelected(platform, j) == 1
                                   ? QStringLiteral(" ---(selected)---> ")
                                   : QString();
        componentChoice->addItem(prefix + name);
    }
    componentChoice->setCurrentIndex(0);
    form_.resumeEvents();
}

void NonPortablePage::refresh() {
    // With no platforms defined, both lists are emptied and nothing is indexed.
    if (platformButtons.empty()) {
        components->clear();
        componentChoice->clear();
        return;
    }
    for (std::size_t p = 0; p < platformButtons.size(); ++p) {
        const int n = NumberOfSelectedComponents(static_cast<int>(p));
        platformButtons[p]->setText(platformName(static_cast<int>(p)) + " (" + QString::number(n) +
                                    ")");
    }
    int platform = chosenPlatform();
    if (platform < 0) {
        // With no button checked yet, the first platform (index 0) is shown.
        platform = 0;  // none chosen: the first platform
    }
    form_.suspendEvents();
    platformButtons[static_cast<std::size_t>(platform)]->setChecked(true);
    form_.resumeEvents();
    fillPlatform(platform);
}

void NonPortablePage::platformClicked() {
    if (form_.eventsSuspended()) {
        return;
    }
    form_.updateView(MainForm::ViewUpdate::Deportabilization);
}

void NonPortablePage::componentChosen(int entry) {
    // Entry 0 is the header and is ignored.
    if (form_.eventsSuspended() || entry < 1) {
        return;
    }
    const int platform = chosenPlatform();
    if (platform < 0) {
        return;
    }
    // Choosing an already selected component does nothing apart from the reset below. A failed add
    // warns and leaves the module unmodified.
    if (IsComponentSelected(platform, entry - 1) == 0) {
        if (SelectNewComponent(platform, entry - 1) != 0) {
            form_.setModified();
        } else {
            form_.routines().warning(QStringLiteral("Adding Component"),
                                     QStringLiteral("Could not add it. Already added?"));
        }
    }
    form_.suspendEvents();
    // The combo is returned to its header with events held, so the reset itself is not taken as a
    // new choice.
    componentChoice->setCurrentIndex(0);
    form_.resumeEvents();
    form_.updateView(MainForm::ViewUpdate::Deportabilization);
}

void NonPortablePage::removeComponents() {
    const int platform = chosenPlatform();
    if (platform < 0) {
        return;
    }
    if (!form_.routines().askYes(QStringLiteral("Remove Components"),
                                 QStringLiteral("Sure to remove selected components?"))) {
        return;
    }
    std::vector<int> indexes;
    for (int j = 0; j < components->count(); ++j) {
        if (components->item(j)->isSelected()) {
            // Every row is mapped to its engine index before any deselection is made.
            indexes.push_back(IndexOfSelectedComponent(platform, j));
        }
    }
    if (indexes.empty()) {
        return;
    }
    bool failed = false;
    for (int index : indexes) {
        // The loop keeps going after a failure, warns only once, and still marks the module
        // modified.
        if (DeselectComponent(platform, index) == 0) {
            failed = true;
        }
    }
    if (failed) {
        form_.routines().warning(QStringLiteral("Remove Platform Components"),
                                 QStringLiteral("Error removing some component."));
    }
    form_.setModified();
    form_.updateView(MainForm::ViewUpdate::Deportabilization);
}

void NonPortablePage::clearPlatform() {
    const int platform = chosenPlatform();
    if (platform < 0 || components->count() == 0) {
        return;
    }
    const QString title = QStringLiteral("Clear Components");
    if (!form_.routines().askYes(title, QStringLiteral("Sure to clear these components?"))) {
        return;
    }
    // Clearing goes through DeselectComponent with index -1 instead of looping over the list.
    if (DeselectComponent(platform, -1) == 0) {
        form_.routines().warning(title, QStringLiteral("Error clearing components."));
    }
    form_.setModified();
    form_.updateView(MainForm::ViewUpdate::Deportabilization);
}

void NonPortablePage::backupDeportabilization() {
    const QString title = QStringLiteral("Deportabilization Backup");
    // The result is only reported to the user; the module's modified state is left alone.
    if (BackupCurrentDeportabilization() != 0) {
        form_.routines().information(title, QStringLiteral("Deportabilization backed-up"));
    } else {
        form_.routines().warning(title, QStringLiteral("Error backing-up deportabilization!"));
    }
}

void NonPortablePage::restoreDeportabilization() {
    if (!form_.routines().askYes(QString(),
                                 QStringLiteral("Sure to restore a previous deportabilization?"))) {
        return;
    }
    if (RestoreCurrentDeportabilization() != 0) {
        form_.setModified();
    } else {
        form_.routines().warning(
            QStringLiteral("Restoring Deportabilization"),
            QStringLiteral("Error restoring deportabilization. Maybe not backed-up first?"));
    }
    // The page is redrawn whether the restore succeeded or not.
    form_.updateView(MainForm::ViewUpdate::Deportabilization);
}

void NonPortablePage::clearAllDeportabilization() {
    if (!form_.routines().askYes(QStringLiteral("Clear Deportabilization"),
                                 QStringLiteral("Sure to clear current Deportabilization?"))) {
        return;
    }
    // The return value of the clear is not looked at; the module is marked modified in every case.
    ClearDeportabilization();
    form_.setModified();
    form_.updateView(MainForm::ViewUpdate::Deportabilization);
}

}  // namespace orven::designer
