// Start-up and shut-down of the designer and the state of the main window
// without a module.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <optional>

#include "DesignerFixture.h"
#include "orven.h"

namespace orven::designer::test {
namespace {

using Kind = ScriptedInteraction::Kind;

// Checks how the designer starts, how it shuts down and what the main window holds with no module,
// using the fixture's start() and the calls recorded in ui_. The first two tests prepare a work
// directory so that start() fails, then inspect the report. The rest start normally and cover
// action states, page switching through the two tab strips, the quit questions for modified
// modules, the window title and the recent-modules menu that QSettings keeps across restarts. Kind
// tells a recorded message box apart from a file dialog.
TEST_F(DesignerTest, WithoutTheExternalsDirectoryStartUpStops) {
    prepareWorkDir(false, true);
    EXPECT_FALSE(start());
    ASSERT_EQ(ui_.calls().size(), 1u);
    const auto& call = ui_.calls().front();
    EXPECT_EQ(call.kind, Kind::Message);
    EXPECT_EQ(call.title, "") << "the program's default title";
    EXPECT_EQ(call.text, "Critical Error in Starting.");
    EXPECT_EQ(call.icon, Icon::None);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(IsDefinedCurrentOXAModule(), 0);
}

TEST_F(DesignerTest, AFailedInitialisationIsReportedAndStops) {
    prepareWorkDir(true, false);
    // The initialisation error comes first, then the same critical message as in the test above,
    // here with an empty title.
    EXPECT_FALSE(start());
    EXPECT_EQ(takeBoxes(),
              QStringList({"Initializing|Error initializing: Could not initiate non-portable "
                           "component definitions",
                           "|Critical Error in Starting."}));
}

TEST_F(DesignerTest, StartsWithoutAModule) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(ui_.calls().empty());
    // With no module open, the title holds only the program name and version.
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800");
    EXPECT_FALSE(form_->oxaPresent());
    EXPECT_FALSE(form_->oxaChanged());
    // Only actions that need no module are enabled; saving, closing and editing wait for one.
    const QStringList enabled = {"FileMenu_new",         "FileMenu_load",         "FileMenu_quit",
                                 "ToolsMenu_compact",    "Toolsmenu_transformer", "helpmenu_odl",
                                 "helpmenu_quenoratoms", "helpmenu_voxl",         "helpmenu_about"};
    const QStringList disabled = {"File_close",        "FileMenu_save",
                                  "FileMenu_saveauto", "EditMenu_addGroup",
                                  "EditMenu_newserv",  "Toolsmenu_extractexternaldsp"};
    for (const QString& name : enabled) {
        EXPECT_TRUE(action(name)->isEnabled()) << name.toStdString();
    }
    for (const QString& name : disabled) {
        EXPECT_FALSE(action(name)->isEnabled()) << name.toStdString();
    }
    for (const char* frame :
         {"Frame_Structural", "Frame_Codification", "Frame_NonPortable", "Frame_Implementation"}) {
        EXPECT_FALSE(ctl<QWidget>(QString::fromLatin1(frame))->isVisible()) << frame;
    }
    // With no module every page frame is hidden, yet TabStrip2 still shows.
    EXPECT_TRUE(ctl<QTabBar>("TabStrip2")->isVisible());
    EXPECT_EQ(ctl<QLabel>("oxaids")->text(), "");
    EXPECT_EQ(ctl<QLabel>("oxaprio")->text(), "");
    EXPECT_FALSE(ctl<QLabel>("Image_modified")->isVisible());

    // The codification languages with "- None -" chosen.
    auto* languages = ctl<QComboBox>("Combo_lang");
    // "- None -" follows the n languages and starts out chosen.
    const int n = NumberOfDefinedCodificationLanguages();
    ASSERT_EQ(languages->count(), n + 1);
    EXPECT_EQ(languages->itemText(n), "- None -");
    EXPECT_EQ(languages->currentIndex(), n);
    // One option per general platform.
    const int platforms = NumberOfDefinedGeneralPlatforms();
    ASSERT_GT(platforms, 0);
    for (int p = 0; p < platforms; ++p) {
        EXPECT_NE(form_->findChild<QRadioButton*>("GP_option_genplat" + QString::number(p)),
                  nullptr);
    }
    EXPECT_EQ(form_->findChild<QRadioButton*>("GP_option_genplat" + QString::number(platforms)),
              nullptr);
}

TEST_F(DesignerTest, TabsChooseThePage) {
    ASSERT_TRUE(start());
    newModule("Counter");
    auto* tabs1 = ctl<QTabBar>("TabStrip1");
    auto* tabs2 = ctl<QTabBar>("TabStrip2");
    EXPECT_EQ(tabs1->tabText(0), "Portable Design");
    EXPECT_EQ(tabs1->tabToolTip(2), "Implementation of the Design");
    EXPECT_EQ(tabs2->tabText(1), "Codification Design");
    struct Case {
        int tab1, tab2;
        const char* shown;
        bool strip2;
    };
    // TabStrip2 shows only while TabStrip1 is on tab 0, where it picks the structural or
    // codification frame. Tabs 1 and 2 show the non-portable and implementation frames whatever
    // TabStrip2 holds, and the last case checks the way back.
    const Case cases[] = {{0, 0, "Frame_Structural", true},
                          {0, 1, "Frame_Codification", true},
                          {1, 1, "Frame_NonPortable", false},
                          {2, 0, "Frame_Implementation", false},
                          {0, 0, "Frame_Structural", true}};
    for (const Case& c : cases) {
        tabs1->setCurrentIndex(c.tab1);
        tabs2->setCurrentIndex(c.tab2);
        // Exactly one frame may be visible in each case.
        for (const char* frame : {"Frame_Structural", "Frame_Codification", "Frame_NonPortable",
                                  "Frame_Implementation"}) {
            EXPECT_EQ(ctl<QWidget>(QString::fromLatin1(frame))->isVisible(),
                      QString::fromLatin1(frame) == QString::fromLatin1(c.shown))
                << frame << " with tabs " << c.tab1 << "," << c.tab2;
        }
        EXPECT_EQ(tabs2->isVisible(), c.strip2);
    }
}

TEST_F(DesignerTest, QuittingFinalisesTheEngine) {
    ASSERT_TRUE(start());
    newModule("Counter");
    ASSERT_EQ(IsDefinedCurrentOXAModule(), 1);
    // Quitting an unmodified module hides the window and deletes the module from the engine.
    action("FileMenu_quit")->trigger();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(IsDefinedCurrentOXAModule(), 0) << "the module was deleted on closing";
    EXPECT_TRUE(takeBoxes().isEmpty()) << "an unmodified module closes without a question";
}

TEST_F(DesignerTest, QuittingAModifiedModuleAsksOnlyAboutTheChanges) {
    ASSERT_TRUE(start());
    newModule("Counter");
    addGroup("Main");
    setAuthor("A. Author");
    ASSERT_TRUE(form_->oxaChanged());
    // Calls made while adding the group and the author are dropped, so only the quit's calls are
    // counted.
    ui_.clearCalls();
    // "No" to discarding: the save dialog opens, proposing the module's
    // name, and is cancelled; the designer stays open with the module.
    ui_.answer(Answer::No);
    form_->close();
    EXPECT_EQ(ui_.boxes(), QStringList({"Close module|Discard module's changes?"}));
    // Exactly two calls follow: the Yes/No/Cancel question, then the Save As file dialog with
    // Counter.oxa as its default name.
    ASSERT_EQ(ui_.calls().size(), 2u);
    EXPECT_EQ(ui_.calls()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(ui_.calls()[1].kind, Kind::File);
    EXPECT_EQ(ui_.calls()[1].title, "Save Module As");
    EXPECT_EQ(QFileInfo(ui_.calls()[1].defaultText).fileName(), "Counter.oxa");
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(form_->oxaChanged());
    EXPECT_EQ(ExistGroupOfServices("Main"), 1);
}

// Quitting with a module loaded from its file and then changed: what each
// answer to the question does with the window and the file.
TEST_F(DesignerTest, QuittingNeverLosesAChangeTheUserKeeps) {
    // windowOpen and fileHasChange are what each answer must leave behind: whether the window
    // survives the quit, and whether gripper.oxa on disk holds the Fingers group.
    struct Case {
        const char* what;
        std::optional<Answer> answer;  // none: Escape
        bool saveFails;
        bool windowOpen;
        bool fileHasChange;
    };
    const Case cases[] = {
        {"Escape keeps the designer open", std::nullopt, false, true, false},
        {"Cancel keeps the designer open", Answer::Cancel, false, true, false},
        {"No saves to the module's own file", Answer::No, false, false, true},
        {"a refused save keeps the designer open", Answer::No, true, true, false},
        {"Yes discards", Answer::Yes, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a fresh designer and saves the module so it has its own file, then adds
        // Fingers so the quit meets an unsaved change.
        ASSERT_TRUE(start());
        newModule("Gripper");
        setAuthor("A. Author");
        const QString path = file(QStringLiteral("gripper.oxa"));
        saveAs(path);
        ASSERT_EQ(form_->oxaPath(), path);
        addGroup("Fingers");
        ASSERT_TRUE(form_->oxaChanged());
        // Clearing the author makes the save that No triggers fail, so the window must stay open
        // and the file keeps its first content.
        if (c.saveFails) {
            setAuthor(QString());  // the save refuses a module without author
        }
        ui_.clearCalls();
        if (c.answer) {
            ui_.answer(*c.answer);
        }
        form_->close();
        EXPECT_EQ(form_->isVisible(), c.windowOpen);
        // Since the module already has a path, no answer may lead to a Save As dialog.
        for (const auto& call : ui_.calls()) {
            EXPECT_NE(call.kind, Kind::File) << "the module has a file: no Save As";
        }
        if (c.windowOpen) {
            EXPECT_TRUE(form_->oxaChanged());
            EXPECT_EQ(ExistGroupOfServices("Fingers"), 1) << "the change is still there";
        }
        // The file is read back to see whether the answer wrote the change.
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().contains("Fingers"), c.fileHasChange);
        form_->close();  // a second quit discards what the case kept
        // If the window outlives the second close, Yes discards. The window is then destroyed so
        // that the next case's start() builds a new one.
        if (form_->isVisible()) {
            ui_.answer(Answer::Yes);
            form_->close();
        }
        EXPECT_FALSE(form_->isVisible());
        form_.reset();
    }
}

TEST_F(DesignerTest, MinimisingAModifiedModuleShowsTheStar) {
    ASSERT_TRUE(start());
    newModule("Counter");
    // An unmodified module keeps its full title when minimised. Once Main is added, the minimised
    // title shortens to "* Module Designer", and restoring brings back the full title with its
    // trailing star.
    form_->showMinimized();
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800 - (not saved)") << "not modified";
    form_->showNormal();
    addGroup("Main");
    form_->showMinimized();
    EXPECT_EQ(form_->windowTitle(), "* Module Designer");
    form_->showNormal();
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800 - (not saved) *");
}

// The title names the module's file, or that it has none, and marks changes
// not saved; File > Recent Modules reopens the files last used.
TEST_F(DesignerTest, TheTitleNamesTheFileAndRecentModulesReopenIt) {
    ASSERT_TRUE(start());
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800");
    // The recent menu is disabled while its list is empty.
    EXPECT_FALSE(ctl<QMenu>("FileMenu_recent")->isEnabled());
    newModule("Gripper");
    // The title reads "(not saved)" until the module has a file and gains " *" for unsaved
    // changes. After saving it names the file by its base name.
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800 - (not saved)");
    setAuthor("A. Author");
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800 - (not saved) *");
    const QString path = file("gripper.oxa");
    saveAs(path);
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800 - gripper.oxa");
    addGroup("Fingers");
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800 - gripper.oxa *");
    ui_.answer(Answer::Yes);  // completely portable
    ui_.answer(Answer::Yes);  // discard
    action("File_close")->trigger();
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800");

    // Saving put gripper.oxa in the recent list, shown as &1 with the base name; triggering the
    // entry loads that file.
    auto* recent = ctl<QMenu>("FileMenu_recent");
    ASSERT_TRUE(recent->isEnabled());
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), "&1 gripper.oxa");
    recent->actions()[0]->trigger();
    EXPECT_TRUE(form_->oxaPresent());
    EXPECT_EQ(form_->oxaPath(), path);
    // After a load the first group is selected with its services at hand.
    EXPECT_EQ(Routines::selectedListText(ctl<QListWidget>("List_Groups")), "<Default group>");
    EXPECT_TRUE(ctl<QWidget>("Frame_services")->isEnabled());
    EXPECT_EQ(ExistGroupOfServices("Fingers"), 0) << "the discarded change stays discarded";
    EXPECT_EQ(form_->windowTitle(), "Module Designer v03.800 - gripper.oxa");

    // The list outlives the window; a file that went away is dropped.
    form_->close();
    // Destroying the window and starting again shows the list is kept outside the window. Removing
    // the file first makes the entry's load fail.
    form_.reset();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(start());
    recent = ctl<QMenu>("FileMenu_recent");
    ASSERT_EQ(recent->actions().size(), 1);
    ui_.clearCalls();
    recent->actions()[0]->trigger();
    // The missing file is reported with its full path and dropped, leaving the menu empty and
    // disabled, and no module is opened.
    EXPECT_EQ(ui_.boxes(),
              QStringList({"Load Module|The module file " + path + " is no longer there."}));
    EXPECT_FALSE(recent->isEnabled());
    EXPECT_FALSE(form_->oxaPresent());
}

// Two recent files of the same name are told apart by their directories.
TEST_F(DesignerTest, RecentModulesOfTheSameNameShowTheirDirectories) {
    // The list is seeded in QSettings before start. Entries keep its order with the accelerators
    // &1 to &3, and only the two robot_arm.oxa entries, whose base names clash, get their
    // directory added.
    QSettings().setValue(
        QStringLiteral("recentModules"),
        QStringList({"/work/a/robot_arm.oxa", "/work/gripper.oxa", "/work/b/robot_arm.oxa"}));
    ASSERT_TRUE(start());
    QStringList texts;
    for (QAction* entry : ctl<QMenu>("FileMenu_recent")->actions()) {
        texts.append(entry->text());
    }
    EXPECT_EQ(texts, QStringList({"&1 robot_arm.oxa (/work/a)", "&2 gripper.oxa",
                                  "&3 robot_arm.oxa (/work/b)"}));
}

}  // namespace
}  // namespace orven::designer::test
