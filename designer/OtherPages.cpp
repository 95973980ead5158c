// The codification page (language choice and the code-section buttons), the
// non-portable page (deportabilization) and the implementation page of the
// main window.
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
#include "GenerationPage.h"
#include "MainForm.h"
#include "Pages.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer {

namespace {

QString platformName(int platform) {
    return trimBlanks(engine::platformName(platform).value_or(QString()));
}

QString componentName(int platform, int component) {
    return trimBlanks(engine::componentName(platform, component).value_or(QString()));
}

}  // namespace

void MainForm::connectCodificationPage() {
    connect(codification_->language, &QComboBox::activated, this, &MainForm::languageChosen);
}

void MainForm::connectNonPortablePage() {
    NonPortablePage* page = nonPortable_;
    connect(page->platformGroup, &QButtonGroup::idClicked, this, &MainForm::platformClicked);
    connect(page->componentChoice, &QComboBox::activated, this, &MainForm::componentChosen);
    connect(page->clear, &QPushButton::clicked, this, &MainForm::clearPlatform);
    connect(page->remove, &QPushButton::clicked, this, &MainForm::removeComponents);
    connect(page->backup, &QPushButton::clicked, this, &MainForm::backupDeportabilization);
    connect(page->restore, &QPushButton::clicked, this, &MainForm::restoreDeportabilization);
    connect(page->clearAll, &QPushButton::clicked, this, &MainForm::clearAllDeportabilization);
}

// ---- Codification language ----------------------------------------------------------

void MainForm::fillLanguages() {
    suspendEvents();
    codification_->language->clear();
    const int n = NumberOfDefinedCodificationLanguages();
    for (int i = 0; i < n; ++i) {
        codification_->language->addItem(trimBlanks(engine::languageName(i).value_or(QString())));
    }
    codification_->language->addItem(QStringLiteral("- None -"));
    codification_->language->setCurrentIndex(n);
    resumeEvents();
}

void MainForm::showModuleLanguage() {
    suspendEvents();
    const int index = GetOXAModuleCodificationLanguage();
    codification_->language->setCurrentIndex(index >= 0 && index < codification_->language->count()
                                                 ? index
                                                 : codification_->language->count() - 1);
    resumeEvents();
}

void MainForm::languageChosen(int position) {
    if (noEvents_) {
        return;
    }
    const int none = NumberOfDefinedCodificationLanguages();
    const int current = GetOXAModuleCodificationLanguage();
    if (position == current) {
        return;
    }
    bool set = false;
    if (position == none) {
        set = false;
    } else if (current == none) {
        set = true;
    } else {
        set = routines_.askYes(QStringLiteral("Change Codification Language"),
                               QStringLiteral("Sure to change codification language? That will "
                                              "invalidate all the code already written!"));
    }
    if (set && SetOXAModuleCodificationLanguage(position) != 0) {
        updateView(ViewUpdate::Language);
        return;
    }
    showModuleLanguage();
}

void MainForm::languageRefresh() {
    implementation_->externalCode->setEnabled(GetOXAModuleCodificationLanguage() != 2);
    codification_->globalCode->setEnabled(true);
    generation_->evaluateAvailability();
    setModified();
}

// ---- Deportabilization ------------------------------------------------------------

void MainForm::createPlatformOptions() {
    for (QRadioButton* b : nonPortable_->platformButtons) {
        nonPortable_->platformGroup->removeButton(b);
        delete b;
    }
    nonPortable_->platformButtons.clear();
    const int n = NumberOfDefinedGeneralPlatforms();
    for (int p = 0; p < n; ++p) {
        auto* option = new QRadioButton(platformName(p), nonPortable_->frame);
        option->setObjectName("GP_option_genplat" + QString::number(p));
        nonPortable_->platformGroup->addButton(option, p);
        nonPortable_->platformOptions->addWidget(option);
        nonPortable_->platformButtons.push_back(option);
    }
    nonPortable_->platformOptions->addStretch();
}

int MainForm::chosenPlatform() const {
    for (std::size_t p = 0; p < nonPortable_->platformButtons.size(); ++p) {
        if (nonPortable_->platformButtons[p]->isChecked()) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

void MainForm::fillPlatform(int platform) {
    suspendEvents();
    nonPortable_->components->clear();
    const int n = NumberOfSelectedComponents(platform);
    nonPortable_->platformButtons[static_cast<std::size_t>(platform)]->setText(
        platformName(platform) + " (" + QString::number(n) + ")");
    for (int i = 0; i < n; ++i) {
        const std::optional<QString> name =
            engine::componentName(platform, GetSelectedComponent(platform, i));
        if (name) {
            nonPortable_->components->addItem(trimBlanks(*name));
        } else {
            nonPortable_->components->addItem(QStringLiteral("<unknown component>"));
        }
    }
    resumeEvents();
    suspendEvents();
    nonPortable_->componentChoice->clear();
    const int defined = NumberOfDefinedComponents(platform);
    nonPortable_->componentChoice->addItem("- " + QString::number(defined - n) + " to add -");
    for (int j = 0; j < defined; ++j) {
        const QString name = componentName(platform, j);
        const QString prefix = IsComponentSelected(platform, j) == 1
                                   ? QStringLiteral(" ---(selected)---> ")
                                   : QString();
        nonPortable_->componentChoice->addItem(prefix + name);
    }
    nonPortable_->componentChoice->setCurrentIndex(0);
    resumeEvents();
}

void MainForm::refreshDeportabilization() {
    if (nonPortable_->platformButtons.empty()) {
        nonPortable_->components->clear();
        nonPortable_->componentChoice->clear();
        return;
    }
    for (std::size_t p = 0; p < nonPortable_->platformButtons.size(); ++p) {
        const int n = NumberOfSelectedComponents(static_cast<int>(p));
        nonPortable_->platformButtons[p]->setText(platformName(static_cast<int>(p)) + " (" +
                                                  QString::number(n) + ")");
    }
    int platform = chosenPlatform();
    if (platform < 0) {
        platform = 0;  // none chosen: the first platform
    }
    suspendEvents();
    nonPortable_->platformButtons[static_cast<std::size_t>(platform)]->setChecked(true);
    resumeEvents();
    fillPlatform(platform);
}

void MainForm::platformClicked(int) {
    if (noEvents_) {
        return;
    }
    updateView(ViewUpdate::Deportabilization);
}

void MainForm::componentChosen(int entry) {
    if (noEvents_ || entry < 1) {
        return;
    }
    const int platform = chosenPlatform();
    if (platform < 0) {
        return;
    }
    if (IsComponentSelected(platform, entry - 1) == 0) {
        if (SelectNewComponent(platform, entry - 1) != 0) {
            setModified();
        } else {
            routines_.warning(QStringLiteral("Adding Component"),
                              QStringLiteral("Could not add it. Already added?"));
        }
    }
    suspendEvents();
    nonPortable_->componentChoice->setCurrentIndex(0);
    resumeEvents();
    updateView(ViewUpdate::Deportabilization);
}

void MainForm::removeComponents() {
    const int platform = chosenPlatform();
    if (platform < 0) {
        return;
    }
    if (!routines_.askYes(QStringLiteral("Remove Components"),
                          QStringLiteral("Sure to remove selected components?"))) {
        return;
    }
    std::vector<int> indexes;
    for (int j = 0; j < nonPortable_->components->count(); ++j) {
        if (nonPortable_->components->item(j)->isSelected()) {
            indexes.push_back(IndexOfSelectedComponent(platform, j));
        }
    }
    if (indexes.empty()) {
        return;
    }
    bool failed = false;
    for (int index : indexes) {
        if (DeselectComponent(platform, index) == 0) {
            failed = true;
        }
    }
    if (failed) {
        routines_.warning(QStringLiteral("Remove Platform Components"),
                          QStringLiteral("Error removing some component."));
    }
    setModified();
    updateView(ViewUpdate::Deportabilization);
}

void MainForm::clearPlatform() {
    const int platform = chosenPlatform();
    if (platform < 0 || nonPortable_->components->count() == 0) {
        return;
    }
    const QString title = QStringLiteral("Clear Components");
    if (!routines_.askYes(title, QStringLiteral("Sure to clear these components?"))) {
        return;
    }
    if (DeselectComponent(platform, -1) == 0) {
        routines_.warning(title, QStringLiteral("Error clearing components."));
    }
    setModified();
    updateView(ViewUpdate::Deportabilization);
}

void MainForm::backupDeportabilization() {
    const QString title = QStringLiteral("Deportabilization Backup");
    if (BackupCurrentDeportabilization() != 0) {
        routines_.information(title, QStringLiteral("Deportabilization backed-up"));
    } else {
        routines_.warning(title, QStringLiteral("Error backing-up deportabilization!"));
    }
}

void MainForm::restoreDeportabilization() {
    if (!routines_.askYes(QString(),
                          QStringLiteral("Sure to restore a previous deportabilization?"))) {
        return;
    }
    if (RestoreCurrentDeportabilization() != 0) {
        setModified();
    } else {
        routines_.warning(
            QStringLiteral("Restoring Deportabilization"),
            QStringLiteral("Error restoring deportabilization. Maybe not backed-up first?"));
    }
    updateView(ViewUpdate::Deportabilization);
}

void MainForm::clearAllDeportabilization() {
    if (!routines_.askYes(QStringLiteral("Clear Deportabilization"),
                          QStringLiteral("Sure to clear current Deportabilization?"))) {
        return;
    }
    ClearDeportabilization();
    setModified();
    updateView(ViewUpdate::Deportabilization);
}

}  // namespace orven::designer
