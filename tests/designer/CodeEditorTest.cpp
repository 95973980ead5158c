// The code editor: the code-section buttons with the language check, the
// editor window, its timing fields, the assistant menu with the enabling of
// atoms per code section, and atoms run through the substitution form.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "AtomTable.h"
#include "CodeEditor.h"
#include "CodeTestSupport.h"
#include "SmallDialogs.h"
#include "Texts.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer::test {
namespace {

using Editing = CodeEditing;

// One row per code-section button: the button's object name, the title its editor must show,
// whether it opens before any language is chosen, and whether the editor's assistant menu entry is
// expected to be visible.
struct SectionCase {
    const char* button;
    const char* caption;
    // True only for the public definitions and internal status rows; every other row must refuse
    // to open until a language is chosen and show the language warning instead.
    bool opensWithoutLanguage;
    // Only the four logic sections expect the assistant menu; the two definition sections open an
    // editor with it hidden.
    bool assistant;
};

const SectionCase kSections[] = {
    {"Command_predefinitions", "Edit - Public Definitions", true, false},
    {"Command_globaldata", "Edit - [Internal Status]", true, false},
    {"Command_globalcode", "Edit - [Auxiliary Logic]", false, true},
    {"Command_editstartup", "Edit - [Startup Logic]", false, true},
    {"Command_editpreending", "Edit - [Pre-Ending Logic]", false, true},
    {"Command_editpostending", "Edit - [Post-Ending Logic]", false, true},
};

// Runs all six buttons twice, first with no language and then after choosing language 0. The
// choice is never undone, so the passes must stay in the order false, then true.
TEST_F(Editing, EveryCodeSectionOpensOnlyWithALanguageUnlessItHoldsDefinitions) {
    for (bool withLanguage : {false, true}) {
        if (withLanguage) {
            // Chosen once, right before the second pass starts, and kept for every row of that
            // pass.
            chooseLanguage(0);
        }
        for (const SectionCase& c : kSections) {
            SCOPED_TRACE(std::string(c.button) + (withLanguage ? " with" : " without"));
            // Clears the recorded calls so that takeBoxes below only sees the message boxes raised
            // by this one button.
            ui_.clearCalls();
            // Example: "Command_globalcode" in the first pass gives false || false, so no handler
            // is queued and the warning is expected; in the second pass it gives true.
            const bool opens = withLanguage || c.opensWithoutLanguage;
            bool shown = false;
            if (opens) {
                // The handler is queued before the click because the editor is modal; it runs when
                // the dialog appears, records that it was shown, and closes it so that the click
                // returns.
                ui_.handleDialog([&](QDialog& d) {
                    shown = true;
                    TextEditorForm* editor = asEditor(d);
                    ASSERT_NE(editor, nullptr);
                    EXPECT_EQ(d.windowTitle(), c.caption);
                    // The menu entry is also expected to be enabled where it is visible, because
                    // language 0 has an assistant script.
                    EXPECT_EQ(editor->assistantMenu()->menuAction()->isVisible(), c.assistant);
                    if (c.assistant) {
                        EXPECT_TRUE(editor->assistantMenu()->menuAction()->isEnabled());
                    }
                    // Command2 discards the edit, as the next test shows, so this loop stores
                    // nothing.
                    click(control<QAbstractButton>(&d, "Command2"));
                });
            }
            click(ctl<QAbstractButton>(c.button));
            // shown is only set inside the handler, so a mismatch here means a dialog appeared or
            // failed to appear against the row's expectation.
            EXPECT_EQ(shown, opens);
            if (!opens) {
                // Each recorded box is its caption and its text joined by '|'.
                EXPECT_EQ(takeBoxes(),
                          QStringList({"Edit Code|Cannot edit if no codification language is "
                                       "selected"}));
            } else {
                EXPECT_TRUE(takeBoxes().isEmpty());
            }
        }
    }
    // Every test here ends with this check of the scripted dialogs and answers.
    expectScriptDone();
}

// Command1 accepts the editor's text and Command2 discards it; acceptance trims and marks the
// module changed.
TEST_F(Editing, AcceptedTextIsStoredTrimmedAndDiscardedTextIsNot) {
    chooseLanguage(0);
    // Resets the modified flag so that oxaChanged below reflects only this edit.
    form_->clearModified();
    editSection("Command_editstartup", [](TextEditorForm& e) {
        // Two spaces lead the text and two trail it, while the line break sits inside, so trimming
        // must touch only the ends.
        codeBox(e)->setPlainText("  start();\nrun();  ");
        click(control<QAbstractButton>(&e, "Command1"));
    });
    // The stored startup code lost the outer spaces but kept the inner "\n".
    EXPECT_EQ(moduleText(RetrieveOXAModuleStartupCode, 3), "start();\nrun();");
    EXPECT_TRUE(form_->oxaChanged());

    form_->clearModified();
    editSection("Command_editstartup", [](TextEditorForm& e) {
        // Reopening shows the stored, trimmed text, not the text as it was typed.
        EXPECT_EQ(codeBox(e)->toPlainText(), "start();\nrun();");
        codeBox(e)->setPlainText("lost");
        click(control<QAbstractButton>(&e, "Command2"));
    });
    // The typed "lost" never reached the module.
    EXPECT_EQ(moduleText(RetrieveOXAModuleStartupCode, 3), "start();\nrun();");
    EXPECT_FALSE(form_->oxaChanged()) << "a discarded edit changes nothing";

    // Ctrl+G in the text acts as "OK".
    editSection("Command_editstartup", [](TextEditorForm& e) {
        codeBox(e)->setPlainText("by key");
        // Ctrl+G closes the editor by itself, so no button is clicked and the handler only checks
        // that the window is hidden.
        QTest::keyClick(codeBox(e), Qt::Key_G, Qt::ControlModifier);
        EXPECT_FALSE(e.isVisible());
    });
    // Stored as typed, since there is nothing to trim.
    EXPECT_EQ(moduleText(RetrieveOXAModuleStartupCode, 3), "by key");
    expectScriptDone();
}

TEST_F(Editing, TheEditorWindowShowsTheCaretLineInAFixedPitchFont) {
    chooseLanguage(0);
    // Seeds three lines of global code; the function reports success with 1.
    ASSERT_EQ(ChangeOXAModuleGlobalCode("one\ntwo\nthree"), 1);
    editSection("Command_globalcode", [](TextEditorForm& e) {
        TextBox* text = codeBox(e);
        auto* label = control<QLabel>(&e, "Label_textpos");
        EXPECT_EQ(label->text(), "Line  1") << "the caret starts at the beginning";
        EXPECT_EQ(text->textCursor().position(), 0);
        EXPECT_FALSE(text->textCursor().hasSelection());
        EXPECT_EQ(text->font().family(), "Courier New");
        EXPECT_EQ(text->font().pointSize(), 10);
        EXPECT_TRUE(text->font().fixedPitch());
        // Moving the caret to the end alone updates the label to the third line.
        text->moveCursor(QTextCursor::End);
        EXPECT_EQ(label->text(), "Line  3");
        EXPECT_EQ(e.minimumSize(), QSize(438, 147));
        // Only the global code hides the timing frame; the startup section and services show it.
        EXPECT_TRUE(control<QGroupBox>(&e, "Frame_timing")->isHidden())
            << "the auxiliary logic has no time restriction";
        click(control<QAbstractButton>(&e, "Command2"));
    });
    expectScriptDone();
}

// One typing step for the timing test: the field typed into, the text typed, and the texts both
// fields must hold afterwards.
struct TimingCase {
    const char* field;  // the field typed into
    const char* typed;
    const char* minimum;
    const char* maximum;
};

// Each case first resets the pair to 2 and 10, so every row starts from the same interval.
TEST_F(Editing, TheTimingFieldsKeepAValidInterval) {
    chooseLanguage(0);
    const TimingCase cases[] = {
        {"Text_mint", "-1", "INF", "INF"},  // a negative minimum: everything unbounded
        {"Text_maxt", "1", "2", "2"},       // a maximum below the minimum is raised to it
        {"Text_mint", "12", "10", "10"},    // a minimum above the maximum is lowered to it
        {"Text_maxt", "-3", "2", "INF"},    // a negative maximum is unbounded
        {"Text_mint", "5", "5", "10"},
    };
    editSection("Command_editstartup", [&](TextEditorForm& e) {
        auto* min = control<QLineEdit>(&e, "Text_mint");
        auto* max = control<QLineEdit>(&e, "Text_maxt");
        ASSERT_FALSE(control<QGroupBox>(&e, "Frame_timing")->isHidden());
        for (const TimingCase& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed);
            // Minimum first, then maximum, so that leftovers from the previous case, such as "INF"
            // in both fields, cannot bend the reset; the asserts below confirm the reset held.
            min->setText("2");
            max->setText("10");
            ASSERT_EQ(min->text(), "2");
            ASSERT_EQ(max->text(), "10");
            // The adjustment is expected as soon as setText returns. Example: typing "1" into the
            // maximum while the minimum is 2 raises the maximum to "2".
            control<QLineEdit>(&e, c.field)->setText(c.typed);
            EXPECT_EQ(min->text(), c.minimum);
            EXPECT_EQ(max->text(), c.maximum);
        }
        // The last case leaves 5 and 10 in the fields, and accepting stores that pair.
        click(control<QAbstractButton>(&e, "Command1"));
    });
    float pair[2] = {0, 0};
    // Fills pair with the stored minimum and maximum for the section number 3, returning 1.
    ASSERT_EQ(RetrieveTimeRestriction(3, pair), 1);
    EXPECT_FLOAT_EQ(pair[0], 5);
    EXPECT_FLOAT_EQ(pair[1], 10);

    // The stored pair is shown when the editor opens again.
    editSection("Command_editstartup", [](TextEditorForm& e) {
        EXPECT_EQ(control<QLineEdit>(&e, "Text_mint")->text(), "5");
        EXPECT_EQ(control<QLineEdit>(&e, "Text_maxt")->text(), "10");
        // Typing "INF" stores the maximum as a negative number, as the check on pair[1] shows.
        control<QLineEdit>(&e, "Text_maxt")->setText("INF");
        click(control<QAbstractButton>(&e, "Command1"));
    });
    ASSERT_EQ(RetrieveTimeRestriction(3, pair), 1);
    EXPECT_FLOAT_EQ(pair[0], 5);
    EXPECT_LT(pair[1], 0);
    expectScriptDone();
}

TEST_F(Editing, AnAtomInsertsItsTextAtTheCaret) {
    chooseLanguage(0);
    // The seeded code ends in a newline, so an atom inserted at the end starts on a fresh line.
    ASSERT_EQ(ChangeOXAModuleStartupCode("begin();\n"), 1);
    editSection("Command_editstartup", [this](TextEditorForm& e) {
        codeBox(e)->moveCursor(QTextCursor::End);
        QStringList labels, defaults;
        // Handles the substitution form the atom opens: it captures the labels and defaults, puts
        // "3" in the first box, and accepts.
        ui_.handleDialog([&](QDialog& form) {
            auto* autoForm = qobject_cast<AutoForm*>(&form);
            ASSERT_NE(autoForm, nullptr);
            EXPECT_EQ(form.windowTitle(), "criticalzonecreate");
            EXPECT_EQ(control<QGroupBox>(&form, "Frame_auto")->title(),
                      "Please fill in these values:");
            // entries yields the form's labels and its default values as a pair of lists.
            std::tie(labels, defaults) = entries(*autoForm);
            control<QLineEdit>(&form, "autotextbox0")->setText("3");
            click(control<QAbstractButton>(&form, "Command1"));
        });
        QAction* create = e.findChild<QAction*>("menuass_czones_create");
        ASSERT_NE(create, nullptr);
        ASSERT_TRUE(create->isEnabled());
        // The trigger runs the form through the handler above before it returns, so the lists are
        // filled by the next line.
        create->trigger();
        EXPECT_EQ(labels, QStringList({"count: ", "result_var: ", "comment: "}));
        EXPECT_EQ(defaults, QStringList({"1", "result", ""}));
        // The count "3" replaced its default "1", and the other values kept "result" and "". Each
        // value is single-quoted inside the include line, and a declaration of the assigned
        // variable precedes it.
        EXPECT_EQ(codeBox(e)->toPlainText(),
                  "begin();\n[[maybe_unused]] int result = "
                  "0;\n#TPX-INCLUDE(criticalzonecreate,'3','result','')#");
        click(control<QAbstractButton>(&e, "Command1"));
    });
    // Accepting stores the inserted text unchanged, since it has no outer spaces to trim.
    EXPECT_EQ(moduleText(RetrieveOXAModuleStartupCode, 3),
              "begin();\n[[maybe_unused]] int result = "
              "0;\n#TPX-INCLUDE(criticalzonecreate,'3','result','')#");
    expectScriptDone();
}

TEST_F(Editing, ACancelledOrRefusedAtomInsertsNothing) {
    chooseLanguage(0);
    // The box text asked once for each value that holds one of the listed characters.
    const QString question =
        "Parameter Checking|In general, characters '#', ')', '(', and ',' are prohibited within "
        "parameters. Proceed?";
    editSection("Command_editstartup", [&](TextEditorForm& e) {
        // Cancelled substitution form.
        ui_.handleDialog([](QDialog& form) { click(control<QAbstractButton>(&form, "Command2")); });
        // Discarding the substitution form (Command2) leaves the code box empty.
        e.atomAction(12)->trigger();
        EXPECT_EQ(codeBox(e)->toPlainText(), "");

        // Each suspicious value asks once; "No" inserts nothing.
        ui_.handleDialog([](QDialog& form) {
            // The comma and the parentheses make both values suspicious, so two questions follow.
            control<QLineEdit>(&form, "autotextbox0")->setText("a,b");
            control<QLineEdit>(&form, "autotextbox1")->setText("(x)");
            click(control<QAbstractButton>(&form, "Command1"));
        });
        // Answers are consumed in order: Yes for "a,b", then No for "(x)", and one No is enough to
        // insert nothing.
        ui_.answer(Answer::Yes);
        ui_.answer(Answer::No);
        ui_.clearCalls();
        e.atomAction(10)->trigger();
        EXPECT_EQ(ui_.boxes(), QStringList({question, question}));
        EXPECT_EQ(codeBox(e)->toPlainText(), "");

        // "Yes" for the one value inserts it; the earlier values are gone.
        ui_.handleDialog([](QDialog& form) {
            // Only the first box is filled; the second keeps its default "", so "(x)" from the
            // earlier form does not come back.
            control<QLineEdit>(&form, "autotextbox0")->setText("a,b");
            click(control<QAbstractButton>(&form, "Command1"));
        });
        ui_.answer(Answer::Yes);
        ui_.clearCalls();
        e.atomAction(12)->trigger();
        EXPECT_EQ(ui_.boxes(), QStringList({question}));
        // The comma stays inside the quoted value as it was typed.
        EXPECT_EQ(codeBox(e)->toPlainText(), "#TPX-INCLUDE(numberofcriticalzones,'a,b','')#");
        click(control<QAbstractButton>(&e, "Command2"));
    });
    expectScriptDone();
}

// The atoms without a wizard of their own (blocking requests, information,
// handlers set at run time, ...) ask every value in the substitution form.
TEST_F(Editing, AtomsWithoutAWizardAskTheirValues) {
    // A service is selected so that Command_editcode below opens that service's editor.
    chooseLanguage(0);
    selectService("Main", "Count");
    // The outer handler serves the service editor opened by the click at the end; the inner one,
    // queued while it runs, serves the form that the atom opens.
    ui_.handleDialog([&](QDialog& d) {
        TextEditorForm& e = *asEditor(d);
        QStringList labels, defaults;
        ui_.handleDialog([&](QDialog& form) {
            std::tie(labels, defaults) = entries(*qobject_cast<AutoForm*>(&form));
            control<QLineEdit>(&form, "autotextbox0")->setText("Count");
            click(control<QAbstractButton>(&form, "Command1"));
        });
        QAction* block = e.findChild<QAction*>("menuass_servs_block");
        ASSERT_NE(block, nullptr);
        // Blocking requests must be allowed in service code.
        ASSERT_TRUE(block->isEnabled());
        block->trigger();
        EXPECT_EQ(labels, QStringList({"service: ", "block: ", "result_var: ", "comment: "}));
        // The default variable "result_var" is not declared in the empty code, so its declaration
        // is inserted before the include line.
        EXPECT_EQ(defaults, QStringList({"", "true", "result_var", ""}));
        EXPECT_EQ(codeBox(e)->toPlainText(),
                  "[[maybe_unused]] int result_var = "
                  "0;\n#TPX-INCLUDE(blockrequests,'Count','true','result_var','')#");
        // Discarded, so the service keeps its code.
        click(control<QAbstractButton>(&e, "Command2"));
    });
    // The editor only opens here; the handlers above run inside this click.
    click(ctl<QAbstractButton>("Command_editcode"));
    expectScriptDone();
}

TEST_F(Editing, TheOutputTextAtomOffersTheModuleName) {
    chooseLanguage(0);
    editSection("Command_editstartup", [&](TextEditorForm& e) {
        QStringList defaults;
        ui_.handleDialog([&](QDialog& form) {
            defaults = entries(*qobject_cast<AutoForm*>(&form)).second;
            click(control<QAbstractButton>(&form, "Command1"));
        });
        e.findChild<QAction*>("menuass_misc_text")->trigger();
        // The first default is the module name, "Counter", taken from the module the tests set up.
        EXPECT_EQ(defaults, QStringList({"Counter", "", ""}));
        click(control<QAbstractButton>(&e, "Command2"));
    });
    expectScriptDone();
}

// Atoms insert code that compiles: a text becomes a string literal unless it
// already is an expression or names a variable of the code, and a variable
// the atom assigns is declared unless the code has it.
TEST_F(Editing, AtomsInsertCodeThatCompiles) {
    // One atom insertion: its description, the atom's row, the code in the box before it, the form
    // boxes to fill, and the whole text expected afterwards.
    struct Case {
        const char* what;
        // An index into the atom table and into the editor's atom actions.
        int row;
        const char* before;                                       // the code before the atom
        std::vector<std::pair<const char*, const char*>> values;  // text box, value
        const char* inserted;
    };
    const Case cases[] = {
        {"a plain text is quoted",
         38,
         "",
         {{"autotextbox0", "watch: checking grip force"}},
         "#TPX-INCLUDE(user-log,'\"watch: checking grip force\"','')#"},
        {"a backslash is escaped",
         38,
         "",
         {{"autotextbox0", "C:\\temp\\log"}},
         "#TPX-INCLUDE(user-log,'\"C:\\\\temp\\\\log\"','')#"},
        {"quotes inside a text are escaped",
         38,
         "",
         {{"autotextbox0", "watch: checking grip \"force\""}},
         "#TPX-INCLUDE(user-log,'\"watch: checking grip \\\"force\\\"\"','')#"},
        {"a literal stays",
         38,
         "",
         {{"autotextbox0", "\"ready\""}},
         "#TPX-INCLUDE(user-log,'\"ready\"','')#"},
        {"an expression stays",
         38,
         "",
         {{"autotextbox0", "\"force \" + force_text"}},
         "#TPX-INCLUDE(user-log,'\"force \" + force_text','')#"},
        {"a variable of the code stays",
         38,
         "std::string status = \"ok\";\n",
         {{"autotextbox0", "status"}},
         "std::string status = \"ok\";\n#TPX-INCLUDE(user-log,'status','')#"},
        {"a word the code does not know is text",
         38,
         "",
         {{"autotextbox0", "status"}},
         "#TPX-INCLUDE(user-log,'\"status\"','')#"},
        {"the output text is quoted too",
         29,
         "",
         {{"autotextbox1", "gripper ready"}},
         "#TPX-INCLUDE(output-text,'Counter','\"gripper ready\"','')#"},
        {"the error variable is declared",
         15,
         "",
         {},
         "[[maybe_unused]] int err_var = 0;\n#TPX-INCLUDE(rt-suspend,'0','0','err_var','')#"},
        {"a declared variable is not declared again",
         15,
         "[[maybe_unused]] int err_var = 0;\n",
         {},
         "[[maybe_unused]] int err_var = 0;\n#TPX-INCLUDE(rt-suspend,'0','0','err_var','')#"},
        {"no variable, no declaration",
         15,
         "",
         {{"autotextbox2", ""}},
         "#TPX-INCLUDE(rt-suspend,'0','0','','')#"},
    };
    chooseLanguage(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a fresh editor and discards it, so the stored startup code stays empty
        // between cases.
        editSection("Command_editstartup", [&](TextEditorForm& e) {
            codeBox(e)->setPlainText(QString::fromUtf8(c.before));
            // The caret goes to the end so the atom lands after the prepared code.
            codeBox(e)->moveCursor(QTextCursor::End);
            ui_.handleDialog([&](QDialog& form) {
                // Only the listed boxes are changed; the others keep their defaults.
                for (const auto& [box, value] : c.values) {
                    control<QLineEdit>(&form, QString::fromLatin1(box))
                        ->setText(QString::fromUtf8(value));
                }
                click(control<QAbstractButton>(&form, "Command1"));
            });
            e.atomAction(c.row)->trigger();
            EXPECT_EQ(codeBox(e)->toPlainText(), QString::fromUtf8(c.inserted));
            click(control<QAbstractButton>(&e, "Command2"));
        });
    }
    expectScriptDone();
}

// One enabling check: the button that opens the editor (or "service"), the atom row, and whether
// its menu action must be enabled.
struct EnablingCase {
    const char* opener;  // a code-section button, or "service"
    int row;
    bool enabled;
};

// Checks one row per opened editor, discarding each editor after the look.
class AtomEnabling : public CodeEditing {
  protected:
    // Opens the editor of each case and looks at the row's menu entry.
    void checkEnabling(const std::vector<EnablingCase>& cases) {
        // Selected for the "service" cases, which open the editor through Command_editcode.
        selectService("Main", "Count");
        for (const EnablingCase& c : cases) {
            SCOPED_TRACE(std::string(c.opener) + " row " + std::to_string(c.row));
            auto check = [&](TextEditorForm& e) {
                EXPECT_EQ(e.atomAction(c.row)->isEnabled(), c.enabled);
                // Also checks that the row index reaches the intended menu entry by matching its
                // object name against the atom table.
                EXPECT_EQ(e.atomAction(c.row)->objectName(), atomRows()[c.row].entry);
                click(control<QAbstractButton>(&e, "Command2"));
            };
            // The opener is a C string, so it is compared as a std::string.
            if (std::string(c.opener) == "service") {
                ui_.handleDialog([&](QDialog& d) { check(*asEditor(d)); });
                click(ctl<QAbstractButton>("Command_editcode"));
            } else {
                editSection(c.opener, check);
            }
        }
        expectScriptDone();
    }
};

TEST_F(AtomEnabling, AtomsAreEnabledWhereTheirApplicabilityAllowsThem) {
    chooseLanguage(0);
    // Several rows appear twice with different openers, so a row's enabling depends on the section
    // it is edited in, not only on the row.
    checkEnabling({
        {"Command_editstartup", 8, true},       // criticalzonecreate: everywhere
        {"Command_editstartup", 7, false},      // terminateservice: service code only
        {"service", 7, true},                   //
        {"Command_editstartup", 23, false},     // get-event-origin: handlers only
        {"service", 23, false},                 //
        {"Command_editpostending", 31, false},  // shutdown-module: not after ending
        {"Command_editpreending", 31, true},    //
        {"Command_globalcode", 28, false},      // return-server-routine: service code only
        {"Command_globalcode", 2, true},        // request-asynchronous
        {"service", 2, true},                   //
        {"service", 1, true},                   // request-dynamic
        {"Command_editpostending", 22, false},  // wait-beta-event: not after ending
        {"service", 22, true},                  //
        {"Command_globalcode", 0, true},        // request-synchronous
    });
}

// The Java script implements only some atoms: the others stay disabled
// everywhere.
TEST_F(AtomEnabling, AtomsTheScriptDoesNotImplementStayDisabled) {
    // With this language some rows stay disabled in every section, while row 15 stays enabled,
    // which shows the menu itself still works.
    chooseLanguage(2);
    checkEnabling({
        {"Command_editstartup", 1, false},  // request-dynamic
        {"service", 1, false},              //
        {"service", 19, false},             // set-beta-handler
        {"Command_editstartup", 15, true},  // rt-suspend
    });
}

TEST_F(Editing, TheAssistantMenuHoldsTheWholeTree) {
    chooseLanguage(0);
    editSection("Command_editstartup", [](TextEditorForm& e) {
        QMenu* menu = e.assistantMenu();
        // The title keeps its '&' accelerator marker, as do the submenu texts below.
        EXPECT_EQ(menu->title(), "&Quenor Atoms");
        QStringList top;
        for (QAction* a : menu->actions()) {
            // Separators are written as "-" so that their positions are compared too.
            top << (a->isSeparator() ? "-" : a->text());
        }
        EXPECT_EQ(top, QStringList({"Co&mmunications Platform", "E&xecution Platform",
                                    "Real-&Time Platform", "&Fault-Tolerance Platform",
                                    "&Hardware Platform", "&Miscelaneous", "-", "&Help"}));
        // The services submenu is found by object name, and its entries are compared by object
        // name, not text.
        auto* services = e.findChild<QMenu*>("menuass_servs");
        ASSERT_NE(services, nullptr);
        QStringList entries;
        for (QAction* a : services->actions()) {
            entries << (a->isSeparator() ? "-" : a->objectName());
        }
        EXPECT_EQ(entries, QStringList({"menuass_servs_request", "menuass_servs_dynrequest",
                                        "menuass_servs_requestasync", "menuass_servs_waitreply",
                                        "-", "menuass_servs_info", "-", "menuass_servs_block",
                                        "menuass_servs_clean", "-", "menuass_servs_terminate"}));
        // Every row of the atom table must have an action whose text is that row's caption.
        for (int r = 0; r < kAtomRows; ++r) {
            ASSERT_NE(e.atomAction(r), nullptr) << "row " << r << " is in the menu";
            EXPECT_EQ(e.atomAction(r)->text(), atomRows()[r].caption);
        }
        click(control<QAbstractButton>(&e, "Command2"));
    });
    expectScriptDone();
}

TEST_F(Editing, ALanguageWithoutAssistantScriptLeavesTheEditorUsable) {
    chooseLanguage(1);  // Standard C has no assistant script
    ui_.clearCalls();
    editSection("Command_editstartup", [](TextEditorForm& e) {
        // The menu entry stays visible but is disabled when the language has no script.
        EXPECT_TRUE(e.assistantMenu()->menuAction()->isVisible());
        EXPECT_FALSE(e.assistantMenu()->menuAction()->isEnabled());
        codeBox(e)->setPlainText("x = 1;");
        click(control<QAbstractButton>(&e, "Command1"));
    });
    // The missing script is reported by exactly one box during this edit, and the code is still
    // stored.
    EXPECT_EQ(takeBoxes(), QStringList({"Quenor Atoms Definition File|Quenor Atoms Menu not "
                                        "available. Try selecting another codification "
                                        "language"}));
    EXPECT_EQ(moduleText(RetrieveOXAModuleStartupCode, 3), "x = 1;");
    expectScriptDone();
}

TEST_F(Editing, AServicesCodeIsEditedFromTheButtonThePopupAndADoubleClick) {
    chooseLanguage(2);
    selectService("Main", "Count");
    editService([](TextEditorForm& e) {
        EXPECT_EQ(e.windowTitle(), "Edit - Service [Count]");
        // A service editor reports its own kind, distinct from the section editors.
        EXPECT_EQ(e.kind(), 4);
        EXPECT_FALSE(control<QGroupBox>(&e, "Frame_timing")->isHidden());
        codeBox(e)->setPlainText(" count++; ");
        control<QLineEdit>(&e, "Text_mint")->setText("1");
        control<QLineEdit>(&e, "Text_maxt")->setText("4");
        click(control<QAbstractButton>(&e, "Command1"));
    });
    // The service code is trimmed like the section code.
    EXPECT_EQ(serviceCode("Main", "Count"), "count++;");
    float pair[2] = {0, 0};
    // Reads the service's stored timing pair; a nonzero return means one was found.
    ASSERT_NE(RetrieveTimeRestrictionService(0, "Main", "Count", pair), 0);
    EXPECT_FLOAT_EQ(pair[0], 1);
    EXPECT_FLOAT_EQ(pair[1], 4);

    ui_.handleDialog([](QDialog& d) {
        // The pop-up editor shows the code just stored.
        EXPECT_EQ(control<TextBox>(&d, "RichTextBox1")->toPlainText(), "count++;");
        click(control<QAbstractButton>(&d, "Command2"));
    });
    // Cleared so the counts below cover only the pop-up entry and the double click.
    ui_.clearCalls();
    action("Popup_srv_editcode")->trigger();
    // Exactly one dialog, the editor, opened from the pop-up entry.
    EXPECT_EQ(ui_.calls().size(), 1u) << "the pop-up entry opens the editor";
    auto* list = ctl<QListWidget>("List_Services");
    ui_.handleDialog([](QDialog& d) { click(control<QAbstractButton>(&d, "Command2")); });
    // The double click is emitted on the first list item, the selected service.
    emit list->itemDoubleClicked(list->item(0));
    // Calls are not cleared in between, so the double click makes the count two.
    EXPECT_EQ(ui_.calls().size(), 2u) << "a double click opens the editor";
    expectScriptDone();
}

}  // namespace
}  // namespace orven::designer::test
