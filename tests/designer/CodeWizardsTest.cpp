// The wizards of the assistant: their source buttons, their time fields,
// the values they pass to the atom when accepted and when dismissed, the
// deadlock and time-requirement warnings and the dependency added after
// the atom.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "AtomTable.h"
#include "CodeTestSupport.h"
#include "ServiceData.h"
#include "Wizards.h"

namespace orven::designer::test {
namespace {

// Message boxes are compared in the form takeBoxes returns them: the title, a '|' and the text.
// This warning is expected when a request or dynamic request targets the edited module itself.
const QString kDeadlock =
    "Potential Deadlock Warning|Remember not to request services of the same module from a "
    "non-reentrant service, or to request any non-reentrat service of the same module!";
// Expected when the interval typed in the wizard does not fit the target's time restriction, as
// with 0.5 to 2 against the 1 to 3 of Main::Count.
const QString kTimeFailed =
    "TIME REQUIREMENT FAILED|The time requirements of the request are not fulfilled by the "
    "target service!";

// Fixture for the wizard tests. beforeModule writes the Clock module file that the file and
// other-module buttons open. runAtom leaves the entries of the last substitution form in labels_
// and values_ for the checks made after it returns.
class Wizards : public CodeEditing {
  protected:
    // A module file "Clock" with the service Time::tick (time restriction
    // 1 to 3), the beta event alarm (5) and the notification ring (3).
    void beforeModule() override {
        clock_ = file("clock.oxa");
        // A failing assertion ends the hook early, and the Clock file would then be missing for
        // every test that reads it.
        ASSERT_EQ(CreateNewOXAModule("Clock", kGoodDescription.toLatin1().constData()), 1);
        ASSERT_EQ(AddNewGroupOfServices("Time", kGoodDescription.toLatin1().constData()), 1);
        ASSERT_EQ(CreateOXAService("Time", "tick", kGoodDescription.toLatin1().constData()), 1);
        ChangeOXAServiceOutputData("Time", "tick", "unsigned long ticks\n");
        // The pair is the minimum and maximum of the restriction. The services list later shows it
        // as @(1,3), and the added dependency carries the same 1 and 3.
        const float pair[2] = {1, 3};
        ASSERT_NE(SetTimeRestrictionService(0, "Time", "tick", pair), 0);
        // An event of kind E and a notification of kind N, each with its code. The signal list
        // shows them as "(E) alarm  =>  5" and "(N) ring, 3".
        ASSERT_EQ(AddNewDefinedSignal("alarm", "E", "5"), 1);
        ASSERT_EQ(AddNewDefinedSignal("ring", "N", "3"), 1);
        // The module is written to clock.oxa and then dropped from the engine, so only the file
        // holds Clock when the tests read it.
        ASSERT_EQ(SaveOXAModule(toEngine(clock_).constData()), 1);
        ASSERT_EQ(DeleteCurrentOXAModule(), 1);
    }
    void SetUp() override {
        CodeEditing::SetUp();
        chooseLanguage(0);
        // Clearing the modified flag and the recorded calls after choosing the language leaves
        // oxaChanged and takeBoxes to report only what the test itself causes.
        form_->clearModified();
        ui_.clearCalls();
    }

    // Runs the atom of the row in the startup editor: the wizard handler,
    // then the substitution form, whose entries are recorded and accepted
    // (or cancelled). Returns the text of the editor afterwards.
    QString runAtom(int row, std::function<void(QDialog&)> wizard, bool acceptForm = true) {
        QString text;
        editSection("Command_editstartup", [&](TextEditorForm& e) {
            // The substitution form comes after the wizard and its own dialogs.
            ui_.handleDialog([&](QDialog& w) {
                wizard(w);
                // The wizard handler runs first and queues the handlers of its own dialogs. The
                // handler registered here therefore answers the dialog that follows them, which
                // must be the AutoForm.
                ui_.handleDialog([&](QDialog& form) {
                    auto* autoForm = qobject_cast<AutoForm*>(&form);
                    // An ASSERT inside the lambda only leaves the handler; the object name in the
                    // message tells which dialog came instead of the form.
                    ASSERT_NE(autoForm, nullptr) << form.objectName().toStdString();
                    // The labels and entered values are kept in the fixture because the form
                    // closes before runAtom returns.
                    std::tie(labels_, values_) = entries(*autoForm);
                    // Command1 accepts the form and Command2 cancels it. Tests of dismissed
                    // wizards still see the values the atom was given.
                    click(control<QAbstractButton>(&form, acceptForm ? "Command1" : "Command2"));
                });
            });
            // Running the atom opens the wizard, so both handlers must be queued before this call.
            e.atomCommand(row);
            // The text is read before the editor is closed with Command2.
            text = codeBox(e)->toPlainText();
            click(control<QAbstractButton>(&e, "Command2"));
        });
        return text;
    }

    QString clock_;
    QStringList labels_;
    QStringList values_;
};

QLineEdit* edit(QDialog& d, const char* name) {
    return control<QLineEdit>(&d, name);
}
QCheckBox* check(QDialog& d, const char* name) {
    return control<QCheckBox>(&d, name);
}

// Expected after the deadlock and time warnings when the argument list passed to the substitution
// form holds commas.
const QString kParameterChecking =
    "Parameter Checking|In general, characters '#', ')', '(', and ',' are prohibited within "
    "parameters. Proceed?";

// The argument list of a request: the names the input and output data
// definitions declare, in order.
TEST(RequestArguments, AreTheDeclaredNamesOfTheDataDefinitions) {
    // Each case gives an input and an output definition and the expected list. Input names come
    // first. A declaration keeps only its name, without array bounds such as [6]. Surrounding
    // spaces, a trailing ';' and blank lines are ignored. Names are joined with ", ", and two
    // empty definitions give an empty list.
    struct Case {
        const char* input;
        const char* output;
        const char* arguments;
    };
    const Case cases[] = {
        {"double timeout", "unsigned long frameNumber", "timeout, frameNumber"},
        {"JointVector target\ndouble speed\n", "boolean reached", "target, speed, reached"},
        {"  long values[6] ;\n\n", "", "values"},
        {"", "sequence<long> list\nstring text", "list, text"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ServiceData d;
        d.found = true;
        d.input = QString::fromLatin1(c.input);
        d.output = QString::fromLatin1(c.output);
        EXPECT_EQ(argumentList(d), c.arguments) << c.input << " / " << c.output;
    }
}

TEST_F(Wizards, ARequestOfThisVeryModuleWarnsOfDeadlockAndOfTheTimeRequirement) {
    // Main::Count of the edited module gets the restriction 1 to 3. Its data definitions supply
    // the names of the argument list checked in the wizard.
    const float own[2] = {1, 3};
    ASSERT_NE(SetTimeRestrictionService(0, "Main", "Count", own), 0);
    ChangeOXAServiceInputData("Main", "Count", "double timeout\nlong values[6]\n");
    ChangeOXAServiceOutputData("Main", "Count", "unsigned long frameNumber\n");
    ui_.answer(Answer::Yes);  // the argument list holds commas
    const QString text = runAtom(kRowRequest, [this](QDialog& w) {
        // Both time fields start at 0 and INF, and the own-module box starts unchecked.
        EXPECT_EQ(w.windowTitle(), "Assistant Wizard - request-synchronous&blocking");
        EXPECT_EQ(edit(w, "Text_mint")->text(), "0");
        EXPECT_EQ(edit(w, "Text_maxt")->text(), "INF");
        EXPECT_FALSE(check(w, "Check_own")->isChecked());
        // Queued before Command_fromown opens the services list. Its single entry reads
        // [module]:[service]@(min,max), and the double click picks it.
        ui_.handleDialog([](QDialog& services) {
            auto* list = control<QListWidget>(&services, "List_Services");
            ASSERT_EQ(items(list), QStringList({"[Counter]:[Count]@(1,3)"}));
            emit list->itemDoubleClicked(list->item(0));
        });
        click(control<QAbstractButton>(&w, "Command_fromown"));
        // Text1 shows a placeholder, while the module name Counter is what reaches the atom as its
        // second value.
        EXPECT_EQ(edit(w, "Text1")->text(), "<this very module>");
        EXPECT_EQ(edit(w, "Text2")->text(), "Count");
        EXPECT_TRUE(check(w, "Check_own")->isChecked());
        EXPECT_FALSE(check(w, "Check_adddep")->isChecked());
        // No dependency can be added on the edited module itself, so the box is cleared and
        // disabled.
        EXPECT_FALSE(check(w, "Check_adddep")->isEnabled());
        EXPECT_EQ(edit(w, "Text_arguments")->text(), "timeout, values, frameNumber");
        // A negative minimum makes the interval unbounded; then 0.5 to 2.
        edit(w, "Text_mint")->setText("-1");
        EXPECT_EQ(edit(w, "Text_maxt")->text(), "INF");
        edit(w, "Text_mint")->setText("0.5");
        edit(w, "Text_maxt")->setText("2");
        click(control<QAbstractButton>(&w, "OKButton"));
    });
    // The three boxes come in this order: the deadlock warning for the own module, the time
    // warning for 0.5 to 2 against 1 to 3, then the parameter question answered Yes before the
    // run.
    EXPECT_EQ(takeBoxes(), QStringList({kDeadlock, kTimeFailed, kParameterChecking}));
    EXPECT_EQ(labels_.first(), "service: ");
    // Values in order: service, module, service again, object variable, arguments, error variable,
    // minimum, maximum and three empty entries. For the own module the object variable is object.
    EXPECT_EQ(values_,
              QStringList({"Count", "Counter", "Count", "object", "timeout, values, frameNumber",
                           "err_var", "0.5", "2", "", "", ""}));
    // The atom writes each value in single quotes, in the same order, inside a #TPX-INCLUDE(...)#
    // call named after the atom.
    EXPECT_EQ(text,
              "#TPX-INCLUDE(request-synchronous&blocking,'Count','Counter','Count','object',"
              "'timeout, values, frameNumber','err_var','0.5','2','','','')#");
    EXPECT_EQ(GetNumberOfModuleDependencies(), 0) << "no dependency on this very module";
    EXPECT_EQ(NumberOfDependenciesOtherModule(), 0) << "the scratch list is cleared";
    expectScriptDone();
}

TEST_F(Wizards, ARequestOfAnotherModuleFileAddsItsDependencyAfterTheAtom) {
    auto wizard = [this](QDialog& w) {
        // The file dialog opened by Command_fromfile is answered with the Clock module file
        // written in beforeModule.
        ui_.answerFile(clock_);
        ui_.handleDialog([](QDialog& services) {
            auto* list = control<QListWidget>(&services, "List_Services");
            ASSERT_EQ(items(list), QStringList({"[Clock]:[tick]@(1,3)"}));
            // The row is selected and itemClicked emitted before OK, so the choice is made the way
            // a click would make it.
            list->item(0)->setSelected(true);
            emit list->itemClicked(list->item(0));
            click(control<QAbstractButton>(&services, "OKButton"));
        });
        click(control<QAbstractButton>(&w, "Command_fromfile"));
        EXPECT_EQ(edit(w, "Text1")->text(), "Clock");
        EXPECT_EQ(edit(w, "Text2")->text(), "tick");
        // For a service of another module file the dependency box starts checked and can be
        // changed.
        EXPECT_TRUE(check(w, "Check_adddep")->isChecked());
        EXPECT_TRUE(check(w, "Check_adddep")->isEnabled());
        // Read from the module file, which the edited module is not.
        EXPECT_EQ(edit(w, "Text_arguments")->text(), "ticks");
        click(control<QAbstractButton>(&w, "OKButton"));
    };
    const QString text = runAtom(kRowRequest, wizard);
    EXPECT_TRUE(takeBoxes().isEmpty()) << "0 to INF accepts the target's 1 to 3";
    // For another module the object variable is REMOTE_, the module name and _var. The times keep
    // their defaults 0 and INF.
    EXPECT_EQ(values_, QStringList({"tick", "Clock", "tick", "REMOTE_Clock_var", "ticks", "err_var",
                                    "0", "INF", "", "", ""}));
    // Reading Clock's file must not make Clock the engine's current module.
    EngineBuffer name(32);
    NameOXAModule(name.data(), 32);
    EXPECT_EQ(name.trimmed(), "Counter") << "the edited module stays as it was";
    EXPECT_TRUE(text.startsWith("#TPX-INCLUDE(request-synchronous&blocking,'tick','Clock',"));
    // The dependency stores the target's own restriction 1 to 3, not the 0 to INF of the wizard.
    ASSERT_EQ(GetNumberOfModuleDependencies(), 1);
    EngineBuffer module(32), service(32);
    float pair[2] = {0, 0};
    ASSERT_EQ(ReadModuleDependency(0, module.data(), service.data(), 32, 32, pair), 1);
    EXPECT_EQ(module.trimmed(), "Clock");
    EXPECT_EQ(service.trimmed(), "tick");
    EXPECT_FLOAT_EQ(pair[0], 1);
    EXPECT_FLOAT_EQ(pair[1], 3);
    EXPECT_TRUE(form_->oxaChanged()) << "the added dependency marks the module";

    // The same request again: the dependency exists, nothing is added.
    runAtom(kRowRequest, wizard);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(GetNumberOfModuleDependencies(), 1);
    expectScriptDone();
}

TEST_F(Wizards, ARequestFromTheDependenciesAndADismissedWizard) {
    // Two dependencies on Clock are prepared: one on tick, and one with an empty service name, the
    // form in which a whole-module dependency is read back.
    const float pair[2] = {0, -1};
    ASSERT_EQ(AddModuleDependency("Clock", "tick", pair), 1);
    ASSERT_EQ(AddModuleDependency("Clock", "", pair), 1);
    struct Case {
        int row;
        const char* module;
        const char* service;
    };
    // Rows 0 and 1 of the dependency list follow the order in which the dependencies were added.
    for (const Case& c : {Case{0, "Clock", "tick"}, Case{1, "Clock", ""}}) {
        SCOPED_TRACE(c.row);
        runAtom(kRowRequest, [&](QDialog& w) {
            ui_.handleDialog([&](QDialog& deps) {
                // The row is selected and the list closed with CloseButton; the wizard fields then
                // show the selected dependency.
                selectRow(control<QListWidget>(&deps, "List_Clients"), c.row);
                click(control<QAbstractButton>(&deps, "CloseButton"));
            });
            click(control<QAbstractButton>(&w, "Command_fromdeps"));
            EXPECT_EQ(edit(w, "Text1")->text(), c.module);
            EXPECT_EQ(edit(w, "Text2")->text(), c.service);
            // A service taken from the existing dependencies needs no new one, so the box is
            // cleared and disabled.
            EXPECT_FALSE(check(w, "Check_adddep")->isChecked());
            EXPECT_FALSE(check(w, "Check_adddep")->isEnabled());
            click(control<QAbstractButton>(&w, "CancelButton"));
        });
        // Dismissed: the atom still runs, with the time values 0 and INF.
        EXPECT_EQ(values_, QStringList({"", "", "", "", "", "", "0", "INF", "", "", ""}));
    }
    // Neither dismissed run changed the two dependencies.
    EXPECT_EQ(GetNumberOfModuleDependencies(), 2);
    expectScriptDone();
}

// A service picked from the dependencies is read from the module file beside
// the edited module's file.
TEST_F(Wizards, ARequestFromTheDependenciesTakesItsArgumentsFromTheFileBeside) {
    // The edited module is saved beside clock.oxa in the work directory and loaded again from
    // there, so it has a file whose directory can be searched.
    const float pair[2] = {0, -1};
    ASSERT_EQ(AddModuleDependency("Clock", "tick", pair), 1);
    const QString counter = file("counter.oxa");
    ASSERT_EQ(SaveOXAModule(toEngine(counter).constData()), 1);
    form_->loadModuleFromFile(counter);
    // Loading records calls of its own, which are cleared so the checks see only the wizard's
    // calls.
    ui_.clearCalls();
    runAtom(kRowRequest, [&](QDialog& w) {
        ui_.handleDialog([&](QDialog& deps) {
            selectRow(control<QListWidget>(&deps, "List_Clients"), 0);
            click(control<QAbstractButton>(&deps, "CloseButton"));
        });
        click(control<QAbstractButton>(&w, "Command_fromdeps"));
        EXPECT_EQ(edit(w, "Text2")->text(), "tick");
        // The output data of tick gives the argument ticks, which only clock.oxa holds.
        EXPECT_EQ(edit(w, "Text_arguments")->text(), "ticks");
        click(control<QAbstractButton>(&w, "OKButton"));
    });
    // Index 4 of the values is the argument list.
    EXPECT_EQ(values_.value(4), "ticks");
}

TEST_F(Wizards, TheDynamicRequestPassesItsParametersAndDirections) {
    runAtom(kRowDynamicRequest, [](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "Assistant Wizard - dynamic-request-synchronous&blocking");
        EXPECT_EQ(edit(w, "Text_mint")->text(), "0");
        EXPECT_EQ(edit(w, "Text_maxt")->text(), "INF");
        // The spaces around the service name are trimmed, so the atom receives reset.
        edit(w, "Text_service")->setText(" reset ");
        // Checking the own-module box hides the module field, and unchecking it shows the field
        // again. The last check leaves the own module chosen, which is passed as "This module" in
        // double quotes.
        check(w, "Check_fromown")->setChecked(true);
        EXPECT_TRUE(edit(w, "Text_module")->isHidden());
        check(w, "Check_fromown")->setChecked(false);
        EXPECT_FALSE(edit(w, "Text_module")->isHidden());
        check(w, "Check_fromown")->setChecked(true);
        edit(w, "Text_parms0")->setText("a");
        edit(w, "Text_parms1")->setText("b");
        check(w, "inout1")->setChecked(true);
        click(control<QAbstractButton>(&w, "OKButton"));
    });
    // The own module brings the deadlock warning, but no time warning is raised for this atom.
    EXPECT_EQ(takeBoxes(), QStringList({kDeadlock}));
    // Expected: module and service, then eight name and direction pairs (a with I, b with O, six
    // empty names with I), then the error variable, 0, INF and two empty entries.
    QStringList expected = {"\"This module\"", "reset", "a", "I", "b", "O"};
    for (int i = 2; i < 8; ++i) {
        expected << ""
                 << "I";
    }
    expected << "err_var"
             << "0"
             << "INF"
             << ""
             << "";
    EXPECT_EQ(values_, expected);

    runAtom(kRowDynamicRequest,
            [](QDialog& w) { click(control<QAbstractButton>(&w, "CancelButton")); });
    // Dismissed, the module, service and error variable are empty and the eight parameters keep
    // direction I. The times still come as 0 and INF.
    QStringList dismissed = {"", ""};
    for (int i = 0; i < 8; ++i) {
        dismissed << ""
                  << "I";
    }
    dismissed << ""
              << "0"
              << "INF"
              << ""
              << "";
    EXPECT_EQ(values_, dismissed);
    expectScriptDone();
}

TEST_F(Wizards, TheBetaEventOfThisModuleIsSentWithoutDependency) {
    // The edited module gets the same two signals, so the own-module button lists alarm at row 0
    // and ring at row 1.
    ASSERT_EQ(AddNewDefinedSignal("alarm", "E", "5"), 1);
    ASSERT_EQ(AddNewDefinedSignal("ring", "N", "3"), 1);
    const QString text = runAtom(kRowSendBetaEvent, [this](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "Assistant Wizard - Send Beta Event");
        // A notification is refused and leaves the fields as they were.
        ui_.handleDialog([](QDialog& list) {
            selectRow(control<QListWidget>(&list, "List_Events"), 1);
            click(control<QAbstractButton>(&list, "OKButton"));
        });
        click(control<QAbstractButton>(&w, "Command_fromown"));
        EXPECT_EQ(takeBoxes(), QStringList({"Send Beta Event Wizard|This quenor atom is not for "
                                            "sending notifications"}));
        EXPECT_EQ(edit(w, "Text_eventname")->text(), "");
        ui_.handleDialog([](QDialog& list) {
            selectRow(control<QListWidget>(&list, "List_Events"), 0);
            click(control<QAbstractButton>(&list, "OKButton"));
        });
        // The box is checked before the own event is taken, to show that choosing an own event
        // clears it again.
        check(w, "Check_adddep")->setChecked(true);
        click(control<QAbstractButton>(&w, "Command_fromown"));
        EXPECT_EQ(edit(w, "Text_eventname")->text(), "alarm");
        EXPECT_EQ(edit(w, "Text_eventcode")->text(), "5");
        EXPECT_EQ(edit(w, "Text_moduletext")->text(), "Counter");
        EXPECT_EQ(edit(w, "Text_eventmodule")->text(), "Counter");
        EXPECT_FALSE(check(w, "Check_adddep")->isChecked());
        click(control<QAbstractButton>(&w, "OKButton"));
    });
    // Values: event name, module shown, event module and one empty entry.
    EXPECT_EQ(values_, QStringList({"alarm", "Counter", "Counter", ""}));
    EXPECT_EQ(text, "#TPX-INCLUDE(send-beta-event,'alarm','Counter','Counter','')#");
    // An event of the edited module adds no dependency, even though the box had been checked.
    EXPECT_EQ(GetNumberOfModuleDependencies(), 0);
    expectScriptDone();
}

TEST_F(Wizards, TheBetaEventOfAnotherModuleAddsAWholeModuleDependency) {
    runAtom(kRowSendBetaEvent, [this](QDialog& w) {
        // Command_fromother asks for a module file first, then lists the signals of that file.
        ui_.answerFile(clock_);
        ui_.handleDialog([](QDialog& list) {
            auto* events = control<QListWidget>(&list, "List_Events");
            ASSERT_EQ(items(events), QStringList({"(E) alarm  =>  5", "(N) ring, 3"}));
            selectRow(events, 0);
            click(control<QAbstractButton>(&list, "OKButton"));
        });
        check(w, "Check_adddep")->setChecked(true);
        click(control<QAbstractButton>(&w, "Command_fromother"));
        EXPECT_EQ(edit(w, "Text_eventname")->text(), "alarm");
        EXPECT_EQ(edit(w, "Text_moduletext")->text(), "Clock");
        EXPECT_EQ(edit(w, "Text_eventmodule")->text(), "Clock");
        EXPECT_TRUE(check(w, "Check_adddep")->isChecked()) << "the user's choice is kept";
        click(control<QAbstractButton>(&w, "OKButton"));
    });
    EXPECT_EQ(values_, QStringList({"alarm", "Clock", "Clock", ""}));
    // The dependency names Clock with an empty service, so it is on the whole module rather than
    // on one service.
    ASSERT_EQ(GetNumberOfModuleDependencies(), 1);
    EngineBuffer module(32), service(32);
    float pair[2] = {-5, -5};
    ASSERT_EQ(ReadModuleDependency(0, module.data(), service.data(), 32, 32, pair), 1);
    EXPECT_EQ(module.trimmed(), "Clock");
    EXPECT_EQ(service.trimmed(), "");
    EXPECT_TRUE(form_->oxaChanged());

    // A module file without signals.
    const QString empty = file("empty.oxa");
    ASSERT_EQ(SaveOXAModule(toEngine(empty).constData()), 1);
    runAtom(kRowSendBetaEvent, [&](QDialog& w) {
        ui_.answerFile(empty);
        click(control<QAbstractButton>(&w, "Command_fromother"));
        click(control<QAbstractButton>(&w, "CancelButton"));
    });
    // A file without signals shows this box and no signal list, so the wizard is cancelled with
    // its fields empty.
    EXPECT_EQ(takeBoxes(), QStringList({"Reading Signal List|The module defines no signal"}));
    EXPECT_EQ(values_, QStringList({"", "", "", ""}));
    expectScriptDone();
}

TEST_F(Wizards, TheNotificationWizardTakesOnlyNotifications) {
    ASSERT_EQ(AddNewDefinedSignal("alarm", "E", "5"), 1);
    ASSERT_EQ(AddNewDefinedSignal("ring", "N", "3"), 1);
    runAtom(kRowSendNotification, [this](QDialog& w) {
        EXPECT_EQ(w.windowTitle(), "Assistant Wizard - Send Notification");
        ui_.handleDialog([](QDialog& list) {
            selectRow(control<QListWidget>(&list, "List_Events"), 0);
            click(control<QAbstractButton>(&list, "OKButton"));
        });
        click(control<QAbstractButton>(&w, "Command_fromown"));
        // Row 0 is the event alarm, which the notification atom refuses.
        EXPECT_EQ(takeBoxes(), QStringList({"Send Notification Wizard|This quenor atom is only "
                                            "for sending notifications"}));
        ui_.handleDialog([](QDialog& list) {
            selectRow(control<QListWidget>(&list, "List_Events"), 1);
            click(control<QAbstractButton>(&list, "OKButton"));
        });
        click(control<QAbstractButton>(&w, "Command_fromown"));
        EXPECT_EQ(edit(w, "Text_eventname")->text(), "ring");
        EXPECT_EQ(edit(w, "Text_eventcode")->text(), "3");
        click(control<QAbstractButton>(&w, "OKButton"));
    });
    // Values: notification name, module and one empty entry. Dismissed, all three are empty.
    EXPECT_EQ(values_, QStringList({"ring", "Counter", ""}));

    runAtom(kRowSendNotification,
            [](QDialog& w) { click(control<QAbstractButton>(&w, "CancelButton")); });
    EXPECT_EQ(values_, QStringList({"", "", ""}));
    expectScriptDone();
}

// The longest name the name dialog takes (32 characters) reaches the atom
// whole, not cut by a buffer one byte short.
TEST_F(Wizards, AModuleNameOfThirtyTwoCharactersReachesTheAtomWhole) {
    // The name has exactly 32 characters, the limit of the name dialog.
    const QByteArray name = "CounterOfTheLongestNameAllowed32";
    ASSERT_EQ(name.size(), 32);
    ASSERT_EQ(
        ChangeNameDescriptionOXAModule(name.constData(), kGoodDescription.toLatin1().constData()),
        1);
    ASSERT_EQ(AddNewDefinedSignal("ring", "N", "3"), 1);
    runAtom(kRowSendNotification, [this](QDialog& w) {
        ui_.handleDialog([](QDialog& list) {
            selectRow(control<QListWidget>(&list, "List_Events"), 0);
            click(control<QAbstractButton>(&list, "OKButton"));
        });
        click(control<QAbstractButton>(&w, "Command_fromown"));
        click(control<QAbstractButton>(&w, "OKButton"));
    });
    // All 32 characters arrive as the module value.
    EXPECT_EQ(values_, QStringList({"ring", QString::fromLatin1(name), ""}));
}

}  // namespace
}  // namespace orven::designer::test
