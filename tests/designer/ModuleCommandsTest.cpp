// The module commands of the main window: closing with its questions, the
// module priority, loading with the format transformation, the Tools and
// Help menus and the About box.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "DesignerFixture.h"
#include "FormatTransformer.h"
#include "HelpViewer.h"
#include "Texts.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer::test {
namespace {

using Kind = ScriptedInteraction::Kind;

// Answering No to the portability question brings up the second box and ends the new-module
// command there: the current module, its group and the open flag all stay, and no further call
// such as a name dialog is recorded after the two boxes are taken.
TEST_F(DesignerTest, AnEmptyDeportabilizationCanCancelTheNextModule) {
    ASSERT_TRUE(start());
    newModule("Counter");
    addGroup("Main");
    // Clearing the recorded calls first leaves only those made by the command under test, so the
    // checks below cannot see calls left over from setting up the module.
    ui_.clearCalls();
    ui_.answer(Answer::No);
    action("FileMenu_new")->trigger();
    EXPECT_EQ(takeBoxes(),
              QStringList({"Deportabilization Empty|No deportabilization. Is the module "
                           "completely portable?",
                           "Non-portable Module Detected|Then, go to the non-portable design and "
                           "deportabilize the codification"}));
    EXPECT_TRUE(form_->oxaPresent());
    EXPECT_EQ(ExistGroupOfServices("Main"), 1) << "the module is still there";
    EXPECT_TRUE(ui_.calls().empty()) << "no name dialog";
    expectScriptDone();
}

// The scripted answers are consumed in order: Yes goes to the portability question and No to the
// discard question, which turns into a save; the save dialog has no scripted file, so it returns
// without a path.
TEST_F(DesignerTest, CancellingTheSaveKeepsTheModuleAndCancelsTheLoad) {
    ASSERT_TRUE(start());
    newModule("Counter");
    setAuthor("A. Author");
    ui_.clearCalls();
    ui_.answer(Answer::Yes);  // completely portable
    ui_.answer(Answer::No);   // do not discard: save, and the save dialog is cancelled
    action("FileMenu_load")->trigger();
    // Exactly three calls are expected: the portability question, the discard question and the
    // save dialog. No open dialog follows, which shows that the load stops once the save fails.
    ASSERT_EQ(ui_.calls().size(), 3u);
    EXPECT_EQ(ui_.calls()[1].text, "Discard module's changes?");
    EXPECT_EQ(ui_.calls()[2].kind, Kind::File);
    EXPECT_EQ(ui_.calls()[2].title, "Save Module As");
    // For a file dialog the text field of the recorded call carries the filter, so this checks
    // that the save dialog offers only module files.
    EXPECT_EQ(ui_.calls()[2].text, "*.oxa");
    EXPECT_EQ(ui_.calls()[2].mode, FileMode::Save);
    EXPECT_TRUE(form_->oxaPresent());
    EXPECT_TRUE(form_->oxaChanged());
    EXPECT_EQ(IsDefinedCurrentOXAModule(), 1);
}

// A new module passes its own description check: the group the designer
// makes for it has a description the rule accepts.
TEST_F(DesignerTest, ANewModulePassesTheDescriptionCheck) {
    ASSERT_TRUE(start());
    newModule("Gripper");
    // The buffer is pre-filled and passed with its full size of 256, so the streamed message shows
    // whatever the check wrote into it if the check fails.
    char invalid[256] = "unchanged";
    EXPECT_EQ(ValidateDescriptionsOXAModule(invalid, sizeof invalid), 1) << "invalid: " << invalid;
}

TEST_F(DesignerTest, TheModulePriorityIsClampedAndRounded) {
    ASSERT_TRUE(start());
    newModule("Counter");
    struct Case {
        const char* answer;
        int priority;
    };
    const Case cases[] = {{"40000", 32767}, {"-5", 0}, {"12.5", 12},   {"13.5", 14},
                          {" 7 ", 7},       {"x9", 0}, {"250abc", 250}};
    for (const Case& c : cases) {
        // The queued text answers the next input box, which the click on the priority label opens.
        ui_.answerInput(QString::fromLatin1(c.answer));
        QTest::mouseClick(ctl<QLabel>("oxaprio"), Qt::LeftButton);
        EXPECT_EQ(OXAModulePriority(), c.priority) << c.answer;
        EXPECT_EQ(ctl<QLabel>("oxaprio")->text(), QString::number(c.priority) + " ") << c.answer;
    }
    ASSERT_FALSE(ui_.calls().empty());
    const auto& last = ui_.calls().back();
    EXPECT_EQ(last.kind, Kind::Input);
    EXPECT_EQ(last.title, "Change Module Priority");
    EXPECT_EQ(last.text, "Enter new priority.");
    // The last case, "250abc", was answered while the priority still held 0 from the "x9" case, so
    // the box offered "0" as its default.
    EXPECT_EQ(last.defaultText, "0") << "the default is the current priority";
    EXPECT_TRUE(form_->oxaChanged());
    // An empty answer and a cancelled box change nothing.
    ui_.answerInput("   ");
    form_->changeModulePriority();
    ui_.cancelInput();
    form_->changeModulePriority();
    EXPECT_EQ(OXAModulePriority(), 250);
    expectScriptDone();
}

TEST_F(DesignerTest, TheFileDialogKeepsTheWorkingDirectory) {
    ASSERT_TRUE(start());
    const QString before = QDir::currentPath();
    // The file answer moves the working directory to the root while the dialog is open and returns
    // an empty path, as a cancelled dialog would; the load must still end in the directory it
    // started from.
    ui_.answerFile([] {
        QDir::setCurrent(QDir::rootPath());
        return QString();
    });
    action("FileMenu_load")->trigger();
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(DesignerTest, ALoadErrorIsReported) {
    ASSERT_TRUE(start());
    const QString path = file("broken.oxa");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has content but no format line, which leads to the error that points to the
    // transformer rather than to the open error checked below.
    f.write("\r\nnothing here\r\n");
    f.close();
    ui_.answerFile(path);
    action("FileMenu_load")->trigger();
    EXPECT_EQ(takeBoxes(), QStringList({"Load Module|Error loading module - format information "
                                        "not found (maybe older, try Transformer)"}));
    // A failed load leaves no module open, and a path that does not exist gives the separate open
    // error.
    EXPECT_FALSE(form_->oxaPresent());
    ui_.answerFile(file("missing.oxa"));
    action("FileMenu_load")->trigger();
    EXPECT_EQ(takeBoxes(),
              QStringList({"Load Module|Error loading module - Could not open module file"}));
}

// A module file in the older format FF200703.
QString olderModuleFile(const QString& path) {
    EXPECT_EQ(CreateNewOXAModule("Pulses", "An older module that counts pulses"), 1);
    EXPECT_EQ(AddNewGroupOfServices("Main", "The main group of the module"), 1);
    EXPECT_EQ(SaveOXAModule(toEngine(path).constData()), 1);
    EXPECT_EQ(DeleteCurrentOXAModule(), 1);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    bytes.replace("Format info: [FF200704]", "Format info: [FF200703]");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    return path;
}

// Loading the older file first reports the found and the expected format, then Yes to the
// transform question runs the transformer and shows its log. The transformed module is then loaded
// from the same path with its name and group.
TEST_F(DesignerTest, AnOlderFormatIsTransformedAndLoaded) {
    ASSERT_TRUE(start());
    const QString path = olderModuleFile(file("old.oxa"));
    ui_.answerFile(path);
    ui_.answer(Answer::Yes);
    QString log;
    // The handler runs when the modal log dialog opens: it checks the dialog, copies the log text
    // and clicks OK, which returns control to the load.
    ui_.handleDialog([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "Dialog_showlog");
        EXPECT_EQ(d.windowTitle(), "Transformation Log");
        EXPECT_EQ(control<QLabel>(&d, "Label1")->text(),
                  "(You can copy text from this box to the clipboard)");
        log = control<TextBox>(&d, "RichTextBox1")->text();
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    action("FileMenu_load")->trigger();
    EXPECT_EQ(takeBoxes(),
              QStringList({"Load Module|Error loading module - invalid format: FF200703, "
                           "expected FF200704",
                           "Transform Format|Want to transform to the newest format?"}));
    EXPECT_TRUE(log.contains("Result: converted.")) << log.toStdString();
    EXPECT_TRUE(form_->oxaPresent());
    EXPECT_EQ(form_->oxaPath(), path);
    EXPECT_EQ(ctl<QLabel>("oxaids")->text(), "Pulses ");
    EXPECT_EQ(items(ctl<QListWidget>("List_Groups")), QStringList({"Main"}));
    expectScriptDone();
}

// A transformer that converts nothing.
class RefusingTransformer : public FormatTransformer {
  public:
    explicit RefusingTransformer(int result) : result_(result) {}
    int initialize() override { return 1; }
    int finalize() override { return 1; }
    int numberOfFormats() override { return 3; }
    int idOfFirstFormat(int* id) override {
        *id = 10;
        return 1;
    }
    // The walk goes 10 to 11 to 12, and returns 0 at 12 to end it, so exactly the three formats
    // that numberOfFormats reports are listed.
    int idOfNextFormat(int id, int* next) override {
        *next = id + 1;
        return id < 12 ? 1 : 0;
    }
    int nameOfFormat(int id, char* buffer, int size) override {
        std::snprintf(buffer, static_cast<std::size_t>(size), "FMT%d", id);
        return 1;
    }
    int readFileFormat(const char*, char* buffer, int size) override {
        std::snprintf(buffer, static_cast<std::size_t>(size), "FMT10");
        return 1;
    }
    int transformFile(const char*, const char*, int position, char* log, int size) override {
        lastPosition = position;
        std::snprintf(log, static_cast<std::size_t>(size), "  refused  ");
        return result_;
    }
    // The value starts at -2, which no call records, so the check after the load shows that a
    // transform really ran; inline allows the static to be defined inside the class.
    static inline int lastPosition = -2;

  private:
    int result_;
};

TEST_F(DesignerTest, AFailedTransformationIsReported) {
    // The factory replaces the designer's transformer for this test, so the load uses the refusing
    // one.
    options_->transformer = [] { return std::make_unique<RefusingTransformer>(1); };
    ASSERT_TRUE(start());
    const QString path = olderModuleFile(file("old.oxa"));
    ui_.answerFile(path);
    ui_.answer(Answer::Yes);
    ui_.handleDialog([](QDialog& d) {
        // The log is written as "  refused  " but the dialog shows "refused", so the designer
        // trims it before showing.
        EXPECT_EQ(control<TextBox>(&d, "RichTextBox1")->text(), "refused");
        d.accept();
    });
    action("FileMenu_load")->trigger();
    // The three formats sit at positions 0, 1 and 2 for ids 10, 11 and 12, so the newest format is
    // at position 2.
    EXPECT_EQ(RefusingTransformer::lastPosition, 2) << "into the newest format";
    const QStringList boxes = takeBoxes();
    // The three boxes are the load error, the transform question and the transform error; the
    // module stays closed.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[2], "Transform File Format|Error transforming file");
    EXPECT_FALSE(form_->oxaPresent());
    expectScriptDone();
}

TEST_F(DesignerTest, AMissingTransformerLibraryIsReportedInTheLog) {
    ASSERT_TRUE(start());
    const QString path = olderModuleFile(file("old.oxa"));
    // With PATH pointing at a directory that does not exist, the transformer library cannot be
    // found there, and the failure is expected to appear in the log rather than as a box of its
    // own.
    qputenv("PATH", "/nonexistent");
    ui_.answerFile(path);
    ui_.answer(Answer::Yes);
    QString log;
    ui_.handleDialog([&](QDialog& d) {
        log = control<TextBox>(&d, "RichTextBox1")->text();
        d.accept();
    });
    action("FileMenu_load")->trigger();
    EXPECT_TRUE(log.contains("ORVEN_transformer_DLL")) << log.toStdString();
    EXPECT_EQ(takeBoxes().last(), "Transform File Format|Error transforming file");
}

TEST_F(DesignerTest, HelpEntriesOpenTheirDocuments) {
    ASSERT_TRUE(start());
    struct Case {
        const char* entry;
        const char* document;
    };
    const Case cases[] = {{"helpmenu_designer", "orvenmd.html"},
                          {"helpmenu_odl", "odl.html"},
                          {"helpmenu_quenoratoms", "quenoratoms.html"},
                          {"helpmenu_voxl", "voxl.html"}};
    for (const Case& c : cases) {
        ui_.clearCalls();
        action(QString::fromLatin1(c.entry))->trigger();
        ASSERT_EQ(ui_.calls().size(), 1u) << c.entry;
        EXPECT_EQ(ui_.calls()[0].kind, Kind::Document);
        const QString url = ui_.calls()[0].text;
        EXPECT_TRUE(url.startsWith("file:///")) << url.toStdString();
        EXPECT_TRUE(url.endsWith(QString::fromLatin1(c.document))) << url.toStdString();
        EXPECT_TRUE(QFile::exists(QUrl(url).toLocalFile())) << url.toStdString();
    }
    // Help documents in the working directory come first.
    ASSERT_TRUE(QDir().mkdir("help"));
    QFile own(file("help/odl.html"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    ui_.clearCalls();
    action("helpmenu_odl")->trigger();
    EXPECT_EQ(QUrl(ui_.calls()[0].text).toLocalFile(), file("help/odl.html"));
    // A viewer that cannot open the document is reported.
    ui_.setDocumentResult(false);
    ui_.clearCalls();
    action("helpmenu_odl")->trigger();
    EXPECT_EQ(ui_.boxes(), QStringList({"Help|The help document " + file("help/odl.html") +
                                        " could not be opened: the file cannot be read."}));
}

// Every help document opens in the designer's own viewer, whatever the
// desktop offers, and its links to the other documents are followed there.
TEST_F(DesignerTest, TheHelpViewerShowsEveryHelpDocument) {
    ASSERT_TRUE(start());
    // The same viewer window is reused for every document, and each must load with a title and
    // more than 200 characters of text. The relative link odl.html is resolved against the page
    // being shown, so the navigation reaches the ODL page from every document.
    for (const char* name :
         {"orvenmd.html", "odl.html", "quenoratoms.html", "voxl.html", "orven.html"}) {
        SCOPED_TRACE(name);
        const QUrl url = QUrl::fromLocalFile(QDir(QStringLiteral(ORVEN_SOURCE_DIR "/docs/help"))
                                                 .filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(HelpViewer::showDocument(url, form_.get()));
        auto* viewer = form_->findChild<HelpViewer*>("HelpViewer");
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(form_->findChildren<HelpViewer*>().size(), 1) << "one viewer for all";
        EXPECT_FALSE(viewer->browser()->documentTitle().isEmpty());
        EXPECT_TRUE(viewer->windowTitle().endsWith(" - Help"));
        EXPECT_GT(viewer->browser()->toPlainText().size(), 200);
        // The navigation line links the documents to each other.
        viewer->browser()->setSource(QUrl(QStringLiteral("odl.html")));
        EXPECT_TRUE(viewer->browser()->documentTitle().startsWith("ODL"));
    }
    // A document that does not exist makes showDocument return false.
    EXPECT_FALSE(HelpViewer::showDocument(QUrl::fromLocalFile(file("missing.html")), form_.get()));
}

// The keys of desktop programs reach the file commands and the help.
TEST_F(DesignerTest, TheStandardKeysReachTheirCommands) {
    ASSERT_TRUE(start());
    // Each file and help command must carry the platform's standard shortcut for its role.
    const std::pair<const char*, QKeySequence::StandardKey> cases[] = {
        {"FileMenu_new", QKeySequence::New},
        {"FileMenu_load", QKeySequence::Open},
        {"FileMenu_saveauto", QKeySequence::Save},
        {"FileMenu_save", QKeySequence::SaveAs},
        {"File_close", QKeySequence::Close},
        {"FileMenu_quit", QKeySequence::Quit},
        {"helpmenu_designer", QKeySequence::HelpContents},
    };
    for (const auto& [entry, key] : cases) {
        EXPECT_EQ(action(QString::fromLatin1(entry))->shortcut(), QKeySequence(key)) << entry;
    }
    // F1 opens the designer's help.
    form_->activateWindow();
    // The window must be active before simulated keys can reach its shortcuts, so the test waits
    // for that before sending F1 and Ctrl+S.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ui_.clearCalls();
    QTest::keyClick(form_.get(), Qt::Key_F1);
    ASSERT_EQ(ui_.calls().size(), 1u);
    EXPECT_TRUE(ui_.calls()[0].text.endsWith("/orvenmd.html"));
    // Ctrl+S saves a module that has a file without asking for one.
    newModule("Gripper");
    setAuthor("A. Author");
    // Saving under a name first gives the module a file; the new group then marks it changed, so
    // Ctrl+S must clear that flag without opening any dialog.
    saveAs(file("gripper.oxa"));
    addGroup("Fingers");
    ASSERT_TRUE(form_->oxaChanged());
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    ui_.clearCalls();
    QTest::keySequence(form_.get(), QKeySequence(QKeySequence::Save));
    EXPECT_FALSE(form_->oxaChanged());
    EXPECT_TRUE(ui_.calls().empty());
    expectScriptDone();
}

TEST_F(DesignerTest, TheAboutBox) {
    ASSERT_TRUE(start());
    ui_.handleDialog([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "frmAbout");
        EXPECT_EQ(d.windowTitle(), "About ORVEN OXA Module Designer v1.0");
        // The system information button yields a box with an empty title, which is why the
        // expected text starts with the separator.
        click(control<QAbstractButton>(&d, "cmdSysInfo"));
        click(control<QAbstractButton>(&d, "cmdOK"));
    });
    action("helpmenu_about")->trigger();
    EXPECT_EQ(takeBoxes(), QStringList({"|System Information Is Unavailable At This Time"}));
    // The logo shows it too.
    ui_.handleDialog([](QDialog& d) { d.accept(); });
    QTest::mouseClick(ctl<QLabel>("Image1"), Qt::LeftButton);
    expectScriptDone();
}

TEST_F(DesignerTest, TheCompactedTextInterpreter) {
    ASSERT_TRUE(start());
    ui_.handleDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Compacted Text Interpreter");
        auto* text = control<TextBox>(&d, "RichTextBox2");
        EXPECT_EQ(text->text(), "");
        // Text without a block is left cleared and warned about. The CRLF block of three hex bytes
        // gives "abc", the starred form with bare LF line endings is also read, and interpreting
        // after Clear gives the second warning.
        text->setText("no block here");
        click(control<QAbstractButton>(&d, "Command_interpret"));
        EXPECT_EQ(text->text(), "");
        text->setText("CompactStr(3)\r\n\t616263\r\nEndCompactStr");
        click(control<QAbstractButton>(&d, "Command_interpret"));
        EXPECT_EQ(text->text(), "abc");
        text->setText("CompactStr(1)\n\t*ffe9\nEndCompactStr");
        click(control<QAbstractButton>(&d, "Command_interpret"));
        EXPECT_EQ(text->text(), QString::fromUtf8("\xc3\xa9"));
        click(control<QAbstractButton>(&d, "Command_clear"));
        EXPECT_EQ(text->text(), "");
        click(control<QAbstractButton>(&d, "Command_interpret"));
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    action("ToolsMenu_compact")->trigger();
    EXPECT_EQ(takeBoxes(), QStringList({"WARNING|No compacted text was detected",
                                        "WARNING|No compacted text was detected"}));
    expectScriptDone();
}

}  // namespace
}  // namespace orven::designer::test
