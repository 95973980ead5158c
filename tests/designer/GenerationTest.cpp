// The implementation page and "GENERATE": the generator list and its
// description, the availability rule, the C++ options, and the whole road
// of a generation on the example module with verification, generation and
// the automatic build through the stand-ins of tao_idl and msdev.
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>

#include "ChildProcesses.h"
#include "CodeTestSupport.h"
#include "GenerationPage.h"
#include "Widgets.h"

namespace orven::designer::test {
namespace {

// Fixture for the generation page. SetUp starts the main form and records each non-empty status
// message in steps_, tagged [busy] when the wait cursor is the override cursor and [idle]
// otherwise, so tests can check which steps hold the window.
class Generation : public DesignerTest {
  protected:
    void SetUp() override {
        DesignerTest::SetUp();
        ASSERT_TRUE(start());
        QObject::connect(form_->statusBar(), &QStatusBar::messageChanged, form_->statusBar(),
                         [this](const QString& message) {
                             // Clearing the status bar emits an empty message, which does not
                             // count as a step.
                             if (message.isEmpty()) {
                                 return;
                             }
                             const QCursor* cursor = QGuiApplication::overrideCursor();
                             steps_ << message +
                                           (cursor != nullptr && cursor->shape() == Qt::WaitCursor
                                                ? " [busy]"
                                                : " [idle]");
                         });
    }

    // Loads a copy of an example module.
    void loadExample(const QString& name) {
        const QString path = file(name);
        // The example is copied into the work directory so the source tree is never changed, and
        // the file dialog of FileMenu_load is answered with the copy.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEN_SOURCE_DIR "/examples/") + name, path));
        ui_.answerFile(path);
        action("FileMenu_load")->trigger();
        // When the load fails, the recorded message boxes tell why.
        ASSERT_TRUE(form_->oxaPresent()) << ui_.boxes().join("\n").toStdString();
        ui_.clearCalls();
    }

    // A small module of our own, in C++, without dependencies on other
    // modules.
    void makeModule(const char* serverCode) {
        newModule("Counter");
        auto* lang = ctl<QComboBox>("Combo_lang");
        lang->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, the signal the form reacts to, so it is emitted
        // here.
        emit lang->activated(0);
        addGroup("Main");
        addService("Main", "Count");
        // The server code is set through the engine after the menu has created the service.
        ASSERT_EQ(ChangeOXAServiceServerCode("Main", "Count", serverCode), 1);
        ui_.clearCalls();
    }

    // File names only, joined with spaces, for failure messages.
    static QString listing(const QString& dir) {
        return QDir(dir).entryList(QDir::Files).join(" ");
    }

    // Answers Form_askdir with the directory (made when missing).
    void chooseOutput(const QString& dir) {
        ASSERT_TRUE(QDir().mkpath(dir));
        // The directory must exist before Dir1 can be set to it; Command_okdir then accepts it.
        ui_.handleDialog([dir](QDialog& ask) {
            EXPECT_EQ(ask.windowTitle(), "Output Directory and Drive");
            ASSERT_TRUE(control<DirectoryList>(&ask, "Dir1")->setPath(dir));
            click(control<QAbstractButton>(&ask, "Command_okdir"));
        });
    }

    GenerationPage* page() { return form_->generationPage(); }

    QStringList steps_;
};

TEST_F(Generation, ThePageDescribesTheGeneratorAndShowsItOnlyWhenItCanGenerate) {
    newModule("Counter");
    auto* combo = ctl<QComboBox>("Combo_generators");
    // The combo lists each generator the engine reports, in the engine's order, with the first one
    // selected.
    ASSERT_EQ(combo->count(), NumberOfExistingGenerators());
    ASSERT_GE(combo->count(), 1);
    EngineBuffer name(64);
    ASSERT_EQ(NameOfNthExistingGenerator(0, name.data(), 64), 1);
    EXPECT_EQ(combo->itemText(0), name.trimmed());
    EXPECT_EQ(combo->currentIndex(), 0);
    const QString description = ctl<QTextEdit>("PictureGenerator")->toPlainText();
    EXPECT_TRUE(description.startsWith("Language: Standard C++/STL\nPost-processing: "))
        << description.toStdString();
    // Beside the Windows names, what does the work here.
    for (const QString& said : {description, ctl<QWidget>("Combo_generators")->toolTip(),
                                ctl<QWidget>("PictureGenerator")->toolTip()}) {
        for (const char* tool : {"g++", "omniidl", "omniORB", "omniNames"}) {
            EXPECT_TRUE(said.contains(QString::fromLatin1(tool))) << tool;
        }
    }

    // No language: the generator cannot handle the module.
    EXPECT_FALSE(ctl<QWidget>("Command_generate")->isEnabled());
    EXPECT_TRUE(ctl<QWidget>("Frame_generationoptions")->isHidden());
    auto* lang = ctl<QComboBox>("Combo_lang");
    lang->setCurrentIndex(0);
    emit lang->activated(0);
    EXPECT_TRUE(ctl<QWidget>("Command_generate")->isEnabled());
    EXPECT_FALSE(ctl<QWidget>("Frame_generationoptions")->isHidden());
    EXPECT_FALSE(ctl<QWidget>("frame_compopts_acetaocpp")->isHidden());

    // The option text, in its fixed order, and "Do Everything".
    EXPECT_EQ(page()->optionsText(), "********  *");
    for (const char* box : {"Check_idl", "Check_main", "Check_otherfiles", "Check_voxl"}) {
        ctl<QCheckBox>(box)->setChecked(false);
    }
    ctl<QCheckBox>("Check_withMFC")->setChecked(true);
    EXPECT_EQ(page()->optionsText(), " ** ** * * ");
    // After Command_everystage the text differs from the start text only in its last two
    // positions.
    click(ctl<QAbstractButton>("Command_everystage"));
    EXPECT_EQ(page()->optionsText(), "******** * ");
    expectScriptDone();
}

// The output directory chosen for a module is offered again for it, and
// only for it.
TEST_F(Generation, TheOutputDirectoryIsRememberedPerModule) {
    loadExample("robot_arm.oxa");
    const QString out = file("robot_out");
    chooseOutput(out);
    ui_.answer(Answer::Cancel);  // no build
    click(ctl<QAbstractButton>("Command_generate"));
    ASSERT_TRUE(QFileInfo::exists(out + "/OXA_Robot_Arm_project.dsp"));
    QString offered;
    // Records the directory the dialog offers, then cancels, which ends that generation.
    auto look = [&](QDialog& ask) {
        offered = control<DirectoryList>(&ask, "Dir1")->path();
        click(control<QAbstractButton>(&ask, "Command_cancel"));
    };
    ui_.handleDialog(look);
    click(ctl<QAbstractButton>("Command_generate"));
    EXPECT_EQ(QDir(offered), QDir(out));
    ui_.answer(Answer::Yes);  // discard the verification's changes
    makeModule("count();");
    ui_.handleDialog(look);
    click(ctl<QAbstractButton>("Command_generate"));
    EXPECT_EQ(QDir(offered), QDir(QDir::currentPath())) << "another module starts afresh";
    takeBoxes();
}

TEST_F(Generation, CancellingTheOutputDirectoryEndsSilently) {
    loadExample("robot_arm.oxa");
    ui_.handleDialog([](QDialog& ask) { click(control<QAbstractButton>(&ask, "Command_cancel")); });
    click(ctl<QAbstractButton>("Command_generate"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_TRUE(steps_.isEmpty());
    expectScriptDone();
}

TEST_F(Generation, ACleanModuleIsGeneratedAndBuiltWithoutErrors) {
    loadExample("camera.oxa");
    const QString out = file("out");
    chooseOutput(out);
    // Ok answers the compile-and-link question, whose box is checked below.
    ui_.answer(Answer::Ok);  // compile and link
    click(ctl<QAbstractButton>("Command_generate"));
    ASSERT_FALSE(ui_.calls().empty());
    // The icon of the last call is read before takeBoxes clears the calls.
    const Icon lastIcon = ui_.calls().back().icon;
    const QStringList boxes = takeBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    // One closing message: where the program is and how to run it.
    const QString program = out + "/OXA_Camera_project";
    EXPECT_EQ(boxes.last(),
              "Generation Finished|Generation finished! The program was built (0 error(s), 0 "
              "warning(s)):\n" +
                  program +
                  "\n\nRun it with the naming service started (see README_ORVEN.txt "
                  "beside it):\n  cd " +
                  out +
                  "\n  ./OXA_Camera_project -ORBInitRef "
                  "NameService=corbaloc::127.0.0.1:2809/NameService")
        << boxes.join("\n").toStdString();
    EXPECT_EQ(boxes.filter("Generation Finished|").size(), 1);
    EXPECT_EQ(lastIcon, Icon::Information);
    EXPECT_TRUE(
        boxes.contains("Automatic Compilation and Linking|Compile and link "
                       "automatically?"));
    EXPECT_EQ(NumberOfErrors(), 0);
    EXPECT_TRUE(QFileInfo::exists(out + "/OXA_Camera_project.dsp")) << listing(out).toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + "/OXA_Camera_project")) << "the built program";
    // Three status steps: verification and generation hold the wait cursor, the build does not.
    ASSERT_EQ(steps_.size(), 3) << steps_.join("\n").toStdString();
    EXPECT_EQ(steps_[0], "Verifying the module's code... [busy]");
    EXPECT_EQ(steps_[1], "Generating the code into " + out + "... [busy]");
    EXPECT_EQ(steps_[2], "Compiling and linking the generated project... [idle]")
        << "the window answers while the build runs";
    // After the build no override cursor is left and the status bar is cleared.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
    EXPECT_TRUE(form_->statusBar()->currentMessage().isEmpty());
    expectScriptDone();
}

TEST_F(Generation, BuildErrorsAndWarningsAreCountedAndListedApart) {
    makeModule("int unused_count = 0;\nno_such_planner(42);");
    const QString out = file("broken");
    chooseOutput(out);
    ui_.answer(Answer::Ok);
    QString errors;
    QString title;
    // The errors window opened after the build is recorded and then closed with Command1.
    ui_.handleDialog([&](QDialog& d) {
        title = d.windowTitle();
        errors = control<TextBox>(&d, "RichTextBox1")->toPlainText();
        EXPECT_TRUE(control<QWidget>(&d, "Frame_timing")->isHidden());
        click(control<QAbstractButton>(&d, "Command1"));
    });
    click(ctl<QAbstractButton>("Command_generate"));
    // buildReport reads the messages back from the output directory. The checks below show they
    // are split by whether they contain "Warning [".
    const BuildReport report = GenerationPage::buildReport(out);
    ASSERT_FALSE(report.errors.isEmpty());
    ASSERT_FALSE(report.warnings.isEmpty()) << errors.toStdString();
    // NumberOfErrors counts errors and warnings together.
    EXPECT_EQ(report.errors.size() + report.warnings.size(), NumberOfErrors());
    for (const QString& e : report.errors) {
        EXPECT_FALSE(e.contains("Warning [")) << e.toStdString();
    }
    for (const QString& w : report.warnings) {
        EXPECT_TRUE(w.contains("Warning [")) << w.toStdString();
    }
    const QString e = QString::number(report.errors.size());
    const QString w = QString::number(report.warnings.size());
    // The window title and its text both carry the two counts, and each list starts numbering at
    // (0).
    EXPECT_EQ(title, "Edit - Errors (" + e + "), warnings (" + w + ")");
    EXPECT_TRUE(errors.startsWith("Errors (" + e + "):\n(0) ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("\nWarnings (" + w + "):\n(0) ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("no_such_planner")) << errors.toStdString();
    // Each message names the service and the line of its code.
    EXPECT_TRUE(report.errors.filter("no_such_planner")
                    .first()
                    .endsWith("  <- service Main::Count, line 2"))
        << errors.toStdString();
    EXPECT_TRUE(
        report.warnings.filter("unused_count").first().endsWith("  <- service Main::Count, line 1"))
        << errors.toStdString();
    const QStringList boxes = takeBoxes();
    EXPECT_EQ(boxes.last(), "Build Failed|Generation finished, but the build failed with " + e +
                                " error(s), " + w +
                                " warning(s); they are listed in the errors window.");
    EXPECT_TRUE(boxes.filter("Generation Finished|").isEmpty()) << "a failure is no success";
    expectScriptDone();
}

// A build message leads back to the code it came from; the file it names is
// read only inside the output directory.
TEST_F(Generation, BuildMessagesNameTheServiceOrSectionOfTheirLine) {
    makeModule("int grip = 0;\nclose_fingers(grip);");
    ASSERT_EQ(ChangeOXAModuleStartupCode("open_hand();\n"), 1);
    const QString out = file("gen");
    ASSERT_TRUE(QDir().mkpath(out));
    QFile generated(out + "/OXA_Counter_i.cpp");
    ASSERT_TRUE(generated.open(QIODevice::WriteOnly));
    generated.write("// generated\n  close_fingers(grip);\n}\n  open_hand();\n");
    generated.close();
    // A file outside the output directory holds Count's line, so only the path rule keeps it from
    // matching.
    QFile outside(file("outside.cpp"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("close_fingers(grip);\n");
    outside.close();
    // Each message maps to the origin expected after it, or to an empty string. A line past the
    // end (99), a path leading out of the directory with either separator, and a message without a
    // file name all have no origin.
    const std::pair<const char*, const char*> cases[] = {
        {"Compilation Error [2] : {OXA_Counter_i.cpp} (x)", "service Main::Count, line 2"},
        {"Compilation Warning [4] : {OXA_Counter_i.cpp} (x)", "[Startup Logic], line 1"},
        {"Compilation Error [3] : {OXA_Counter_i.cpp} (x)", ""},  // a brace
        {"Compilation Error [1] : {OXA_Counter_i.cpp} (x)", ""},  // not module code
        {"Compilation Error [99] : {OXA_Counter_i.cpp} (x)", ""},
        {"Compilation Error [1] : {../outside.cpp} (x)", ""},
        {"Compilation Error [1] : {..\\outside.cpp} (x)", ""},
        {"Link Error [0] : {} (x)", ""},
    };
    for (const auto& [message, origin] : cases) {
        EXPECT_EQ(GenerationPage::codeOrigin(out, QString::fromLatin1(message)),
                  QString::fromLatin1(origin))
            << message;
    }
}

// A double click on a message of the errors window opens the code it names
// with the caret on its line.
TEST_F(Generation, ADoubleClickedMessageOpensItsCodeAtItsLine) {
    // The errors window is opened on one message. A double click on its second block, the message
    // line, hands that line to lineActivated, and returning true closes the window.
    makeModule("int grip = 0;\nclose_fingers(grip);");
    QString taken;
    CodeEdit edit;
    edit.title = "Errors (1), warnings (0)";
    edit.lineActivated = [&taken](const QString& line) {
        taken = line;
        return true;
    };
    QString text =
        "Errors (1):\n(0) Compilation Error [2] : {x.cpp} (y)  <- service Main::Count, "
        "line 2";
    bool closed = false;
    ui_.handleDialog([&](QDialog& d) {
        TextBox* box = codeBox(*asEditor(d));
        QTextCursor second(box->document()->findBlockByNumber(1));
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, Qt::NoModifier,
                           box->cursorRect(second).center());
        closed = !d.isVisible();
    });
    // editCodeText returns false here; the window was closed by the double click.
    EXPECT_FALSE(editCodeText(form_->editorContext(), text, edit));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(taken.endsWith("<- service Main::Count, line 2")) << taken.toStdString();

    struct Case {
        const char* origin;
        const char* title;  // "": nothing opens
        int line;
    };
    ASSERT_EQ(ChangeOXAModuleStartupCode("open_hand();\nwait();\nclose_hand();"), 1);
    const Case cases[] = {
        {"service Main::Count, line 2", "Edit - Service [Count]", 2},
        {"[Startup Logic], line 3", "Edit - [Startup Logic]", 3},
        {"service Main::Nothing, line 1", "", 0},
        {"somewhere, line 1", "", 0},
    };
    for (const Case& c : cases) {
        QString title;
        int line = 0;
        ui_.clearCalls();
        // A handler is queued only where an editor should open. In the other cases any dialog
        // would be left unanswered, and expectScriptDone would report it.
        if (*c.title != 0) {
            ui_.handleDialog([&](QDialog& d) {
                title = d.windowTitle();
                // blockNumber counts from 0, while the line of the origin counts from 1.
                line = codeBox(*asEditor(d))->textCursor().blockNumber() + 1;
                click(control<QAbstractButton>(&d, "Command2"));
            });
        }
        EXPECT_EQ(form_->openCodeAt(QString::fromLatin1(c.origin)), *c.title != 0) << c.origin;
        EXPECT_EQ(title, QString::fromLatin1(c.title)) << c.origin;
        EXPECT_EQ(line, c.line) << c.origin;
    }
    expectScriptDone();
}

// Cancel stops the build tool and everything it started, and the designer
// says so; a stand-in project driver that never ends shows it.
TEST_F(Generation, CancellingTheBuildStopsItsToolsAndLeavesNothingRunning) {
    // An executable script named msdev, in a directory put first on PATH, starts a background
    // sleep, writes its own PID and the sleep's PID to pids, and then waits on the sleep, so it
    // never ends by itself.
    const QString bin = file("slowbin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString pids = file("pids");
    QFile tool(bin + "/msdev");
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The PIDs go to a temporary file that is then moved into place, so pids appears with both
    // numbers already written.
    tool.write(("#!/bin/sh\nsleep 300 &\necho $$ $! > " + pids + ".tmp\nmv " + pids + ".tmp " +
                pids + "\nwait\n")
                   .toUtf8());
    tool.close();
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    // A program the application window runs leads a process group of its
    // own: cancelling a build leaves it running.
    QProcess running;
    // setpgid(0, 0) makes the child the leader of a new process group.
    running.setChildProcessModifier([] { ::setpgid(0, 0); });
    running.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(running.waitForStarted());
    loadExample("camera.oxa");
    chooseOutput(file("out"));
    ui_.answer(Answer::Ok);
    // The busy operation is cancelled once pids exists, that is, once the build tool and its child
    // are running.
    ui_.cancelBusyWhen([&] { return QFileInfo::exists(pids); });
    click(ctl<QAbstractButton>("Command_generate"));
    // PATH is restored before any assertion can end the test.
    qputenv("PATH", path);
    QFile started(pids);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the tool did not start";
    const QList<QByteArray> ids = started.readAll().trimmed().split(' ');
    ASSERT_EQ(ids.size(), 2);
    // A process counts as gone when its /proc entry is missing or its state is Z. The state is the
    // first field after the last ')' of stat, and the last one is used because the command name
    // inside the parentheses may contain one.
    auto gone = [](const QByteArray& id) {
        QFile stat("/proc/" + QString::fromLatin1(id) + "/stat");
        return !stat.open(QIODevice::ReadOnly) ||
               stat.readAll().split(')').last().trimmed().startsWith('Z');
    };
    for (const QByteArray& id : ids) {
        // A killed process may take a moment to be torn down.
        QDeadlineTimer deadline(5000);
        while (!gone(id) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        QFile stat("/proc/" + QString::fromLatin1(id) + "/stat");
        stat.open(QIODevice::ReadOnly);
        EXPECT_TRUE(gone(id)) << "process " << id.toStdString()
                              << " still runs: " << stat.readAll().toStdString();
    }
    // No descendant of the test process may be left.
    EXPECT_TRUE(descendantProcesses().isEmpty());
    // The program in its own process group survived the cancel; it is stopped here.
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished();
    const QStringList boxes = takeBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    // The cancel box names the output directory, where the generated files remain.
    EXPECT_EQ(boxes.last(),
              "Build Cancelled|The build was cancelled and its tools were stopped; "
              "the generated files stay in " +
                  file("out") + ".");
    EXPECT_EQ(form_->statusBar()->currentMessage(), "");
    expectScriptDone();
}

TEST_F(Generation, TheExampleIsGeneratedWithTheReminderOfItsDependencies) {
    loadExample("robot_arm.oxa");
    chooseOutput(file("nobuild"));
    // Cancel declines the build.
    ui_.answer(Answer::Cancel);
    click(ctl<QAbstractButton>("Command_generate"));
    ASSERT_FALSE(ui_.calls().empty());
    const Icon lastIcon = ui_.calls().back().icon;
    const QStringList boxes = takeBoxes();
    // The reminder about the IDL files of "client of" modules must appear among the boxes.
    EXPECT_TRUE(
        boxes.contains("Important Information|Remember to copy into the directory the "
                       "IDL files of \"client of\" modules"))
        << boxes.join("\n").toStdString();
    EXPECT_EQ(boxes.last(), "Generation Finished|Generation finished!");
    EXPECT_EQ(lastIcon, Icon::Information);
    // Two steps, verification and generation; with the build declined there is no build step.
    EXPECT_EQ(steps_.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(file("nobuild/OXA_Robot_Arm_project.dsp")))
        << listing(file("nobuild")).toStdString();
    expectScriptDone();
}

}  // namespace
}  // namespace orven::designer::test
