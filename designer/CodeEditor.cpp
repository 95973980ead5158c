/*
 * Implements the modal editor for one code section of a module, together with its Quenor Atoms
 * assistant. editCodeText is the entry point: it builds a TextEditorForm and calls prepare to load
 * the text, caret, time limits and the assistant macro script. It then shows the form and, on
 * acceptance, copies the text and times back. A chosen menu entry reaches atomCommand, which
 * either runs a wizard or takes atomDefaults; runAssistantMacro then asks for the values in a
 * form, registers them with the macro engine, expands the atom and inserts it at the caret.
 * TimeFields, owned by the dialog, keeps the minimum and maximum fields consistent while the
 * dialog is visible.
 */
#include "CodeEditor.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <memory>

#include "AtomTable.h"
#include "Engine.h"
#include "Routines.h"
#include "SmallDialogs.h"
#include "Texts.h"
#include "Widgets.h"
#include "Wizards.h"
#include "orven.h"

namespace orven::designer {

// ---- Time fields ---------------------------------------------------------

TimeFields::TimeFields(QWidget* owner, QLineEdit* minimum, QLineEdit* maximum)
    : QObject(owner), owner_(owner), min_(minimum), max_(maximum) {
    // Times are in seconds everywhere: here, in the module file, in the
    // atoms and in the run time's log.
    min_->setToolTip(QStringLiteral("Minimum time in seconds (INF: no limit)"));
    max_->setToolTip(QStringLiteral("Maximum time in seconds (INF: no limit)"));
    // The frame gets its tooltip only when the minimum field sits directly in a widget named
    // Frame_timing. TextEditorForm names the frame before creating TimeFields, so that order
    // matters.
    if (QWidget* frame = min_->parentWidget();
        frame != nullptr && frame->objectName() == QLatin1String("Frame_timing")) {
        frame->setToolTip(QStringLiteral("Times in seconds; INF for no limit"));
    }
    // Each rule below may set a field's text, which emits textChanged and runs the matching slot
    // again. The repetition stops because the second pass finds the fields consistent.
    connect(min_, &QLineEdit::textChanged, this, &TimeFields::minimumChanged);
    connect(max_, &QLineEdit::textChanged, this, &TimeFields::maximumChanged);
}

QString TimeFields::textOf(float value) {
    // A negative value stands for no limit: -1 shows as INF, while 2.5 shows as the trimmed
    // timeText of 2.5.
    return value < 0 ? QStringLiteral("INF") : trimBlanks(timeText(value));
}

void TimeFields::minimumChanged() {
    // While the dialog is hidden, as when prepare fills the fields before showing it, the loaded
    // times are kept without these corrections.
    if (!owner_->isVisible()) {
        return;
    }
    // A negative minimum is replaced by INF. The setText runs this slot again, and that pass sees
    // an unbounded minimum.
    if (!infinite(min_->text()) && leadingNumber(min_->text()) < 0) {
        min_->setText(QStringLiteral("INF"));
        return;  // the change of the text applies the rest of the rules
    }
    // An unbounded minimum forces the maximum to INF too. Otherwise a finite maximum below the
    // minimum pulls the minimum down: minimum 5 with maximum 3 sets the minimum to 3.
    if (infinite(min_->text())) {
        if (max_->text() != QLatin1String("INF")) {
            max_->setText(QStringLiteral("INF"));
        }
    } else if (!infinite(max_->text()) &&
               leadingNumber(max_->text()) < leadingNumber(min_->text())) {
        min_->setText(max_->text());
    }
}

void TimeFields::maximumChanged() {
    if (!owner_->isVisible()) {
        return;
    }
    if (!infinite(max_->text()) && leadingNumber(max_->text()) < 0) {
        max_->setText(QStringLiteral("INF"));
        return;
    }
    // A finite maximum is raised to the minimum when it lies below it or when the minimum is
    // unbounded. Minimum 2 with maximum 1 sets the maximum to 2; minimum INF with maximum 4 sets
    // it to INF.
    if (!infinite(max_->text()) &&
        (infinite(min_->text()) || leadingNumber(max_->text()) < leadingNumber(min_->text()))) {
        max_->setText(min_->text());
    }
}

// ---- The editor window ---------------------------------------------------------

TextEditorForm::TextEditorForm(const EditorContext& context)
    : QDialog(context.parent), context_(context), routines_(*context.routines) {
    setObjectName(QStringLiteral("Form_texteditor"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    menuBar_ = new QMenuBar(this);
    // The menu bar stays inside the dialog's layout instead of joining a platform-wide bar, so the
    // assistant menu stays on the editor window.
    menuBar_->setNativeMenuBar(false);
    layout->setMenuBar(menuBar_);
    menuAssistant_ = menuBar_->addMenu(QStringLiteral("&Quenor Atoms"));
    menuAssistant_->setObjectName(QStringLiteral("menu_assistant"));
    // The atom tree comes first; the separator and Help are added after it, at the end of the
    // menu.
    buildMenu(menuAssistant_, atomMenuTree());
    menuAssistant_->addSeparator();
    QAction* help = menuAssistant_->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuass_help"));
    connect(help, &QAction::triggered, this, [this] { routines_.openHelp(HelpDocument::Atoms); });

    text_ = new TextBox(this);
    text_->setObjectName(QStringLiteral("RichTextBox1"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    text_->setFont(font);
    // Without wrapping, each text block is one visual line; prepare relies on this when it moves
    // the caret down by lines.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // This filter lets Ctrl+G and the other key handling in eventFilter reach the text box while
    // it has focus.
    text_->installEventFilter(this);
    layout->addWidget(text_, 1);

    auto* bottom = new QHBoxLayout;
    labelTextPos_ = new QLabel(QStringLiteral("Text position: 0"), this);
    labelTextPos_->setObjectName(QStringLiteral("Label_textpos"));
    bottom->addWidget(labelTextPos_);
    frameTiming_ =
        new QGroupBox(QStringLiteral("Time interval that this logic is expected to take"), this);
    frameTiming_->setObjectName(QStringLiteral("Frame_timing"));
    auto* timing = new QHBoxLayout(frameTiming_);
    textMin_ = new QLineEdit(frameTiming_);
    textMin_->setObjectName(QStringLiteral("Text_mint"));
    textMax_ = new QLineEdit(frameTiming_);
    textMax_->setObjectName(QStringLiteral("Text_maxt"));
    timing->addWidget(new QLabel(QStringLiteral("Minimum:"), frameTiming_));
    timing->addWidget(textMin_);
    timing->addWidget(new QLabel(QStringLiteral("Maximum:"), frameTiming_));
    timing->addWidget(textMax_);
    bottom->addWidget(frameTiming_, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setAutoDefault(false);
    auto* discard = new QPushButton(QStringLiteral("Discard"), this);
    discard->setObjectName(QStringLiteral("Command2"));
    discard->setAutoDefault(false);
    bottom->addWidget(ok);
    bottom->addWidget(discard);
    layout->addLayout(bottom);
    // The dialog becomes the TimeFields' QObject parent and so deletes it. It must be created
    // after frameTiming_ is named, because its constructor checks that name.
    new TimeFields(this, textMin_, textMax_);

    connect(ok, &QPushButton::clicked, this, &TextEditorForm::ok);
    connect(discard, &QPushButton::clicked, this, &QDialog::reject);
    connect(text_, &QPlainTextEdit::cursorPositionChanged, this, &TextEditorForm::showCaretLine);
    connect(text_, &QPlainTextEdit::selectionChanged, this, &TextEditorForm::showCaretLine);
    // Key presses delivered to the dialog itself also pass through eventFilter, so Ctrl+G works
    // there as well.
    installEventFilter(this);
    // 2200 by 6564 twips at 15 twips a pixel.
    setMinimumSize(438, 147);
    resize(760, 520);
}

TextEditorForm::~TextEditorForm() {
    // This runs on every destruction, whether or not prepareAssistant loaded a script.
    UnloadMacroScript();
}

// Recurses into submenus. Each Row node becomes an action that calls atomCommand with its row and
// is stored in atoms_ at that row, where prepareAssistant later enables or disables it.
void TextEditorForm::buildMenu(QMenu* menu, const std::vector<AtomMenuNode>& nodes) {
    for (const AtomMenuNode& node : nodes) {
        switch (node.type) {
            case AtomMenuNode::Type::Separator:
                menu->addSeparator();
                break;
            case AtomMenuNode::Type::Menu: {
                QMenu* sub = menu->addMenu(QString::fromLatin1(node.caption));
                sub->setObjectName(QString::fromLatin1(node.name));
                buildMenu(sub, node.children);
                break;
            }
            case AtomMenuNode::Type::Row: {
                const AtomRow& row = atomRows()[static_cast<std::size_t>(node.row)];
                QAction* action = menu->addAction(QString::fromLatin1(row.caption));
                action->setObjectName(QString::fromLatin1(row.entry));
                const int r = node.row;
                connect(action, &QAction::triggered, this, [this, r] { atomCommand(r); });
                atoms_[static_cast<std::size_t>(node.row)] = action;
                break;
            }
        }
    }
}

void TextEditorForm::prepare(const QString& text, const CodeEdit& edit) {
    QString code = text;
    // Everything from the first NUL character on is dropped, so only the text before it is edited.
    const qsizetype nul = code.indexOf(QChar(0));
    if (nul >= 0) {
        code.truncate(nul);
    }
    // The frame's visibility and the field texts are set before the dialog is shown, so TimeFields
    // leaves the loaded times as they are.
    frameTiming_->setVisible(edit.showTiming);
    if (edit.showTiming) {
        textMin_->setText(TimeFields::textOf(edit.minimum));
        textMax_->setText(TimeFields::textOf(edit.maximum));
    }
    // kind_ must be set before prepareAssistant runs below, because it picks the enabled atoms by
    // kind.
    kind_ = edit.kind;
    text_->setMaxLength(edit.maxLength);
    text_->setText(code);
    setWindowTitle("Edit - " + edit.title);
    QTextCursor cursor = text_->textCursor();
    cursor.setPosition(0);
    // caretLine counts from 1: a value of 4 moves the caret down three lines from the start, while
    // 0 or 1 leaves it at the top.
    if (edit.caretLine > 1) {
        cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, edit.caretLine - 1);
    }
    text_->setTextCursor(cursor);
    lineActivated_ = edit.lineActivated;
    // A QPlainTextEdit receives its mouse events on the viewport, so the double-click filter goes
    // there, and only when a callback is given.
    if (lineActivated_) {
        text_->viewport()->installEventFilter(this);
    }
    showCaretLine();
    prepareAssistant();
}

QString TextEditorForm::text() const {
    return text_->toPlainText();
}

bool TextEditorForm::timingShown() const {
    // isHidden reports the state set in prepare. isVisible would be false by the time editCodeText
    // asks, because the dialog has closed by then.
    return !frameTiming_->isHidden();
}

float TextEditorForm::minimum() const {
    return timeValue(textMin_->text());
}

float TextEditorForm::maximum() const {
    return timeValue(textMax_->text());
}

void TextEditorForm::showCaretLine() {
    // blockNumber counts from 0, so adding one shows the caret's line counted from 1.
    labelTextPos_->setText("Line " + withSign(text_->textCursor().blockNumber() + 1));
}

void TextEditorForm::ok() {
    accept();
}

bool TextEditorForm::eventFilter(QObject* watched, QEvent* event) {
    // A double click passes the whole text line under the pointer to the callback. If the callback
    // returns true, the dialog closes as rejected, so the edit is not kept, and the click goes no
    // further.
    if (event->type() == QEvent::MouseButtonDblClick && lineActivated_ &&
        watched == text_->viewport()) {
        const auto* click = static_cast<QMouseEvent*>(event);
        const QString line = text_->cursorForPosition(click->position().toPoint()).block().text();
        if (lineActivated_(line)) {
            reject();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+G accepts the dialog from any watched object, exactly like pressing OK.
        if (key->key() == Qt::Key_G && (key->modifiers() & Qt::ControlModifier)) {
            ok();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TextEditorForm::prepareAssistant() {
    // Definition sections get no assistant at all, so the menu is hidden rather than disabled.
    if (kind_ == kKindDefinitions) {
        menuAssistant_->menuAction()->setVisible(false);
        return;
    }
    menuAssistant_->menuAction()->setVisible(true);
    const QString title = QStringLiteral("Quenor Atoms Definition File");
    // The script file depends on the selected codification language. Without a script file, or
    // when the script fails to load, the menu stays visible but disabled.
    const std::optional<QString> file = engine::assistantScriptFile(context_.languagePosition);
    if (!file) {
        routines_.warning(title, QStringLiteral("Quenor Atoms Menu not available. Try selecting "
                                                "another codification language"));
        menuAssistant_->menuAction()->setEnabled(false);
        return;
    }
    if (!engine::loadMacroScript(trimBlanks(*file))) {
        routines_.warning(title, QStringLiteral("Error loading Quenor Atoms definition file"));
        menuAssistant_->menuAction()->setEnabled(false);
        return;
    }
    menuAssistant_->menuAction()->setEnabled(true);
    // An entry is enabled only when its macro expands to something other than <Not implemented>
    // and its applicability letters allow the current kind. The probe runs with no values
    // registered, so only its success and that marker count.
    for (int r = 0; r < kAtomRows; ++r) {
        const QString macro = QString::fromLatin1(atomRows()[static_cast<std::size_t>(r)].macro);
        bool enabled = false;
        const std::optional<QString> probe = engine::substitute(macro);
        if (probe && trimBlanks(*probe) != QLatin1String("<Not implemented>")) {
            const std::optional<QString> letters = engine::applicability(macro);
            enabled = letters && atomApplies(*letters, kind_);
        }
        atoms_[static_cast<std::size_t>(r)]->setEnabled(enabled);
    }
}

// Long on purpose: the assistant's dialogue with the macro engine (ask
// each value, register it, expand, insert) as one sequence.
bool TextEditorForm::runAssistantMacro(const QString& macro, QStringList& defaults) {
    // A negative count means the engine could not read the macro.
    const int c = engine::macroCount(macro);
    if (c < 0) {
        routines_.warning(QString(),
                          QStringLiteral("Error interpreting assistant macro script file"));
        return false;
    }
    auto form = std::make_unique<AutoForm>(routines_, this);
    form->setWindowTitle(macro);
    form->setFrameCaption(QStringLiteral("Please fill in these values:"));
    form->resetentries();
    int next = 0;
    // Parameters whose names start with an underscore are not asked for, and only asked parameters
    // consume defaults. With the names _id, text and err and the defaults {"Hi", "e"}, text gets
    // Hi and err gets e.
    for (int p = 0; p < c; ++p) {
        const std::optional<QString> name = engine::macroName(macro, p);
        if (!name) {
            routines_.warning(
                QString(),
                QStringLiteral("Error retrieving macro names from assistant macro script file"));
            return false;
        }
        const QString parameter = trimBlanks(*name);
        if (parameter.startsWith(QLatin1Char('_'))) {
            continue;
        }
        form->addentry(parameter + ": ", next < defaults.size() ? defaults[next] : QString());
        ++next;
    }
    // When nothing is asked, the form is never shown and the macro is expanded at once.
    if (form->numentries() > 0) {
        routines_.showModal(*form);
        if (!form->readlastcommand()) {
            return false;
        }
    }
    // Substitutions registered for a failed atom must not leak into the next.
    struct Cleaner {
        ~Cleaner() { CleanMacroSubstitutions(); }
    } cleaner;
    // From here on, every return, success included, runs the Cleaner's destructor. The returns
    // above all come before any value was registered.
    QString declarations;
    for (int i = 0; i < form->numentries(); ++i) {
        const auto [label, labelFound] = form->readentrylabel(i);
        const auto [value, valueFound] = form->readentryvalue(i);
        if (!labelFound || !valueFound) {
            routines_.warning(
                QString(),
                QStringLiteral("Error retrieving macro names and values from dialog window"));
            return false;
        }
        // Each label was built as the name followed by ": ", so the last colon recovers the name.
        // A colon at position 0, or none at all, leaves no usable name.
        const qsizetype colon = label.lastIndexOf(QLatin1Char(':'));
        if (colon < 1) {
            routines_.warning(QString(), QStringLiteral("Error accessing substitutions of macros"));
            return false;
        }
        const QString parameter = label.left(colon);
        static const QString prohibited = QStringLiteral("()#,");
        bool suspicious = false;
        // A parenthesis, hash or comma only triggers a question; the user may still go on.
        for (QChar ch : value) {
            suspicious = suspicious || prohibited.contains(ch);
        }
        if (suspicious && !routines_.askYes(QStringLiteral("Parameter Checking"),
                                            QStringLiteral("In general, characters '#', ')', '(', "
                                                           "and ',' are prohibited within "
                                                           "parameters. Proceed?"))) {
            return false;
        }
        // Text becomes a string literal and a variable the atom assigns is
        // declared before it, so the atom compiles as it is inserted.
        const QString code = text_->toPlainText();
        declarations += atomDeclaration(macro, parameter, value, code);
        if (!engine::registerSubstitution(parameter, atomArgument(macro, parameter, value, code))) {
            routines_.warning(QString(),
                              QStringLiteral("Error registering substitutions of macros"));
            return false;
        }
        // The edited values go back into the caller's list in entry order, growing the list when
        // needed. requestCommand and sendBetaEventCommand read module and service from this list
        // afterwards, so a dependency follows what the user finally typed.
        while (defaults.size() <= i) {
            defaults << QString();
        }
        defaults[i] = trimBlanks(value);
    }
    const std::optional<QString> result = engine::substitute(macro);
    if (!result) {
        routines_.warning(QString(), QStringLiteral("Error substituting macros"));
        return false;
    }
    // The declarations and the expansion go in as one insertion at the caret, replacing any
    // selected text.
    text_->textCursor().insertText(declarations + trimBlanks(*result));
    return true;
}

namespace {

QString moduleName() {
    return trimBlanks(engine::moduleName());
}

QString identifier(const QString& text) {
    return trimBlanks(engine::identifier(text));
}

}  // namespace

void TextEditorForm::addDependency(const QString& module, const QString& service,
                                   const float* pair) {
    // An existing dependency is left as it is, and no change is reported.
    if (engine::dependencyExists(module, service)) {
        return;
    }
    if (!engine::addDependency(module, service, pair)) {
        routines_.warning(QString(),
                          QStringLiteral("Error adding module dependency (probably duplicated)"));
        return;
    }
    // The owner is told of a change only when a dependency was actually added and a callback is
    // set.
    if (context_.moduleChanged) {
        context_.moduleChanged();
    }
}

void TextEditorForm::atomCommand(int row) {
    // Indexes outside the table are ignored, so atomRows and atoms_ are never read out of range
    // through this method.
    if (row < 0 || row >= kAtomRows) {
        return;
    }
    switch (row) {
        case kRowRequest:
            requestCommand();
            return;
        case kRowDynamicRequest:
            dynamicRequestCommand();
            return;
        case kRowSendBetaEvent:
            sendBetaEventCommand();
            return;
        case kRowSendNotification:
            sendNotificationCommand();
            return;
        default:
            break;
    }
    // The module name comes from the engine; only row 29's default list uses it.
    std::optional<QStringList> defaults = atomDefaults(row, moduleName());
    if (!defaults) {
        return;  // an entry without a command
    }
    runAssistantMacro(QString::fromLatin1(atomRows()[static_cast<std::size_t>(row)].macro),
                      *defaults);
}

void TextEditorForm::requestCommand() {
    const QString e;
    QStringList values;
    bool accepted = false;
    bool addDep = false;
    float target[2] = {0, 0};
    {
        // The wizard lives in its own scope and is destroyed before the value form opens.
        // Everything needed later is copied first into values, accepted, addDep and target.
        auto wizard = std::make_unique<RequestWizard>(routines_, this);
        wizard->moduleChanged = context_.moduleChanged;
        wizard->setModuleFile(context_.moduleFile);
        routines_.showModal(*wizard);
        accepted = wizard->ok();
        if (accepted) {
            const bool own = wizard->ownService();
            const QString service = wizard->serviceName();
            const QString module = own ? moduleName() : wizard->moduleName();
            // The eleven values follow the macro's order: service, module, and the service as an
            // identifier. Next come the object variable (object for this module's own service,
            // otherwise REMOTE_ plus the module identifier plus _var), then arguments, err_var,
            // minimum, maximum and three blanks.
            values << service << module << identifier(service)
                   << (own ? QStringLiteral("object") : "REMOTE_" + identifier(module) + "_var")
                   << wizard->argumentsText() << QStringLiteral("err_var") << wizard->minimumText()
                   << wizard->maximumText() << e << e << e;
            if (own) {
                routines_.warning(QStringLiteral("Potential Deadlock Warning"),
                                  QStringLiteral("Remember not to request services of the same "
                                                 "module from a non-reentrant service, or to "
                                                 "request any non-reentrat service of the same "
                                                 "module!"));
            }
            const float requested[2] = {timeValue(wizard->minimumText()),
                                        timeValue(wizard->maximumText())};
            target[0] = wizard->targetMinimum();
            target[1] = wizard->targetMaximum();
            // A zero from TimeIncluded means the requested interval does not fit the target
            // service's; the user is warned, but the atom is still inserted.
            if (TimeIncluded(requested, target) == 0) {
                routines_.warning(
                    QStringLiteral("TIME REQUIREMENT FAILED"),
                    QStringLiteral(
                        "The time requirements of the request are not fulfilled by the target "
                        "service!"));
            }
            addDep = wizard->addDependency();
        } else {
            // A cancelled wizard still opens the value form, with blank names and the times 0 and
            // INF, so the atom can be filled in by hand.
            values << e << e << e << e << e << e << QStringLiteral("0") << QStringLiteral("INF")
                   << e << e << e;
        }
    }
    const bool done = runAssistantMacro(QString::fromLatin1(atomRows()[kRowRequest].macro), values);
    // The dependency is added only when the atom was inserted, the wizard was accepted and its
    // option was chosen. It uses the module and service as finally entered in the form.
    if (done && accepted && addDep) {
        addDependency(values.value(1), values.value(0), target);
    }
}

void TextEditorForm::dynamicRequestCommand() {
    const QString e;
    QStringList values;
    {
        auto wizard = std::make_unique<DynamicRequestWizard>(routines_, this);
        routines_.showModal(*wizard);
        if (wizard->ok()) {
            if (wizard->fromThisModule()) {
                routines_.warning(QStringLiteral("Potential Deadlock Warning"),
                                  QStringLiteral("Remember not to request services of the same "
                                                 "module from a non-reentrant service, or to "
                                                 "request any non-reentrat service of the same "
                                                 "module!"));
                // A request to this module names the target with the quoted literal "This module"
                // instead of a module name.
                values << QStringLiteral("\"This module\"");
            } else {
                values << wizard->moduleName();
            }
            values << wizard->serviceName();
            for (int i = 0; i < DynamicRequestWizard::kParameters; ++i) {
                values << wizard->parameter(i)
                       << (wizard->output(i) ? QStringLiteral("O") : QStringLiteral("I"));
            }
            values << QStringLiteral("err_var") << wizard->minimumText() << wizard->maximumText()
                   << e << e;
        } else {
            values << e << e;
            for (int i = 0; i < DynamicRequestWizard::kParameters; ++i) {
                values << e << QStringLiteral("I");
            }
            values << e << QStringLiteral("0") << QStringLiteral("INF") << e << e;
        }
    }
    runAssistantMacro(QString::fromLatin1(atomRows()[kRowDynamicRequest].macro), values);
}

void TextEditorForm::sendBetaEventCommand() {
    const QString e;
    QStringList values;
    bool accepted = false;
    bool addDep = false;
    {
        auto wizard = std::make_unique<SendBetaEventWizard>(routines_, this);
        wizard->moduleChanged = context_.moduleChanged;
        routines_.showModal(*wizard);
        accepted = wizard->ok();
        if (accepted) {
            // The values are the event name, the event's module, the module text and one blank;
            // the third is later used as the dependency's module.
            values << wizard->eventName() << wizard->eventModule() << wizard->moduleText() << e;
            addDep = wizard->addDependency();
        } else {
            values << e << e << e << e;
        }
    }
    const bool done =
        runAssistantMacro(QString::fromLatin1(atomRows()[kRowSendBetaEvent].macro), values);
    if (done && accepted && addDep) {
        // A beta-event dependency has no service and the interval {0, 0}.
        const float whole[2] = {0, 0};
        addDependency(values.value(2), QString(), whole);
    }
}

void TextEditorForm::sendNotificationCommand() {
    const QString e;
    QStringList values;
    {
        auto wizard = std::make_unique<SendNotificationWizard>(routines_, this);
        wizard->moduleChanged = context_.moduleChanged;
        routines_.showModal(*wizard);
        if (wizard->ok()) {
            // The sending module is always this one, passed as an identifier.
            values << wizard->notificationName() << identifier(moduleName()) << e;
        } else {
            values << e << e << e;
        }
    }
    runAssistantMacro(QString::fromLatin1(atomRows()[kRowSendNotification].macro), values);
}

// ---- EditCodeText -----------------------------------------------------------

bool editCodeText(const EditorContext& context, QString& text, CodeEdit& edit) {
    Routines& routines = *context.routines;
    // A language index at or past the number of defined languages means none is selected.
    // Definition sections may still be edited, since they use no assistant.
    if (GetOXAModuleCodificationLanguage() >= NumberOfDefinedCodificationLanguages() &&
        edit.kind != kKindDefinitions) {
        routines.warning(QStringLiteral("Edit Code"),
                         QStringLiteral("Cannot edit if no codification language is selected"));
        return false;
    }
    auto editor = std::make_unique<TextEditorForm>(context);
    editor->prepare(text, edit);
    const int result = routines.showModal(*editor);
    // On rejection, whether by Discard or by the double-click callback, text and edit stay as they
    // were.
    if (result != QDialog::Accepted) {
        return false;
    }
    text = editor->text();
    // The times are written back only when the timing frame was shown, so edit.minimum and
    // edit.maximum keep their values for sections without timing.
    if (editor->timingShown()) {
        edit.minimum = editor->minimum();
        edit.maximum = editor->maximum();
    }
    return true;
}

}  // namespace orven::designer
