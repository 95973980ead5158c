// A whole session in the designer: a new module, its groups and services,
// the service design, signals and dependencies through their dialogs, the
// general information, saving with the author check, closing with the
// portability and discard questions, and loading the module again.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "DesignerFixture.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer::test {
namespace {

// Walks the designer through a module's life using scripted answers and dialog handlers, checking
// both the widgets and the engine's C functions after each step. The helpers at the top read
// engine values into buffers. engineText and handlerCode fill an EngineBuffer, characteristics
// reads a six-character field, and author and date each take one field out of the general
// information. The tests follow the order of a real session: the name dialog, groups and services,
// saving under the author rule, signals and dependencies through nested dialogs, and finally
// closing and loading the saved file to see every value come back.
QString engineText(int (*read)(char*, int), int size) {
    EngineBuffer b(size);
    read(b.data(), size);
    return b.text();
}

// Uses a fixed 128-byte buffer for the handler's event code, which in the session test is "tick".
QString handlerCode(const char* group, const char* service) {
    EngineBuffer b(128);
    OXAServiceEventHandlerCode(group, service, b.data(), 128);
    return b.text();
}

QString characteristics(const char* group, const char* service) {
    // Six placeholder characters plus a terminator. The engine writes its flags over them, and
    // b[6] is forced to zero so the result is capped at six characters whatever the engine wrote.
    // A monitor service reads " *    ".
    char b[8] = "xxxxxx";
    OXAServiceCharacteristics(group, service, b);
    b[6] = '\0';
    return QString::fromLatin1(b);
}

// All five buffers go into one call with their sizes (16, 32, 48, 512, 1024); the author is the
// third field.
QString author() {
    EngineBuffer v(16), d(32), a(48), o(512), c(1024);
    GetOXAModuleGeneralInfo(16, v.data(), 32, d.data(), 48, a.data(), 512, o.data(), 1024,
                            c.data());
    return a.text();
}

// Makes the same call as author() and returns the second field, which a save stamps.
QString date() {
    EngineBuffer v(16), d(32), a(48), o(512), c(1024);
    GetOXAModuleGeneralInfo(16, v.data(), 32, d.data(), 48, a.data(), 512, o.data(), 1024,
                            c.data());
    return d.text();
}

TEST_F(DesignerTest, NewModuleShowsItsDefaultGroup) {
    ASSERT_TRUE(start());
    newModule("Counter");
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_TRUE(form_->oxaPresent());
    EXPECT_FALSE(form_->oxaChanged()) << "showing a module leaves it unmodified";
    // A new module has no path until it is saved.
    EXPECT_EQ(form_->oxaPath(), "");
    EXPECT_EQ(items(ctl<QListWidget>("List_Groups")), QStringList({"<Default group>"}));
    // The id labels carry a trailing space after the name and after the priority 0.
    EXPECT_EQ(ctl<QLabel>("oxaids")->text(), "Counter ");
    EXPECT_EQ(ctl<QLabel>("oxaprio")->text(), "0 ");
    EXPECT_EQ(ctl<QLabel>("Label_oxaname")->text(), "Counter");
    EXPECT_EQ(ctl<QLabel>("Label_oxadescr")->text(), kGoodDescription);
    EXPECT_TRUE(ctl<QWidget>("Frame_Structural")->isVisible());
    // Group actions are on, but service actions stay off until a group is selected, so
    // Frame_services is disabled and Frame_serv hidden.
    EXPECT_TRUE(action("File_close")->isEnabled());
    EXPECT_TRUE(action("EditMenu_addGroup")->isEnabled());
    EXPECT_FALSE(action("EditMenu_newserv")->isEnabled());
    EXPECT_TRUE(action("Popup_groups_add")->isEnabled());
    EXPECT_FALSE(action("Popup_groups_delete")->isEnabled());
    EXPECT_FALSE(ctl<QWidget>("Frame_serv")->isVisible());
    EXPECT_FALSE(ctl<QWidget>("Frame_services")->isEnabled());
    expectScriptDone();
}

TEST_F(DesignerTest, TheNameDialogAsksForAName) {
    ASSERT_TRUE(start());
    // The handler runs once the dialog is open. The first two OK clicks, with an empty and then an
    // all-blank name, each raise "Name is mandatory" and keep the dialog open; the third, with
    // Counter, accepts it.
    ui_.handleDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "New module");
        EXPECT_EQ(control<QLabel>(&d, "Label1")->text(), "Name (32 chrs; '[' or ']' not allowed):");
        EXPECT_EQ(control<QLabel>(&d, "Label2")->text(), "Description (2048 chrs):");
        EXPECT_EQ(control<QLineEdit>(&d, "Text1")->maxLength(), 32);
        click(control<QAbstractButton>(&d, "OKButton"));
        EXPECT_TRUE(d.isVisible()) << "an empty name keeps the dialog open";
        control<QLineEdit>(&d, "Text1")->setText("   ");
        click(control<QAbstractButton>(&d, "OKButton"));
        EXPECT_TRUE(d.isVisible()) << "blanks are no name either";
        control<QLineEdit>(&d, "Text1")->setText("Counter");
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    action("FileMenu_new")->trigger();
    // The last box, the validation warning, carries the Warning icon.
    ASSERT_FALSE(ui_.calls().empty());
    EXPECT_EQ(ui_.calls().back().icon, Icon::Warning);
    // An empty description becomes "<no description>", which fails the
    // description rule: the experimental validation warns.
    EXPECT_EQ(takeBoxes(), QStringList({"Name|Name is mandatory.", "Name|Name is mandatory.",
                                        "*** EXPERIMENTAL VALIDATION SERVICE ***|From ORVEN MD "
                                        "v1.31, you are encouraged to enter valid descriptions!"}));
    // Read with the 2048 size that the dialog allows for a description.
    EXPECT_EQ(engineText(DescriptionOXAModule, 2048), "<no description>");
    expectScriptDone();
}

TEST_F(DesignerTest, CancellingTheNameDialogCreatesNothing) {
    ASSERT_TRUE(start());
    // Cancelling leaves neither a module in the window nor a current module in the engine.
    ui_.handleDialog([](QDialog& d) { click(control<QAbstractButton>(&d, "CancelButton")); });
    action("FileMenu_new")->trigger();
    EXPECT_FALSE(form_->oxaPresent());
    EXPECT_EQ(IsDefinedCurrentOXAModule(), 0);
    expectScriptDone();
}

TEST_F(DesignerTest, GroupsAndServicesAreCreatedRenamedAndDeleted) {
    ASSERT_TRUE(start());
    newModule("Counter");
    auto* groups = ctl<QListWidget>("List_Groups");
    auto* services = ctl<QListWidget>("List_Services");
    addGroup("Motion");
    addGroup("Sensors");
    EXPECT_TRUE(form_->oxaChanged());
    EXPECT_EQ(items(groups), QStringList({"<Default group>", "Motion", "Sensors"}));
    // A duplicate name and a name with brackets are both refused, each with its own message, and
    // the list stays at three groups.
    addGroup("Motion");
    addGroup("Bad[name]");
    EXPECT_EQ(takeBoxes(),
              QStringList({"Create a Group of Services|There is already a group with that name.",
                           "Create a Group of Services|Error creating group of services"}));
    EXPECT_EQ(groups->count(), 3);

    // Adding services to Motion leaves that group shown in the services frame, and here the list
    // keeps the order of creation.
    addService("Motion", "move");
    addService("Motion", "stop");
    addService("Motion", "home");
    EXPECT_EQ(ctl<QGroupBox>("Frame_services")->title(), "Services of Motion");
    EXPECT_EQ(items(services), QStringList({"move", "stop", "home"}));
    EXPECT_EQ(NumberOfServices("Motion"), 3);
    // A duplicate service name is refused within its group.
    addService("Motion", "move");
    EXPECT_EQ(takeBoxes(),
              QStringList({"Create Service|There is already a service with that name."}));

    // Renaming a group shows its name and description.
    selectText(groups, "Sensors");
    EXPECT_TRUE(action("Popup_groups_change")->isEnabled());
    // The rename dialog opens filled with the current name; acceptNameDialog types the new name
    // and description and confirms.
    ui_.handleDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Change Group IDs");
        EXPECT_EQ(control<QLineEdit>(&d, "Text1")->text(), "Sensors");
        acceptNameDialog(d, "Sensing", kGoodDescription + " and more");
    });
    action("Popup_groups_change")->trigger();
    EXPECT_EQ(items(groups), QStringList({"<Default group>", "Motion", "Sensing"}));
    EXPECT_EQ(ExistGroupOfServices("Sensing"), 1);
    EXPECT_EQ(ExistGroupOfServices("Sensors"), 0);
    // A rename onto a used name is refused.
    ui_.handleDialog([](QDialog& d) { acceptNameDialog(d, "Motion", kGoodDescription); });
    action("Popup_groups_change")->trigger();
    EXPECT_EQ(takeBoxes(),
              QStringList({"Change Group IDs|Error changing name of group. Used name?"}));

    // Deleting a group; cancelling the question keeps it.
    ui_.answer(Answer::Cancel);
    action("Popup_groups_delete")->trigger();
    EXPECT_EQ(ExistGroupOfServices("Sensing"), 1);
    ui_.answer(Answer::Ok);
    action("Popup_groups_delete")->trigger();
    EXPECT_EQ(takeBoxes(),
              QStringList({"Delete Group of Services|Sure to delete selected group?",
                           "Delete Group of Services|Sure to delete selected group?"}));
    EXPECT_EQ(items(groups), QStringList({"<Default group>", "Motion"}));
    EXPECT_EQ(ExistGroupOfServices("Sensing"), 0);
    // After the delete no group is selected, so the new-service action is off and the services
    // list is emptied.
    EXPECT_FALSE(action("EditMenu_newserv")->isEnabled());
    EXPECT_FALSE(ctl<QWidget>("Frame_services")->isEnabled());
    EXPECT_EQ(services->count(), 0);

    // Renaming and deleting services.
    selectService("Motion", "stop");
    // The stop service is renamed to halt through its own dialog, and the service frame then
    // titles itself with the new name.
    ui_.handleDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Change Service IDs");
        acceptNameDialog(d, "halt", kGoodDescription);
    });
    action("Popup_srv_change")->trigger();
    // Selecting the group again listed the services in the engine's order.
    EXPECT_EQ(items(services), QStringList({"home", "move", "halt"}));
    EXPECT_EQ(ExistOXAService("Motion", "halt"), 1);
    EXPECT_EQ(ctl<QGroupBox>("Frame_serv")->title(), "Service: halt");
    // Deleting the selected service home leaves none selected, so its frame hides and the delete
    // action turns off.
    selectText(services, "home");
    ui_.answer(Answer::Ok);
    action("Popup_srv_delete")->trigger();
    EXPECT_EQ(takeBoxes(), QStringList({"Delete Service|Sure to delete service?"}));
    EXPECT_EQ(items(services), QStringList({"move", "halt"}));
    EXPECT_EQ(ExistOXAService("Motion", "home"), 0);
    EXPECT_FALSE(ctl<QWidget>("Frame_serv")->isVisible());
    EXPECT_FALSE(action("Popup_srv_delete")->isEnabled());
    expectScriptDone();
}

TEST_F(DesignerTest, SavingNeedsAnAuthorButStampsTheDate) {
    ASSERT_TRUE(start());
    newModule("Counter");
    // A fresh module has no date yet.
    EXPECT_EQ(date(), "");
    const QString refusal =
        "Saving Module|The author of the module must be filled in.\n\nIt is entered with "
        "\"General...\" on the Structural Design page. Open it now?";
    // Cancel on the refusal stops the save after the date is stamped but before any file dialog.
    ui_.answer(Answer::Cancel);
    action("FileMenu_save")->trigger();
    EXPECT_EQ(takeBoxes(), QStringList({refusal}));
    EXPECT_NE(date(), "") << "the date is stamped even when the author is missing";
    EXPECT_TRUE(ui_.calls().empty()) << "no file dialog";
    // "Save" of a module without a path is "Save As".
    ui_.answer(Answer::Cancel);
    action("FileMenu_saveauto")->trigger();
    EXPECT_EQ(takeBoxes(), QStringList({refusal}));

    // "OK" opens the general information; an author typed there and left
    // by "Close" is offered for recording, and the save goes on.
    ui_.answer(Answer::Ok);
    // Ok on the refusal opens the general information dialog, and the Yes queued below answers its
    // record question. The save then continues to the file dialog, which is answered with path.
    ui_.handleDialog([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "geninfo_dialog");
        control<QLineEdit>(&d, "Text_au")->setText("A. Author");
        click(control<QAbstractButton>(&d, "CloseButton"));
    });
    ui_.answer(Answer::Yes);  // record it
    const QString path = file("counter.oxa");
    ui_.answerFile(path);
    action("FileMenu_saveauto")->trigger();
    EXPECT_EQ(takeBoxes(),
              QStringList({refusal,
                           "Module's General Information|The information typed has not "
                           "been recorded with \"Update Information\". Record it now?"}));
    EXPECT_TRUE(QFileInfo::exists(path));
    // A successful save clears the modified flag.
    EXPECT_FALSE(form_->oxaChanged());
    expectScriptDone();
}

// "Close" in the general information drops typed text only when told to.
TEST_F(DesignerTest, ClosingTheGeneralInformationAsksAboutTypedText) {
    ASSERT_TRUE(start());
    newModule("Counter");
    // Each pass queues one answer for the record question. No drops the typed value and Yes
    // records it, so the first field reads "2.0" only after Yes.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        ui_.handleDialog([](QDialog& d) {
            control<QLineEdit>(&d, "Text_vr")->setText("2.0");
            click(control<QAbstractButton>(&d, "CloseButton"));
        });
        ui_.answer(answer);
        click(ctl<QAbstractButton>("Command_geninfo"));
        EngineBuffer v(16), dt(32), a(48), o(512), c(1024);
        GetOXAModuleGeneralInfo(16, v.data(), 32, dt.data(), 48, a.data(), 512, o.data(), 1024,
                                c.data());
        EXPECT_EQ(v.text() == "2.0", answer == Answer::Yes);
    }
    // Nothing typed, nothing asked.
    ui_.clearCalls();
    // Closing without typing anything raises no box at all.
    ui_.handleDialog([](QDialog& d) { click(control<QAbstractButton>(&d, "CloseButton")); });
    click(ctl<QAbstractButton>("Command_geninfo"));
    EXPECT_TRUE(ui_.boxes().isEmpty());
    expectScriptDone();
}

TEST_F(DesignerTest, AWholeSessionIsSavedAndLoadedAgain) {
    ASSERT_TRUE(start());
    newModule("Counter");
    addGroup("Motion");
    addService("Motion", "move");
    addService("Motion", "watch");

    // Signals through their dialogs.
    ui_.handleDialog([&](QDialog& d) {
        // Each inner handler is set before its Command_add click, so it answers the input dialog
        // that click opens. The first signal is an event and the second, with Check_notification,
        // is a notification.
        EXPECT_EQ(d.windowTitle(), "Signals Defined");
        EXPECT_EQ(control<QLabel>(&d, "Label_number")->text(), "This module defines 0 signal(s):");
        ui_.handleDialog([](QDialog& input) {
            EXPECT_EQ(input.windowTitle(), "New Signal Definition");
            control<QLineEdit>(&input, "Event_name")->setText("tick");
            control<QLineEdit>(&input, "Event_code")->setText("7");
            click(control<QAbstractButton>(&input, "OKButton"));
        });
        click(control<QAbstractButton>(&d, "Command_add"));
        ui_.handleDialog([](QDialog& input) {
            control<QLineEdit>(&input, "Event_name")->setText("ring");
            control<QLineEdit>(&input, "Event_code")->setText("3");
            click(control<QAbstractButton>(&input, "Check_notification"));
            click(control<QAbstractButton>(&input, "OKButton"));
        });
        click(control<QAbstractButton>(&d, "Command_add"));
        // The entries use an (N) or (E) format and do not keep the order of entry: ring, added
        // second, comes first.
        EXPECT_EQ(items(control<QListWidget>(&d, "List_Events")),
                  QStringList({"(N) ring, 3", "(E) tick  =>  7"}));
        EXPECT_EQ(control<QLabel>(&d, "Label_number")->text(), "This module defines 2 signal(s):");
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    click(ctl<QAbstractButton>("Command_betaeventlist"));
    EXPECT_EQ(NumberOfDefinedSignals(), 2);

    // The service move handles the event tick of this module.
    selectService("Motion", "move");
    // Option_typeofservice1 makes move an event handler. The wizard first asks whether the event
    // is defined in this module (Yes), then its list dialog picks tick.
    click(ctl<QAbstractButton>("Option_typeofservice1"));
    ui_.answer(Answer::Yes);
    ui_.handleDialog([](QDialog& d) {
        selectText(control<QListWidget>(&d, "List_Events"), "(E) tick  =>  7");
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    click(ctl<QAbstractButton>("Command_wizardevent"));
    EXPECT_EQ(takeBoxes(), QStringList({"Event Code Selection|Handler for an event defined in "
                                        "this module?"}));
    // The chosen event shows by name next to the module Counter, and the engine stores tick as the
    // handler code.
    EXPECT_EQ(ctl<QLineEdit>("Text_codebeta")->text(), "tick");
    EXPECT_EQ(ctl<QLineEdit>("Text_betamodule")->text(), "Counter");
    EXPECT_EQ(handlerCode("Motion", "move"), "tick");

    // The service watch is a monitor with a relative priority.
    selectService("Motion", "watch");
    // Check_srvchrs1 sets the second of the six characteristic characters. The relative priority
    // typed into the line edit is read from the engine straight away, with no save in between.
    click(ctl<QAbstractButton>("Check_srvchrs1"));
    ctl<QLineEdit>("Text_relprio")->setText("250");
    EXPECT_EQ(OXAServiceRelPriority("Motion", "watch"), 250);
    EXPECT_EQ(characteristics("Motion", "watch"), " *    ");

    // Dependencies through their dialogs.
    ui_.handleDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Client of");
        // The count label uses "dependencies" for 0 and "dependency" for 1. Clock with event tick
        // is entered without a question and lists as [Clock]:[tick]@(0,INF).
        EXPECT_EQ(control<QLabel>(&d, "Label_number")->text(),
                  "This module has currently  0 dependencies.");
        ui_.handleDialog([](QDialog& dep) {
            control<QLineEdit>(&dep, "Text1")->setText("Clock");
            control<QLineEdit>(&dep, "Text2")->setText("tick");
            click(control<QAbstractButton>(&dep, "Command1"));
        });
        click(control<QAbstractButton>(&d, "Command_add"));
        EXPECT_EQ(control<QLabel>(&d, "Label_number")->text(),
                  "This module has currently  1 dependency.");
        // A dependency naming only a module (Logger) raises the Special Dependency question,
        // answered Yes, and lists as [Logger].
        ui_.answer(Answer::Yes);
        ui_.handleDialog([](QDialog& dep) {
            control<QLineEdit>(&dep, "Text1")->setText("Logger");
            click(control<QAbstractButton>(&dep, "Command1"));
        });
        click(control<QAbstractButton>(&d, "Command_add"));
        EXPECT_EQ(items(control<QListWidget>(&d, "List_Clients")),
                  QStringList({"[Clock]:[tick]@(0,INF)", "[Logger]"}));
        click(control<QAbstractButton>(&d, "CloseButton"));
    });
    click(ctl<QAbstractButton>("Command_clientlist"));
    EXPECT_EQ(takeBoxes(), QStringList({"Special Dependency|Sure to enter a dependency on a whole "
                                        "module?"}));
    EXPECT_EQ(GetNumberOfModuleDependencies(), 2);

    // General information and saving.
    setAuthor("A. Author");
    // With the author set, saveAs raises no box, stores the path, clears the modified flag and
    // puts the path in the name label's tool tip.
    EXPECT_EQ(author(), "A. Author");
    const QString path = file("counter.oxa");
    saveAs(path);
    EXPECT_TRUE(takeBoxes().isEmpty());
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(form_->oxaPath(), path);
    EXPECT_FALSE(form_->oxaChanged());
    EXPECT_EQ(ctl<QLabel>("Label_oxaname")->toolTip(), path);

    // A change, then closing: the portability and discard questions.
    addGroup("Extra");
    // The first Yes says the module is completely portable, since it has no deportabilization; the
    // second discards the Extra group.
    ui_.answer(Answer::Yes);
    ui_.answer(Answer::Yes);
    action("File_close")->trigger();
    EXPECT_EQ(takeBoxes(),
              QStringList({"Deportabilization Empty|No deportabilization. Is the module completely "
                           "portable?",
                           "Close module|Discard module's changes?"}));
    // Closing removes the module from the engine and clears the group list and the id label.
    EXPECT_FALSE(form_->oxaPresent());
    EXPECT_EQ(IsDefinedCurrentOXAModule(), 0);
    EXPECT_EQ(ctl<QListWidget>("List_Groups")->count(), 0);
    EXPECT_EQ(ctl<QLabel>("oxaids")->text(), "");

    // Loading shows the same values.
    ui_.answerFile(path);
    // The queued file answer feeds the load, which raises no box and leaves the module unmodified.
    action("FileMenu_load")->trigger();
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_TRUE(form_->oxaPresent());
    EXPECT_FALSE(form_->oxaChanged());
    EXPECT_EQ(form_->oxaPath(), path);
    EXPECT_EQ(ctl<QLabel>("oxaids")->text(), "Counter ");
    EXPECT_EQ(items(ctl<QListWidget>("List_Groups")), QStringList({"<Default group>", "Motion"}));
    selectService("Motion", "move");
    EXPECT_EQ(items(ctl<QListWidget>("List_Services")), QStringList({"move", "watch"}));
    EXPECT_TRUE(ctl<QRadioButton>("Option_typeofservice1")->isChecked());
    EXPECT_EQ(ctl<QLineEdit>("Text_codebeta")->text(), "tick");
    EXPECT_EQ(ctl<QLineEdit>("Text_betamodule")->text(), "Counter");
    selectService("Motion", "watch");
    EXPECT_TRUE(ctl<QCheckBox>("Check_srvchrs1")->isChecked());
    EXPECT_EQ(ctl<QLineEdit>("Text_relprio")->text(), "250");
    // The scroll bar runs opposite to the priority: a priority of 250 sets it to 32767 - 250 =
    // 32517.
    EXPECT_EQ(ctl<QScrollBar>("VScroll_relprio")->value(), 32767 - 250);
    EXPECT_EQ(NumberOfDefinedSignals(), 2);
    EXPECT_EQ(GetNumberOfModuleDependencies(), 2);
    EXPECT_EQ(author(), "A. Author");
    EXPECT_FALSE(form_->oxaChanged()) << "looking changes nothing";
    expectScriptDone();
}

}  // namespace
}  // namespace orven::designer::test
