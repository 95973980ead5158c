// The structural design page: the service design with its type, handled
// signal, characteristics, priority and data definitions.
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "DesignerFixture.h"
#include "Pages.h"
#include "Texts.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer::test {
namespace {

// The buffer is filled with 'x' beforehand, so any of the six positions the engine call leaves
// untouched reads as 'x'. Writing the terminator at index 6 caps the result at six characters: one
// per characteristic box, '*' where it is ticked and a space where it is not.
QString chars(const char* service) {
    char b[8] = "xxxxxx";
    OXAServiceCharacteristics("Main", service, b);
    b[6] = '\0';
    return QString::fromLatin1(b);
}

// The first argument 1 asks for the input data's length, and 2 asks for the output's (see the
// output check further down). The buffer gets one extra byte for the terminator.
QString inputData(const char* service) {
    const int n = LengthOXAServiceData(1, "Main", service);
    EngineBuffer b(n + 1);
    RetrieveOXAServiceInputData("Main", service, b.data(), n + 1);
    return b.text();
}

class StructuralPage : public DesignerTest {
  protected:
    // Builds module Counter with the service Main::reset and selects it. Then the modified flag
    // and the recorded interactions are cleared, so each test sees only what it does itself.
    void SetUp() override {
        DesignerTest::SetUp();
        ASSERT_TRUE(start());
        newModule("Counter");
        addGroup("Main");
        addService("Main", "reset");
        selectService("Main", "reset");
        form_->clearModified();
        ui_.clearCalls();
    }
    // Index k is the box's position on the page. The tests use 0 REENTRANT, 1 MONITOR, 3
    // PERMANENT, 4 UNPRIORITIZED and 5 PRIORITIZED.
    QCheckBox* box(int k) { return ctl<QCheckBox>("Check_srvchrs" + QString::number(k)); }
    // isVisible is false when the widget or any of its ancestors is hidden, so a control inside a
    // hidden frame counts as not shown.
    bool shown(const char* name) { return ctl<QWidget>(QString::fromLatin1(name))->isVisible(); }
};

TEST_F(StructuralPage, ARegularServiceWithoutMonitorHasADynamicPriority) {
    EXPECT_EQ(ctl<QGroupBox>("Frame_serv")->title(), "Service: reset");
    EXPECT_TRUE(ctl<QRadioButton>("Option_typeofservice0")->isChecked());
    EXPECT_TRUE(shown("Label_dynprio"));
    EXPECT_EQ(ctl<QLabel>("Label_dynprio")->text(), "dynamic");
    EXPECT_FALSE(shown("Text_relprio"));
    EXPECT_FALSE(shown("VScroll_relprio"));
    EXPECT_TRUE(shown("Check_srvchrs0"));
    EXPECT_TRUE(shown("Check_srvchrs1"));
    EXPECT_TRUE(shown("Check_srvchrs3"));
    EXPECT_FALSE(shown("Frame_betaeventhandler"));
    EXPECT_TRUE(shown("Frame_inputdata"));
    EXPECT_TRUE(shown("Frame_outputdata"));
    EXPECT_EQ(box(0)->text(), "REENTRANT");
    EXPECT_EQ(box(5)->toolTip(),
              "The service priority is ignored; the service logic will run at the highest "
              "priority");
    EXPECT_EQ(ctl<QLabel>("LabelSrvSelected")->text(), "Main::reset");
    EXPECT_FALSE(form_->oxaChanged()) << "selecting changes nothing";

    // Ticking MONITOR stores '*' at position 1. It also swaps the dynamic label for the editable
    // priority and hides REENTRANT and the input data.
    click(box(1));  // MONITOR
    EXPECT_EQ(chars("reset"), " *    ");
    EXPECT_TRUE(form_->oxaChanged());
    EXPECT_TRUE(shown("Text_relprio"));
    EXPECT_TRUE(shown("VScroll_relprio"));
    EXPECT_FALSE(shown("Label_dynprio"));
    EXPECT_FALSE(shown("Check_srvchrs0")) << "a monitor hides REENTRANT";
    EXPECT_FALSE(shown("Frame_inputdata")) << "a monitor takes no input";
    EXPECT_TRUE(shown("Frame_outputdata"));

    // UNPRIORITIZED is accepted only because MONITOR is already ticked. The priority edit then
    // gives way to the label again, now reading "fixed".
    click(box(4));  // UNPRIORITIZED
    EXPECT_EQ(chars("reset"), " *  * ");
    EXPECT_TRUE(shown("Label_dynprio"));
    EXPECT_EQ(ctl<QLabel>("Label_dynprio")->text(), "fixed");
    EXPECT_FALSE(shown("Text_relprio"));

    click(box(3));  // PERMANENT
    EXPECT_FALSE(shown("Frame_outputdata"));
    // None of the three clicks raised a message box; every change was accepted.
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(StructuralPage, RefusedCharacteristicsAreUndoneInTheirBox) {
    // UNPRIORITIZED without MONITOR breaks the rules of a regular service.
    click(box(4));
    // The refused box is unticked again and nothing reaches the engine, so all six positions stay
    // blank.
    EXPECT_EQ(takeBoxes(),
              QStringList({"Change Characteristics|That produces some incompability"}));
    EXPECT_FALSE(box(4)->isChecked());
    EXPECT_EQ(chars("reset"), "      ");
    // With MONITOR ticked first, UNPRIORITIZED is accepted. PRIORITIZED is then refused while
    // UNPRIORITIZED stays ticked.
    click(box(1));
    click(box(4));
    click(box(5));  // PRIORITIZED together with UNPRIORITIZED
    EXPECT_EQ(takeBoxes(),
              QStringList({"Change Characteristics|That produces some incompability"}));
    EXPECT_FALSE(box(5)->isChecked());
    EXPECT_TRUE(box(4)->isChecked());
    EXPECT_EQ(chars("reset"), " *  * ");
}

TEST_F(StructuralPage, ThePriorityIsClampedAndFollowsTheScrollBar) {
    click(box(1));
    auto* text = ctl<QLineEdit>("Text_relprio");
    auto* scroll = ctl<QScrollBar>("VScroll_relprio");
    struct Case {
        const char* typed;
        const char* shown;
        int value;
    };
    // "40000" is cut to 32767 and "-3" raised to 0, and the shown text is rewritten to match.
    // Fractions stay as typed, but the stored value is rounded: 12.5 gives 12 and 13.5 gives 14,
    // as with halves going to the even neighbour. "abc" stores 0.
    const Case cases[] = {{"40000", "32767", 32767}, {"-3", "0", 0},    {"12.5", "12.5", 12},
                          {"13.5", "13.5", 14},      {"abc", "abc", 0}, {"77", "77", 77}};
    for (const Case& c : cases) {
        text->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(text->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(OXAServiceRelPriority("Main", "reset"), c.value) << c.typed;
        // The scroll bar runs inverted: its value is 32767 minus the priority, so priority 77 puts
        // it at 32690.
        EXPECT_EQ(scroll->value(), 32767 - c.value) << c.typed;
    }
    // Setting 31767 (32767 - 1000) drives the edit and the engine to 1000.
    scroll->setValue(32767 - 1000);
    EXPECT_EQ(text->text(), "1000");
    EXPECT_EQ(OXAServiceRelPriority("Main", "reset"), 1000);
    scroll->setValue(0);
    EXPECT_EQ(text->text(), "32767") << "the top of the scroll bar is the highest priority";
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(StructuralPage, ChoosingAHandlerTypeClearsTheCharacteristics) {
    // MONITOR plus box 2 gives " **   ". Choosing the same type again keeps it.
    click(box(1));
    click(box(2));
    ASSERT_EQ(chars("reset"), " **   ");
    // The type already chosen, clicked again, changes nothing.
    click(ctl<QAbstractButton>("Option_typeofservice0"));
    EXPECT_EQ(chars("reset"), " **   ");
    // Type 1 clears every characteristic and shows the handler frame with an empty code. Of the
    // checked boxes, only box 2 stays shown.
    click(ctl<QAbstractButton>("Option_typeofservice1"));
    EXPECT_EQ(OXAServiceType("Main", "reset"), 1);
    EXPECT_EQ(chars("reset"), "      ");
    EXPECT_FALSE(box(2)->isChecked());
    EXPECT_FALSE(shown("Check_srvchrs0"));
    EXPECT_FALSE(shown("Check_srvchrs1"));
    EXPECT_FALSE(shown("Check_srvchrs3"));
    EXPECT_TRUE(shown("Check_srvchrs2"));
    EXPECT_TRUE(shown("Frame_betaeventhandler"));
    EXPECT_TRUE(shown("Label_betamodule"));
    EXPECT_TRUE(shown("Text_betamodule"));
    EXPECT_EQ(ctl<QLineEdit>("Text_codebeta")->text(), "");
    EXPECT_TRUE(shown("Text_relprio")) << "a handler has a relative priority";

    // Type 2 hides the module label and edit and both data frames.
    click(ctl<QAbstractButton>("Option_typeofservice2"));
    EXPECT_EQ(OXAServiceType("Main", "reset"), 2);
    EXPECT_FALSE(shown("Label_betamodule"));
    EXPECT_FALSE(shown("Text_betamodule"));
    EXPECT_FALSE(shown("Frame_inputdata"));
    EXPECT_FALSE(shown("Frame_outputdata"));
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(StructuralPage, ANotificationHandlerKeepsItsSignalWhenOtherSettingsChange) {
    // Defines one notification and one event. The dialog lists them as "(N) name, value" and "(E)
    // name  =>  value" respectively.
    ASSERT_EQ(AddNewDefinedSignal("ring", "N", "3"), 1);
    ASSERT_EQ(AddNewDefinedSignal("tick", "E", "7"), 1);
    click(ctl<QAbstractButton>("Option_typeofservice2"));
    // Picking the event tick for a notification handler is refused.
    ui_.handleDialog([](QDialog& d) {
        selectText(control<QListWidget>(&d, "List_Events"), "(E) tick  =>  7");
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    click(ctl<QAbstractButton>("Command_wizardevent"));
    EXPECT_EQ(takeBoxes(), QStringList({"Notification Code Selection|For handling a beta event, "
                                        "better define an Event Handler service"}));
    ui_.handleDialog([](QDialog& d) {
        selectText(control<QListWidget>(&d, "List_Events"), "(N) ring, 3");
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    click(ctl<QAbstractButton>("Command_wizardevent"));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(ctl<QLineEdit>("Text_codebeta")->text(), "ring");

    // Reads the handler code straight from the engine, so the checks below do not depend only on
    // the edit's text.
    auto code = [] {
        EngineBuffer b(128);
        OXAServiceEventHandlerCode("Main", "reset", b.data(), 128);
        return b.text();
    };
    EXPECT_EQ(code(), "ring");
    // Changing a characteristic or the priority of a handler must leave its stored signal alone.
    click(box(2));
    EXPECT_EQ(code(), "ring");
    ctl<QLineEdit>("Text_relprio")->setText("9");
    EXPECT_EQ(OXAServiceRelPriority("Main", "reset"), 9);
    EXPECT_EQ(code(), "ring");
    EXPECT_EQ(ctl<QLineEdit>("Text_codebeta")->text(), "ring");
    expectScriptDone();
}

TEST_F(StructuralPage, AnEventHandlerRefusesANotificationOfThisModule) {
    ASSERT_EQ(AddNewDefinedSignal("ring", "N", "3"), 1);
    click(ctl<QAbstractButton>("Option_typeofservice1"));
    // The answer is queued for the question about an event of this module. Answering Yes leads to
    // the refusal box, and the code stays empty.
    ui_.answer(Answer::Yes);
    ui_.handleDialog([](QDialog& d) {
        selectRow(control<QListWidget>(&d, "List_Events"), 0);
        click(control<QAbstractButton>(&d, "OKButton"));
    });
    click(ctl<QAbstractButton>("Command_wizardevent"));
    EXPECT_EQ(takeBoxes(),
              QStringList({"Event Code Selection|Handler for an event defined in this module?",
                           "Signal Code Selection|For a notification, better define a "
                           "Notification Handler service"}));
    EXPECT_EQ(ctl<QLineEdit>("Text_codebeta")->text(), "");
    // Without a selection nothing happens.
    ui_.answer(Answer::Yes);
    // OK with nothing selected: only the question box appears, and no refusal follows.
    ui_.handleDialog([](QDialog& d) { click(control<QAbstractButton>(&d, "OKButton")); });
    click(ctl<QAbstractButton>("Command_wizardevent"));
    EXPECT_EQ(takeBoxes().size(), 1);
    // A regular service has no signal to get.
    click(ctl<QAbstractButton>("Option_typeofservice0"));
    // Called directly on the design object; for a regular service it returns without any dialog or
    // box.
    form_->structuralPage()->design->takeSignal();
    EXPECT_TRUE(ui_.calls().empty());
    expectScriptDone();
}

TEST_F(StructuralPage, HandlerFieldsAreWrittenAsTheyAreTyped) {
    click(ctl<QAbstractButton>("Option_typeofservice1"));
    // Both handler fields go to the engine on each change of text, with no Set button in between.
    ctl<QLineEdit>("Text_codebeta")->setText("pulse");
    ctl<QLineEdit>("Text_betamodule")->setText("Clock");
    EngineBuffer code(128), module(32);
    OXAServiceEventHandlerCode("Main", "reset", code.data(), 128);
    OXAServiceEventGeneratorModule("Main", "reset", module.data(), 32);
    EXPECT_EQ(code.text(), "pulse");
    EXPECT_EQ(module.text(), "Clock");
}

TEST_F(StructuralPage, DataDefinitionsAreSetDiscardedOrAppliedAutomatically) {
    auto* input = ctl<TextBox>("RichTextBox1");
    input->setText("long x");
    // Without auto mode, typing changes only the box; the engine keeps its empty text until Set.
    EXPECT_EQ(inputData("reset"), "") << "nothing is written before \"Set\"";
    click(ctl<QAbstractButton>("Command_setinputdata"));
    EXPECT_EQ(inputData("reset"), "long x");
    input->setText("long y");
    // Discard reloads the last stored text, undoing "long y".
    click(ctl<QAbstractButton>("Command_discardinputdata"));
    EXPECT_EQ(input->text(), "long x");

    // Auto mode disables Set and Discard and writes every change of the text as it happens.
    click(ctl<QAbstractButton>("Check_autoin"));
    EXPECT_FALSE(ctl<QWidget>("Command_setinputdata")->isEnabled());
    EXPECT_FALSE(ctl<QWidget>("Command_discardinputdata")->isEnabled());
    input->setText("long x\nshort z");
    EXPECT_EQ(inputData("reset"), "long x\nshort z");
    click(ctl<QAbstractButton>("Check_autoin"));
    EXPECT_TRUE(ctl<QWidget>("Command_setinputdata")->isEnabled());

    auto* output = ctl<TextBox>("RichTextBox2");
    output->setText("double d");
    click(ctl<QAbstractButton>("Command_setoutputdata"));
    // Argument 2 selects the output data's length, matching the output retrieval below.
    const int n = LengthOXAServiceData(2, "Main", "reset");
    EngineBuffer b(n + 1);
    RetrieveOXAServiceOutputData("Main", "reset", b.data(), n + 1);
    EXPECT_EQ(b.text(), "double d");

    // Another service shows its own texts.
    addService("Main", "other");
    // Selecting another service reloads both text boxes from the engine; returning to reset brings
    // its stored texts back.
    selectService("Main", "other");
    EXPECT_EQ(input->text(), "");
    selectService("Main", "reset");
    EXPECT_EQ(input->text(), "long x\nshort z");
    EXPECT_EQ(output->text(), "double d");
}

TEST_F(StructuralPage, DataDeclarationsLoseTheSemicolonsTypedOutOfHabit) {
    // "double force;" would reach the interface compiler as a syntax error.
    auto* input = ctl<TextBox>("RichTextBox1");
    input->setText("double force;\nlong count ; \nstring name");
    click(ctl<QAbstractButton>("Command_setinputdata"));
    // Each line loses a trailing semicolon and the spaces around it: "long count ; " becomes "long
    // count". After Set the box is refilled with the stored text.
    EXPECT_EQ(inputData("reset"), "double force\nlong count\nstring name");
    EXPECT_EQ(input->text(), "double force\nlong count\nstring name")
        << "the text shown is the text stored";

    click(ctl<QAbstractButton>("Check_autoin"));
    input->setText("short z;");
    // In auto mode the engine gets the trimmed text, but the box keeps what was typed.
    EXPECT_EQ(inputData("reset"), "short z");
    EXPECT_EQ(input->text(), "short z;") << "typing is not rewritten under the cursor";
}

TEST_F(StructuralPage, TheDataLabelsOpenTheOdlHelp) {
    QTest::mouseClick(ctl<QLabel>("Label1"), Qt::LeftButton);
    ASSERT_EQ(ui_.calls().size(), 1u);
    // The click opens exactly one document through the scripted interaction, pointing at the ODL
    // help page.
    EXPECT_EQ(ui_.calls()[0].kind, ScriptedInteraction::Kind::Document);
    EXPECT_TRUE(ui_.calls()[0].text.endsWith("/odl.html")) << ui_.calls()[0].text.toStdString();
    EXPECT_EQ(ctl<QLabel>("Label3")->toolTip(), "Click to view ODL help");
}

TEST_F(StructuralPage, SelectingAGroupHidesTheServiceDesign) {
    EXPECT_TRUE(shown("Frame_serv"));
    // The default group has no services. The design frames hide, the service actions are disabled,
    // and the group can still be deleted.
    selectText(ctl<QListWidget>("List_Groups"), "<Default group>");
    EXPECT_FALSE(shown("Frame_serv"));
    EXPECT_FALSE(shown("Frame_inputdata"));
    EXPECT_EQ(ctl<QListWidget>("List_Services")->count(), 0);
    EXPECT_EQ(ctl<QGroupBox>("Frame_services")->title(), "Services of <Default group>");
    EXPECT_FALSE(action("Popup_srv_change")->isEnabled());
    EXPECT_TRUE(action("Popup_groups_delete")->isEnabled());
}

// Ticking or clearing a characteristic hides and shows others; the boxes
// that stay keep their place, so the next click lands where it was aimed.
TEST_F(StructuralPage, CharacteristicBoxesKeepTheirPlace) {
    // The places of all six boxes are recorded before MONITOR hides REENTRANT.
    QVector<QRect> places;
    for (int k = 0; k < 6; ++k) {
        places << box(k)->geometry();
    }
    const QRect design = ctl<QWidget>("Frame_serv")->geometry();
    const QPoint permanent = box(3)->geometry().center();
    QTest::mouseClick(box(1), Qt::LeftButton);  // MONITOR hides REENTRANT
    ASSERT_FALSE(shown("Check_srvchrs0"));
    // Lets any pending layout work run before the geometries are compared.
    QCoreApplication::processEvents();
    // Starts at 1 because box 0 is now hidden and has no place to keep.
    for (int k = 1; k < 6; ++k) {
        EXPECT_EQ(box(k)->geometry(), places[k]) << box(k)->text().toStdString();
    }
    // The frame may widen a little with the priority shown; rows do not move.
    EXPECT_EQ(ctl<QWidget>("Frame_serv")->geometry().top(), design.top());
    EXPECT_EQ(ctl<QWidget>("Frame_serv")->geometry().height(), design.height());
    // A click where PERMANENT was before ticks PERMANENT.
    QWidget* frame = ctl<QWidget>("Frame_characteristics");
    // The old centre of PERMANENT is taken in the characteristics frame's coordinates. The check
    // assumes the boxes are that frame's children, so their geometry is in the same coordinates.
    QWidget* under = frame->childAt(permanent);
    ASSERT_NE(under, nullptr);
    // mouseClick wants a position local to the widget clicked, hence the mapping from the frame.
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(frame, permanent));
    // MONITOR at position 1 and PERMANENT at 3.
    EXPECT_EQ(chars("reset"), " * *  ");
}

// A click below the last item of a list, where the user takes the
// selection away.
void clickEmptyArea(QListWidget* list) {
    QWidget* area = list->viewport();
    // The bottom edge of the last item, in viewport coordinates.
    const int last = list->visualItemRect(list->item(list->count() - 1)).bottom();
    // Needs more than 5 pixels below the last item. The click lands 3 pixels above the viewport's
    // bottom edge, where there is no item.
    ASSERT_LT(last + 5, area->height()) << "the list has no empty area";
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(5, area->height() - 3));
}

TEST_F(StructuralPage, TakingTheGroupSelectionAwayEmptiesTheServices) {
    // A second service, so that relisting shows more than the one that was selected.
    addService("Main", "close");
    selectService("Main", "close");
    auto* groups = ctl<QListWidget>("List_Groups");
    auto* services = ctl<QListWidget>("List_Services");
    ASSERT_TRUE(shown("Frame_serv"));
    // With no group selected, the services list empties, its frame is disabled, and both actions
    // turn off.
    clickEmptyArea(groups);
    EXPECT_TRUE(groups->selectedItems().isEmpty());
    EXPECT_EQ(services->count(), 0) << "the services of no group are listed";
    EXPECT_FALSE(ctl<QGroupBox>("Frame_services")->isEnabled());
    EXPECT_FALSE(shown("Frame_serv"));
    EXPECT_FALSE(action("Popup_srv_change")->isEnabled());
    EXPECT_FALSE(action("Popup_groups_delete")->isEnabled());

    // Selecting the group again lists its services, none selected; a click
    // then shows that service, and no error.
    selectText(groups, "Main");
    // Reselecting the group lists its services with none selected, so the design stays hidden
    // until a row is clicked.
    EXPECT_EQ(items(services), QStringList({"close", "reset"}));
    EXPECT_TRUE(services->isEnabled());
    EXPECT_FALSE(shown("Frame_serv"));
    clickRow(services, 0);
    EXPECT_TRUE(shown("Frame_serv"));
    EXPECT_EQ(ctl<QGroupBox>("Frame_serv")->title(), "Service: close");
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(StructuralPage, TakingTheServiceSelectionAwayHidesItsDesign) {
    auto* services = ctl<QListWidget>("List_Services");
    ASSERT_TRUE(shown("Frame_serv"));
    clickEmptyArea(services);
    EXPECT_TRUE(services->selectedItems().isEmpty());
    EXPECT_FALSE(shown("Frame_serv"));
    EXPECT_FALSE(shown("Frame_inputdata"));
    EXPECT_FALSE(action("Popup_srv_change")->isEnabled());
    // isHidden checks the frame's own flag, not its ancestors', so the frame itself was hidden.
    EXPECT_TRUE(ctl<QWidget>("Frame_servicecodification")->isHidden());
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(StructuralPage, TheModuleNameIsChangedFromItsLabel) {
    ui_.handleDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Change Module IDs");
        EXPECT_EQ(control<QLineEdit>(&d, "Text1")->text(), "Counter");
        // The name and description are sent with extra spaces and stored trimmed. The oxaids label
        // shows the name followed by one space.
        acceptNameDialog(d, "  Pulses  ", kGoodDescription + "   ");
    });
    QTest::mouseClick(ctl<QLabel>("Label_oxaname"), Qt::LeftButton);
    EXPECT_EQ(ctl<QLabel>("oxaids")->text(), "Pulses ");
    EXPECT_EQ(ctl<QLabel>("Label_oxaname")->text(), "Pulses");
    EngineBuffer name(32), description(2048);
    NameOXAModule(name.data(), 32);
    DescriptionOXAModule(description.data(), 2048);
    EXPECT_EQ(name.text(), "Pulses");
    EXPECT_EQ(description.text(), kGoodDescription);
    // A name containing ']' is refused with an error box. This time the dialog is opened from the
    // oxaids label.
    ui_.handleDialog([](QDialog& d) { acceptNameDialog(d, "Bad]", kGoodDescription); });
    QTest::mouseClick(ctl<QLabel>("oxaids"), Qt::LeftButton);
    EXPECT_EQ(takeBoxes(),
              QStringList({"Change name and description|Error in name or description"}));
    expectScriptDone();
}

}  // namespace
}  // namespace orven::designer::test
