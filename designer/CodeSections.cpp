// The main window's commands of the code editor, the external objects and
// the generation front end: the module code-section buttons, the editing of
// a service's server code, the external-object buttons of the
// implementation page and the external-file check's dialog.
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "CodeEditor.h"
#include "Engine.h"
#include "ExternalObjects.h"
#include "GenerationPage.h"
#include "MainForm.h"
#include "Pages.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer {

namespace {

// A module code section that the editor can open. Its title also names it in the origin strings
// that openCodeAt matches. The selector goes to engine::moduleCode and setModuleCode, timeIndex to
// RetrieveTimeRestriction and SetTimeRestriction, and kind becomes CodeEdit::kind.
struct ModuleSection {
    const char* title;
    int selector;   // of engine::moduleCode
    int timeIndex;  // -1: no time restriction
    int kind;
};

// The position in this table is the section number used by the buttons, editModuleSection and
// openCodeAt, so the order must stay as it is. For example, section 1 is "[Internal Status]" with
// selector 2, and only sections 3 to 5 carry a time restriction.
const std::vector<ModuleSection>& moduleSections() {
    static const std::vector<ModuleSection> sections = {
        {"Public Definitions", 0, -1, 0}, {"[Internal Status]", 2, -1, 0},
        {"[Auxiliary Logic]", 6, -1, 7},  {"[Startup Logic]", 3, 3, 1},
        {"[Pre-Ending Logic]", 4, 4, 2},  {"[Post-Ending Logic]", 5, 5, 3},
    };
    return sections;
}

const QString kTimeTitle = QStringLiteral("ERROR Updating Time Restrictions");
const QString kTimeText = QStringLiteral("Time restriction could not be changed");

}  // namespace

void MainForm::buildCodeAndGeneration() {
    // Each button passes its position in moduleSections(). For example, globalData passes 1, which
    // opens "[Internal Status]" and so reads selector 2, not 1.
    const std::pair<QPushButton*, int> sections[] = {
        {structural_->predefinitions, 0},  {codification_->globalData, 1},
        {codification_->globalCode, 2},    {codification_->editStartup, 3},
        {codification_->editPreEnding, 4}, {codification_->editPostEnding, 5},
    };
    for (const auto& [button, section] : sections) {
        // Before C++20 a lambda cannot capture a structured binding, so the value is copied into a
        // plain variable first.
        const int s = section;
        connect(button, &QPushButton::clicked, this, [this, s] { editModuleSection(s); });
    }
    connect(codification_->editCode, &QPushButton::clicked, this, &MainForm::editServiceCode);
    connect(popServiceEditCode_, &QAction::triggered, this, &MainForm::editServiceCode);
    connect(structural_->services, &QListWidget::itemDoubleClicked, this,
            [this] { editServiceCode(); });

    // The kind goes to ExternalObjectsDialog::setKind and the caption becomes the window title.
    const std::tuple<QPushButton*, int, const char*> externals[] = {
        {implementation_->external, 0, "[External Including]"},
        {implementation_->externalCode, 1, "[External Compiling/Linking]"},
        {implementation_->externalPassive, 3, "[External Passive]"},
    };
    for (const auto& [button, kind, caption] : externals) {
        const int k = kind;
        const QString c = QString::fromLatin1(caption);
        connect(button, &QPushButton::clicked, this, [this, k, c] {
            // The module is marked modified only when the dialog ends with flag 1.
            if (showExternalObjects(k, c)) {
                setModified();
            }
        });
    }
    // This builds the same dialog as showExternalObjects, but calls updatelistofexternals with
    // (true, false) instead of (false, true). It returns true only when the dialog's flag is 1.
    reloadChangedExternals = [this](int kind, const QString& caption) {
        auto dialog = std::make_unique<ExternalObjectsDialog>(routines_, this);
        dialog->setWindowTitle(caption);
        dialog->setKind(kind);
        dialog->updatelistofexternals(true, false);
        routines_.showModal(*dialog);
        return dialog->flag() == 1;
    };

    generation_ = new GenerationPage(*this, implementation_);
    // The generation page goes at the top of the implementation page, with stretch 1, only when
    // that page's layout is a QVBoxLayout. Otherwise it is created but not placed.
    if (auto* layout = qobject_cast<QVBoxLayout*>(implementation_->layout())) {
        layout->insertWidget(0, generation_, 1);
    }
}

// A new context is built for every edit, so the language position and the module file are the main
// window's values at the time of the call.
EditorContext MainForm::editorContext() {
    EditorContext context;
    context.routines = &routines_;
    context.parent = this;
    context.languagePosition = codification_->language->currentIndex();
    context.moduleChanged = [this] { setModified(); };
    context.moduleFile = oxaPath_;
    return context;
}

void MainForm::editModuleSection(int section, int caretLine) {
    // Calls with no module loaded or with a section outside the table do nothing, so callers may
    // pass any number.
    if (!oxaPresent_ || section < 0 || section >= static_cast<int>(moduleSections().size())) {
        return;
    }
    const ModuleSection& s = moduleSections()[static_cast<std::size_t>(section)];
    QString text = engine::moduleCode(s.selector);
    CodeEdit edit;
    edit.title = QString::fromLatin1(s.title);
    edit.kind = s.kind;
    edit.caretLine = caretLine;
    // Both times start at -1 (shown as "INF"). The timing fields are shown only when
    // RetrieveTimeRestriction returns 1, but the pair is copied into edit in either case.
    float pair[2] = {-1, -1};
    if (s.timeIndex >= 0) {
        edit.showTiming = RetrieveTimeRestriction(s.timeIndex, pair) == 1;
        edit.minimum = pair[0];
        edit.maximum = pair[1];
    }
    // When the edit is cancelled, the code and the time restriction in the engine stay untouched.
    if (!editCodeText(editorContext(), text, edit)) {
        return;
    }
    if (s.timeIndex >= 0) {
        pair[0] = edit.minimum;
        pair[1] = edit.maximum;
        // The times are written back even when the fields were hidden. A failure is reported only
        // when the user could see the fields.
        if (SetTimeRestriction(s.timeIndex, pair) == 0 && edit.showTiming) {
            routines_.warning(kTimeTitle, kTimeText);
        }
    }
    // Every accepted edit stores the trimmed text and marks the module modified, even when nothing
    // changed.
    engine::setModuleCode(s.selector, trimBlanks(text));
    setModified();
}

void MainForm::editServiceCode(int caretLine) {
    const QString group = selectedGroup();
    const QString service = selectedService();
    if (!oxaPresent_ || group.isEmpty() || service.isEmpty()) {
        return;
    }
    engine::Service engineService(group, service);
    QString text = engineService.section(0);
    float pair[2] = {-1, -1};
    CodeEdit edit;
    edit.title = "Service [" + service + "]";
    edit.caretLine = caretLine;
    edit.showTiming = engineService.timeRestriction(pair);
    edit.minimum = pair[0];
    edit.maximum = pair[1];
    const int type = engineService.type();
    // Service types 0, 1 and 2 give kinds 4, 5 and 6. Any other type, including a negative one,
    // falls back to kind 4.
    edit.kind = 4 + (type >= 0 && type <= 2 ? type : 0);
    if (!editCodeText(editorContext(), text, edit)) {
        return;
    }
    pair[0] = edit.minimum;
    pair[1] = edit.maximum;
    if (!engineService.setTimeRestriction(pair) && edit.showTiming) {
        routines_.warning(kTimeTitle, kTimeText);
    }
    engineService.setSection(0, trimBlanks(text));
    setModified();
}

bool MainForm::openCodeAt(const QString& origin) {
    static const QRegularExpression where(
        QStringLiteral("^(?:service (.+)::(.+)|(.+)), line (\\d+)$"));
    const QRegularExpressionMatch m = where.match(origin.trimmed());
    if (!oxaPresent_ || !m.hasMatch()) {
        return false;
    }
    // Capture 4 holds only digits. A number too large for int makes toInt return 0, which opens on
    // the first line.
    const int line = m.captured(4).toInt();
    if (!m.captured(1).isEmpty()) {
        auto select = [](QListWidget* list, const QString& text) {
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
            if (found.isEmpty()) {
                return false;
            }
            list->setCurrentItem(found.front());
            return true;
        };
        // The group has to be found before the service is looked up. If either is missing, the
        // method returns false without opening anything.
        if (!select(structural_->groups, m.captured(1)) ||
            !select(structural_->services, m.captured(2))) {
            return false;
        }
        editServiceCode(line);
        return true;
    }
    const auto& sections = moduleSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (QString::fromLatin1(sections[i].title) == m.captured(3)) {
            editModuleSection(static_cast<int>(i), line);
            return true;
        }
    }
    return false;
}

bool MainForm::showExternalObjects(int kind, const QString& caption) {
    auto dialog = std::make_unique<ExternalObjectsDialog>(routines_, this);
    dialog->setWindowTitle(caption);
    dialog->setKind(kind);
    dialog->updatelistofexternals(false, true);
    routines_.showModal(*dialog);
    // The dialog is destroyed by the unique_ptr after its flag is read.
    return dialog->flag() == 1;
}

}  // namespace orven::designer
