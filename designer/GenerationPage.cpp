/*
 * The code-generation tab of the main form. It lists the engine's generators, describes the
 * selected one, offers the generation stages and switches as check boxes, and runs generation.
 * generate() checks externals, asks for an output directory and calls generateCpp, which verifies
 * the module, generates with optionsText(), and can build the project under runBusy. reportBuild
 * then sorts the build messages, ties each to the module code it came from through codeOrigin, and
 * shows them in an editor. reported_ is shared between generate() and generateCpp so that the
 * final message is shown only once. fillGenerators must run before selectedGenerator can return
 * anything other than -1.
 */
#include "GenerationPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "ChildProcesses.h"
#include "CodeEditor.h"
#include "Engine.h"
#include "MainForm.h"
#include "SmallDialogs.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer {

// What runs here behind the generators' Windows names.
const QString kLinuxTools = QStringLiteral(
    "the project driver \"msdev\" builds the \"Win32 Release\" configuration with g++, the "
    "IDL is translated by omniidl (standing in for TAO_IDL), and the programs run on omniORB "
    "with the omniNames naming service; MFC and ACE are not used.");

namespace {

// The box is parented to the given widget, so that widget deletes it.
QCheckBox* option(QWidget* parent, const char* name, const char* caption, bool ticked) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(ticked);
    return box;
}

}  // namespace

GenerationPage::GenerationPage(MainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName(QStringLiteral("GenerationPage"));
    auto* layout = new QHBoxLayout(this);
    // With zero margins the page sits flush in its container.
    layout->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    auto* frame2 = new QGroupBox(QStringLiteral("Code Generation"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* gen = new QVBoxLayout(frame2);
    auto* label4 = new QLabel(QStringLiteral("Available code generators:"), frame2);
    label4->setObjectName(QStringLiteral("Label4"));
    comboGenerators_ = new QComboBox(frame2);
    comboGenerators_->setObjectName(QStringLiteral("Combo_generators"));
    commandGenerate_ = new QPushButton(QStringLiteral("GENERATE"), frame2);
    commandGenerate_->setObjectName(QStringLiteral("Command_generate"));
    QFont bold = commandGenerate_->font();
    bold.setBold(true);
    commandGenerate_->setFont(bold);
    gen->addWidget(label4);
    gen->addWidget(comboGenerators_);
    gen->addWidget(commandGenerate_);
    left->addWidget(frame2);

    auto* frame4 = new QGroupBox(QStringLiteral("Support Features"), this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    auto* support = new QVBoxLayout(frame4);
    pictureGenerator_ = new QTextEdit(frame4);
    pictureGenerator_->setObjectName(QStringLiteral("PictureGenerator"));
    pictureGenerator_->setReadOnly(true);
    // The generators keep their names; what does their work on this system
    // is said beside them.
    pictureGenerator_->setToolTip(kLinuxTools);
    comboGenerators_->setToolTip(kLinuxTools);
    support->addWidget(pictureGenerator_);
    // Stretch factor 1 lets the description box take the spare height of the left column.
    left->addWidget(frame4, 1);
    layout->addLayout(left, 1);

    frameOptions_ = new QGroupBox(QStringLiteral("Generation Options"), this);
    frameOptions_->setObjectName(QStringLiteral("Frame_generationoptions"));
    auto* opts = new QVBoxLayout(frameOptions_);
    frameCompOpts_ =
        new QGroupBox(QStringLiteral("Desired Stages of C++ Code Generation"), frameOptions_);
    frameCompOpts_->setObjectName(QStringLiteral("frame_compopts_acetaocpp"));
    auto* cpp = new QVBoxLayout(frameCompOpts_);
    cpp->addWidget(new QLabel(QStringLiteral("Select the stages you need:"), frameCompOpts_));
    QWidget* f = frameCompOpts_;
    // Eleven Option entries of options_ are filled here, and optionsText reads every entry, so
    // each box must exist before the first generation.
    options_[kOrvenIdl] =
        option(f, "Check_orvenidl", "1.- Generation of the global ORVEN IDL file", true);
    options_[kIdl] = option(f, "Check_idl", "2.- Generation of the IDL file of the module", true);
    options_[kCompIdl] =
        option(f, "Check_compidl", "3.- Compilation of the IDL file of the module", true);
    options_[kImpl] = option(f, "Check_impl", "4.- Generation of the implementation classes", true);
    options_[kMain] = option(f, "Check_main", "5.- Generation of the main file", true);
    options_[kProj] = option(f, "Check_proj", "6.- Generation of the project files", true);
    options_[kOtherFiles] = option(f, "Check_otherfiles", "7.- Copy extra files", true);
    for (Option o : {kOrvenIdl, kIdl, kCompIdl, kImpl, kMain, kProj, kOtherFiles}) {
        cpp->addWidget(options_[o]);
    }
    // The button ticks only the seven numbered stages through doEverything; the switches added
    // below it keep their state.
    auto* everything = new QPushButton(QStringLiteral("Do Everything"), frameCompOpts_);
    everything->setObjectName(QStringLiteral("Command_everystage"));
    cpp->addWidget(everything);
    options_[kFatalTaoIdl] =
        option(f, "Check_fatal_taoidl", "Stop generation on any TAO_IDL error", true);
    options_[kForceSuccess] = option(f, "Check_force_success", "Force TAO_IDL success", false);
    options_[kWithMfc] = option(f, "Check_withMFC", "With MFC", false);
    options_[kVoxl] = option(f, "Check_voxl", "Include VOXL", true);
    for (Option o : {kFatalTaoIdl, kForceSuccess, kWithMfc, kVoxl}) {
        cpp->addWidget(options_[o]);
    }
    opts->addWidget(frameCompOpts_);
    opts->addStretch();
    layout->addWidget(frameOptions_, 1);

    // activated fires on a user choice; the eventsSuspended check also ignores changes made while
    // fillGenerators refills the list.
    connect(comboGenerators_, &QComboBox::activated, this, [this] {
        if (!form_.eventsSuspended()) {
            form_.updateView(MainForm::ViewUpdate::GeneratorDescription);
        }
    });
    connect(everything, &QPushButton::clicked, this, &GenerationPage::doEverything);
    connect(commandGenerate_, &QPushButton::clicked, this, &GenerationPage::generate);
}

void GenerationPage::fillGenerators() {
    // Events stay suspended while the list is rebuilt, so clear() and addItem do not trigger view
    // updates.
    form_.suspendEvents();
    comboGenerators_->clear();
    const int n = NumberOfExistingGenerators();
    for (int g = 0; g < n; ++g) {
        const std::optional<QString> name = engine::generatorName(g);
        // A placeholder stands in for a missing name, so item index g stays equal to generator
        // number g.
        comboGenerators_->addItem(name ? trimBlanks(*name) : QStringLiteral("<unknown generator>"));
    }
    // With no generators the combo box stays empty, its index is -1, and the rest of the page
    // treats this as no selection.
    if (n > 0) {
        comboGenerators_->setCurrentIndex(0);
    }
    form_.resumeEvents();
}

int GenerationPage::selectedGenerator() const {
    // This index is the engine's generator number, because fillGenerators adds exactly one item
    // per generator, in order.
    return comboGenerators_->currentIndex();
}

void GenerationPage::describeGenerator() {
    // The text is cleared first, so with no selection the box stays empty.
    pictureGenerator_->clear();
    const int g = selectedGenerator();
    if (g >= 0) {
        QTextCursor cursor(pictureGenerator_->document());
        QTextCharFormat plain;
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        const int language = CodificationLanguageSupportedByNthGenerator(g);
        QString languageName = QStringLiteral("<unspecified>");
        // A negative language number leaves the "<unspecified>" text.
        if (language >= 0) {
            languageName = trimBlanks(engine::languageName(language).value_or(QString()));
        }
        cursor.insertText(QStringLiteral("Language: "), bold);
        cursor.insertText(languageName + "\n", plain);
        const std::optional<QString> compiler = engine::generatorCompiler(g);
        cursor.insertText(QStringLiteral("Post-processing: "), bold);
        cursor.insertText(
            (compiler ? trimBlanks(*compiler) : QStringLiteral("<unspecified>")) + "\n", plain);
        const int platforms = NumberOfDefinedGeneralPlatforms();
        for (int p = 0; p < platforms; ++p) {
            const std::optional<QString> platform = engine::platformName(p);
            // Platforms without a name are skipped entirely.
            if (!platform) {
                continue;
            }
            const int m = NumberOfPlatformsSupportedByNthGenerator(g, p);
            // A platform is listed only if the generator supports at least one of its components.
            // For m = 2 the line reads "Name Platforms: c0   c1   ".
            if (m <= 0) {
                continue;
            }
            cursor.insertText(trimBlanks(*platform) + " Platforms:", bold);
            cursor.insertText(QStringLiteral(" "), plain);
            for (int j = 0; j < m; ++j) {
                cursor.insertText(
                    trimBlanks(engine::generatorComponent(g, p, j).value_or(QString())) + "   ",
                    plain);
            }
            cursor.insertText(QStringLiteral("\n"), plain);
        }
        cursor.insertText(QStringLiteral("On this system: "), bold);
        cursor.insertText(kLinuxTools + "\n", plain);
    }
    // This runs even with no selection, so the button and options are always refreshed.
    evaluateAvailability();
}

void GenerationPage::evaluateAvailability() {
    const int g = selectedGenerator();
    // Only a return value of exactly 1 enables generation. With no selection (g = -1) the engine
    // is not asked, and the button is disabled with the options hidden.
    const bool can = g >= 0 && GeneratorCanGenerate(g) == 1;
    commandGenerate_->setEnabled(can);
    // The option frames are hidden together with the disabled button, so their boxes cannot be
    // changed while generation is impossible.
    frameOptions_->setVisible(can);
    frameCompOpts_->setVisible(can);
}

QString GenerationPage::optionsText() const {
    QString text;
    for (const QCheckBox* box : options_) {
        // Each box gives one character, '*' when ticked and a space when not. Three ticked boxes
        // followed by an unticked one give "*** ".
        text += box->isChecked() ? QLatin1Char('*') : QLatin1Char(' ');
    }
    return text;
}

void GenerationPage::doEverything() {
    for (Option o : {kOrvenIdl, kIdl, kCompIdl, kImpl, kMain, kProj, kOtherFiles}) {
        options_[o]->setChecked(true);
    }
}

void GenerationPage::busy(const QString& step) {
    // Override cursors stack, so every busy() must be paired with one idle().
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    form_.statusBar()->showMessage(step);
    // Pending paint events are handled so the status message appears before the blocking engine
    // call, while user input stays excluded.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GenerationPage::idle() {
    form_.statusBar()->clearMessage();
    QGuiApplication::restoreOverrideCursor();
}

void GenerationPage::showVerificationLog(const QString& label, const QString& log) {
    ShowLogDialog dialog(form_.window());
    dialog.setWindowTitle(QStringLiteral("Automatic Verification Procedure"));
    dialog.setLabel(label);
    dialog.setLog(trimBlanks(log));
    form_.routines().showModal(dialog);
    // The form is marked modified whenever a verification log is shown.
    form_.setModified();
}

void GenerationPage::generate() {
    Routines& routines = form_.routines();
    form_.checkChangedExternals(0, QStringLiteral("Modified include/compile externals"));
    form_.checkChangedExternals(1, QStringLiteral("Modified linking externals"));
    {
        // An invalid description only produces a warning; generation carries on.
        if (const std::optional<QString> invalid = engine::invalidDescription()) {
            routines.warning(QStringLiteral("*** EXPERIMENTAL VALIDATION SERVICE ***"),
                             "The " + *invalid + " seems invalid.");
        }
    }
    QString directory;
    {
        // The dialog lives only in this block and is destroyed once the directory has been read.
        auto ask = std::make_unique<AskDirDialog>(routines, form_.window());
        ask->setWindowTitle(QStringLiteral("Output Directory and Drive"));
        // The directory last chosen for this module comes first.
        const QString key = "outputDirectory/" + trimBlanks(engine::moduleName());
        ask->load(QSettings().value(key).toString());
        routines.showModal(*ask);
        // Any result other than flag 1 stops generation without a message.
        if (ask->flag() != 1) {
            return;
        }
        directory = ask->selectedDirectory();
        // The directory is stored only after the user confirms it.
        QSettings().setValue(key, directory);
    }
    QString message;
    // generateCpp sets reported_ when it has already shown its own closing message, which
    // suppresses the generic one below.
    reported_ = false;
    if (generateCpp(directory, selectedGenerator(), message)) {
        if (!reported_) {
            routines.information(QStringLiteral("Generation Finished"),
                                 QStringLiteral("Generation finished!"));
        }
    } else {
        routines.warning(QStringLiteral("Error in Generation"), "Error: " + message);
    }
}

bool GenerationPage::generateCpp(const QString& directory, int generator, QString& message) {
    Routines& routines = form_.routines();
    QString log;
    busy(QStringLiteral("Verifying the module's code..."));
    const int r = engine::verify(generator, log);
    idle();
    // -1 and 0 stop generation after showing the log. 2 shows the log and carries on. Any other
    // value carries on silently.
    switch (r) {
        case -1:
            showVerificationLog(QStringLiteral("Error during verification. Partial log generated:"),
                                log);
            message = QStringLiteral("The Automatic Verification Procedure has failed!");
            return false;
        case 0:
            showVerificationLog(QStringLiteral("Some error in module could not be fixed:"), log);
            message =
                QStringLiteral("The Automatic Verification Procedure has not fixed all errors!");
            return false;
        case 2:
            showVerificationLog(QStringLiteral("All errors in module have been fixed:"), log);
            break;
        default:
            break;
    }

    QString error;
    busy("Generating the code into " + directory + "...");
    // The stage and switch choices reach the engine only as the optionsText() string.
    const bool generated = engine::generate(generator, directory, optionsText(), error);
    idle();
    if (!generated) {
        message = trimBlanks(error);
        return false;
    }
    if (GetNumberOfModuleDependencies() > 0) {
        routines.information(
            QStringLiteral("Important Information"),
            QStringLiteral("Remember to copy into the directory the IDL files of \"client of\" "
                           "modules"));
    }
    // If the user declines, true is returned, and generate() then shows "Generation finished!".
    if (!routines.askOk(QStringLiteral("Automatic Compilation and Linking"),
                        QStringLiteral("Compile and link automatically?"))) {
        return true;
    }
    // No wait cursor: the window answers while the build runs.
    form_.statusBar()->showMessage(
        QStringLiteral("Compiling and linking the generated project..."));
    bool built = false;
    // The build lambda writes built by reference. The second callback stops this program's child
    // processes, and a false return is treated as a cancelled build.
    const bool completed = routines.runBusy(
        QStringLiteral("Compiling and Linking"),
        QStringLiteral("Compiling and linking the generated project...\n(the project driver "
                       "\"msdev\" runs g++ and omniidl against omniORB here)"),
        [&] { built = engine::build(directory); }, [] { stopDescendantProcesses(); });
    form_.statusBar()->clearMessage();
    // The cancel and success paths show their own messages, so generate() must not add one.
    reported_ = true;
    if (!completed) {
        routines.information(QStringLiteral("Build Cancelled"),
                             QStringLiteral("The build was cancelled and its tools were stopped; "
                                            "the generated files stay in ") +
                                 directory + ".");
        // A cancelled build still counts as success, so no error box follows the cancel notice.
        return true;
    }
    if (!built) {
        // reported_ is cleared so that generate() shows this failure through its warning.
        reported_ = false;
        message = QStringLiteral("An error occured before compilation.");
        return false;
    }
    reportBuild(directory);
    return true;
}

namespace {

// The number of the line of code whose text is line, from 1; 0 when none.
int lineIn(const QString& code, const QString& line) {
    // Lines are trimmed before an exact comparison, and the first match wins. For code "a\n  int
    // x;" and line "int x;" the result is 2.
    const QStringList lines = code.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == line) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

QString GenerationPage::codeOrigin(const QString& directory, const QString& message) {
    static const QRegularExpression place(QStringLiteral("\\[(\\d+)\\] : \\{([^}]*)\\}"));
    const QRegularExpressionMatch m = place.match(message);
    if (!m.hasMatch()) {
        return QString();
    }
    const int line = m.captured(1).toInt();
    QString name = m.captured(2).trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only files of the output directory are read, whatever the log says.
    const QString root = QFileInfo(directory).canonicalFilePath();
    const QString path = QFileInfo(QDir(directory).filePath(name)).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + "/") || line < 1) {
        return QString();
    }
    QFile file(path);
    // Files larger than 64 << 20 bytes (64 MiB) are not read.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > (64 << 20)) {
        return QString();
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (line > lines.size()) {
        return QString();
    }
    const QString text = lines[line - 1].trimmed();
    // Very short lines would match almost anywhere, so they give no origin.
    if (text.size() < 4) {
        return QString();  // a brace or so: it could come from anywhere
    }
    // Services are searched first, group by group, and then the module sections in the listed
    // order. A line that appears in several places is credited to the first one found.
    const int groups = NumberOfGroups();
    for (int g = 0; g < groups; ++g) {
        const QString group = trimBlanks(engine::groupName(g).value_or(QString()));
        const int n = engine::serviceCount(group);
        for (int i = 0; i < n; ++i) {
            const QString service = trimBlanks(engine::serviceName(group, i).value_or(QString()));
            if (const int at = lineIn(engine::Service(group, service).section(0), text); at > 0) {
                // This text later follows "  <- " in the report, and reportBuild passes it to
                // openCodeAt.
                return "service " + group + "::" + service + ", line " + QString::number(at);
            }
        }
    }
    const std::pair<int, const char*> sections[] = {
        {3, "[Startup Logic]"},   {4, "[Pre-Ending Logic]"}, {5, "[Post-Ending Logic]"},
        {6, "[Auxiliary Logic]"}, {2, "[Internal Status]"},  {0, "Public Definitions"}};
    for (const auto& [selector, caption] : sections) {
        if (const int at = lineIn(engine::moduleCode(selector), text); at > 0) {
            return QString::fromLatin1(caption) + ", line " + QString::number(at);
        }
    }
    return QString();
}

BuildReport GenerationPage::buildReport(const QString& directory) {
    BuildReport report;
    const int n = NumberOfErrors();
    for (int i = 0; i < n; ++i) {
        const QString text =
            engine::buildError(i).value_or(QStringLiteral("<error reading error>"));
        // A message is a warning when the part before its first '[' contains "Warning". With no
        // '[', the whole text is checked.
        const bool warning =
            text.section(QLatin1Char('['), 0, 0).contains(QLatin1String("Warning"));
        const QString origin = codeOrigin(directory, text);
        (warning ? report.warnings : report.errors)
            << (origin.isEmpty() ? text : text + "  <- " + origin);
    }
    // The expected program is "OXA_<module>_project" inside the output directory.
    report.program =
        QDir(directory).filePath("OXA_" + trimBlanks(engine::moduleName()) + "_project");
    return report;
}

void GenerationPage::reportBuild(const QString& directory) {
    Routines& routines = form_.routines();
    const BuildReport report = buildReport(directory);
    // Success needs no errors and an executable at the expected path. Warnings alone do not count
    // as failure.
    const bool made = report.errors.isEmpty() && QFileInfo(report.program).isExecutable();
    // The message window opens only when there is at least one error or warning.
    if (!report.errors.isEmpty() || !report.warnings.isEmpty()) {
        QStringList lines;
        auto add = [&lines](const QString& heading, const QStringList& messages) {
            if (messages.isEmpty()) {
                return;
            }
            lines << heading;
            for (int i = 0; i < messages.size(); ++i) {
                // Messages are numbered from 0 within each heading.
                lines << "(" + QString::number(i) + ") " + messages[i];
            }
        };
        add("Errors (" + QString::number(report.errors.size()) + "):", report.errors);
        add("Warnings (" + QString::number(report.warnings.size()) + "):", report.warnings);
        QString text = lines.join(QLatin1Char('\n'));
        CodeEdit edit;
        edit.title = report.errors.isEmpty()
                         ? "Warnings (" + QString::number(report.warnings.size()) + ")"
                         : "Errors (" + QString::number(report.errors.size()) + "), warnings (" +
                               QString::number(report.warnings.size()) + ")";
        edit.kind = 0;
        edit.showTiming = false;
        edit.maxLength = static_cast<int>(text.size());
        // A double click on a message opens the code it came from.
        QString origin;
        // This returns true only for lines that carry an origin. origin is captured by reference
        // and read after editCodeText returns, so the last activated origin is the one opened.
        edit.lineActivated = [&origin](const QString& line) {
            origin = line.section(QStringLiteral("  <- "), 1);
            return !origin.isEmpty();
        };
        editCodeText(form_.editorContext(), text, edit);
        if (!origin.isEmpty()) {
            form_.openCodeAt(origin);
        }
    }
    const QString counts = QString::number(report.errors.size()) + " error(s), " +
                           QString::number(report.warnings.size()) + " warning(s)";
    if (!made) {
        routines.warning(QStringLiteral("Build Failed"),
                         "Generation finished, but the build failed with " + counts +
                             (report.errors.isEmpty() ? QStringLiteral(".")
                                                      : QStringLiteral("; they are listed in the "
                                                                       "errors window.")));
        return;
    }
    const QFileInfo program(report.program);
    // The success message gives the program path and the commands to change to its directory and
    // run it against the naming service.
    routines.information(
        QStringLiteral("Generation Finished"),
        "Generation finished! The program was built (" + counts + "):\n" + report.program +
            "\n\nRun it with the naming service started (see README_ORVEN.txt beside it):\n"
            "  cd " +
            program.absolutePath() + "\n  ./" + program.fileName() +
            " -ORBInitRef NameService=corbaloc::127.0.0.1:2809/NameService");
}

}  // namespace orven::designer
