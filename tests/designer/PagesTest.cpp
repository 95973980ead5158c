// The codification language list and the deportabilization page.
#include <QComboBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>

#include "DesignerFixture.h"
#include "Pages.h"
#include "orven.h"

namespace orven::designer::test {
namespace {

// Drives the codification language combo and the deportabilization page through the fixture's
// scripted interaction, checking the engine after each step. SetUp starts the designer with a
// module named Counter, so each test begins on a fresh module. Answers queued with ui_.answer are
// used by the next questions in turn, and takeBoxes returns the boxes raised as "title|text"
// strings. The choose helper stands in for a user's pick, and the last test, on the plain fixture,
// checks that switching pages never resizes the window.
class Pages : public DesignerTest {
  protected:
    // start() must succeed before a module can be made. Clearing the calls afterwards drops
    // anything raised while creating it, so the ui_.calls().empty() checks in the tests see only
    // their own steps.
    void SetUp() override {
        DesignerTest::SetUp();
        ASSERT_TRUE(start());
        newModule("Counter");
        ui_.clearCalls();
    }
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for user
    // picks, so the signal is emitted by hand to run the page's handler as a real choice would.
    void choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

TEST_F(Pages, AChosenLanguageCanBeChangedButNotRemoved) {
    auto* combo = ctl<QComboBox>("Combo_lang");
    // The "- None -" entry follows the languages, so its index equals the language count. At least
    // three languages are needed because the test picks indices 0, 1 and 2.
    const int none = NumberOfDefinedCodificationLanguages();
    ASSERT_GE(none, 3);
    EXPECT_EQ(combo->currentIndex(), none);
    EXPECT_EQ(combo->currentText(), "- None -");
    // Going from none to a language is free: no question is asked, the engine records language 0
    // and the module counts as changed.
    choose(combo, 0);
    EXPECT_TRUE(ui_.calls().empty()) << "the first choice asks nothing";
    EXPECT_EQ(GetOXAModuleCodificationLanguage(), 0);
    EXPECT_TRUE(form_->oxaChanged());
    EXPECT_TRUE(ctl<QWidget>("Command_extcode")->isEnabled());

    // Picking "- None -" once a language is set raises no question and keeps language 0, so a
    // language can be changed but not removed.
    choose(combo, none);
    EXPECT_TRUE(ui_.calls().empty());
    EXPECT_EQ(combo->currentIndex(), 0) << "the selection returns to the language";
    EXPECT_EQ(GetOXAModuleCodificationLanguage(), 0);

    const QString question =
        "Change Codification Language|Sure to change codification language? That will "
        "invalidate all the code already written!";
    // With No queued, the change question is refused, and both the combo and the engine stay on
    // language 0.
    ui_.answer(Answer::No);
    choose(combo, 1);
    EXPECT_EQ(takeBoxes(), QStringList({question}));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(GetOXAModuleCodificationLanguage(), 0);
    ui_.answer(Answer::Yes);
    choose(combo, 2);
    EXPECT_EQ(takeBoxes(), QStringList({question}));
    EXPECT_EQ(GetOXAModuleCodificationLanguage(), 2);
    // Command_extcode follows the chosen language: it is enabled for language 0 and disabled for
    // language 2.
    EXPECT_FALSE(ctl<QWidget>("Command_extcode")->isEnabled())
        << "no external compile and link code for the language of index 2";
    choose(combo, 2);
    EXPECT_TRUE(ui_.calls().empty()) << "the same language again changes nothing";
    expectScriptDone();
}

TEST_F(Pages, TheDeportabilizationListsTheChosenComponents) {
    const int platforms = NumberOfDefinedGeneralPlatforms();
    // Each platform option's label ends with its count of selected components, which is zero for a
    // fresh module.
    for (int p = 0; p < platforms; ++p) {
        auto* option = ctl<QRadioButton>("GP_option_genplat" + QString::number(p));
        EXPECT_TRUE(option->text().endsWith(" (0)")) << option->text().toStdString();
    }
    auto* first = ctl<QRadioButton>("GP_option_genplat0");
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(first->text(), "Hardware (0)");
    auto* combo = ctl<QComboBox>("GP_combo_select");
    auto* list = ctl<QListWidget>("GP_list_deportabilization");
    // Entry 0 of the select combo counts the components still to add, so component i sits at entry
    // i + 1. With `defined` components the combo therefore holds defined + 1 entries.
    const int defined = NumberOfDefinedComponents(0);
    ASSERT_EQ(combo->count(), defined + 1);
    EXPECT_EQ(combo->itemText(0), "- " + QString::number(defined) + " to add -");

    // Picking the counter entry adds nothing and leaves the module unmodified.
    choose(combo, 0);
    EXPECT_FALSE(form_->oxaChanged()) << "the count entry adds nothing";
    // Entry 2 is component 1, which becomes selected on platform 0 and is listed. The Hardware
    // count goes from 0 to 1, the counter entry drops to defined - 1 and the combo returns to
    // entry 0.
    choose(combo, 2);
    EXPECT_TRUE(form_->oxaChanged());
    EXPECT_EQ(IsComponentSelected(0, 1), 1);
    EXPECT_EQ(items(list), QStringList({"Incremental encoder counter card (PCI, 4 axes)"}));
    EXPECT_EQ(first->text(), "Hardware (1)");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->itemText(0), "- " + QString::number(defined - 1) + " to add -");
    EXPECT_EQ(combo->itemText(2),
              " ---(selected)---> Incremental encoder counter card (PCI, 4 axes)");
    // Entry 2 now carries the selected marker, and picking it again leaves the count at 1. Entry 5
    // then adds a second list item, and none of these picks raises a box.
    choose(combo, 2);
    EXPECT_EQ(NumberOfSelectedComponents(0), 1) << "a selected component is not added again";
    choose(combo, 5);
    EXPECT_EQ(list->count(), 2);
    EXPECT_TRUE(takeBoxes().isEmpty());

    // Another platform shows its own list.
    click(ctl<QAbstractButton>("GP_option_genplat1"));
    // The list shows only the checked platform's components, so switching to platform 1 empties
    // it. Entry 1 then adds component 0 there, and going back to platform 0 brings its two items
    // back.
    EXPECT_EQ(list->count(), 0);
    choose(combo, 1);
    EXPECT_EQ(ctl<QRadioButton>("GP_option_genplat1")->text(), "Execution (1)");
    click(first);
    EXPECT_EQ(list->count(), 2);

    // Remove the marked components.
    ui_.answer(Answer::Yes);
    // Called directly with no item marked, removeComponents still asks the question (using the
    // Yes) but removes nothing, which is why three identical boxes are expected below.
    form_->nonPortablePage()->removeComponents();
    EXPECT_EQ(list->count(), 2) << "nothing marked: nothing removed";
    list->item(0)->setSelected(true);
    // No keeps the marked item. The next run marks it again, and Yes removes component 1, leaving
    // one item.
    ui_.answer(Answer::No);
    click(ctl<QAbstractButton>("Command_removedeportabilization"));
    EXPECT_EQ(list->count(), 2);
    list->item(0)->setSelected(true);
    ui_.answer(Answer::Yes);
    click(ctl<QAbstractButton>("Command_removedeportabilization"));
    EXPECT_EQ(IsComponentSelected(0, 1), 0);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(takeBoxes(), QStringList(3, "Remove Components|Sure to remove selected components?"));

    // Clear the platform; an empty list asks nothing.
    ui_.answer(Answer::Yes);
    // Clearing empties only platform 0. The second click, on an empty list, asks nothing, so only
    // one Clear box is recorded.
    click(ctl<QAbstractButton>("Command_clearplatform"));
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(NumberOfSelectedComponents(1), 1) << "other platforms keep their components";
    click(ctl<QAbstractButton>("Command_clearplatform"));
    EXPECT_EQ(takeBoxes(), QStringList({"Clear Components|Sure to clear these components?"}));
    expectScriptDone();
}

TEST_F(Pages, BackupRestoreAndClearAll) {
    ui_.answer(Answer::Yes);
    // Restoring before any backup: the empty-titled confirmation is answered Yes, and the restore
    // then fails with the error box.
    click(ctl<QAbstractButton>("Command_restoresupport"));
    EXPECT_EQ(takeBoxes(),
              QStringList({"|Sure to restore a previous deportabilization?",
                           "Restoring Deportabilization|Error restoring deportabilization. Maybe "
                           "not backed-up first?"}));
    auto* combo = ctl<QComboBox>("GP_combo_select");
    // Entry 1 adds component 0, so the backup holds one component; the backup confirms with an
    // Information box.
    choose(combo, 1);
    click(ctl<QAbstractButton>("Command_backupsupport"));
    ASSERT_FALSE(ui_.calls().empty());
    EXPECT_EQ(ui_.calls().back().icon, Icon::Information);
    EXPECT_EQ(takeBoxes(), QStringList({"Deportabilization Backup|Deportabilization backed-up"}));
    ui_.answer(Answer::Yes);
    // Clearing the whole deportabilization empties both the engine's store and the list. Restoring
    // then brings back the backed-up component and the "Hardware (1)" label, and its boxes are
    // dropped unchecked.
    click(ctl<QAbstractButton>("Command_clearconfiguration"));
    EXPECT_EQ(takeBoxes(),
              QStringList({"Clear Deportabilization|Sure to clear current Deportabilization?"}));
    EXPECT_EQ(IsDeportabilizationEmpty(), 1);
    EXPECT_EQ(ctl<QListWidget>("GP_list_deportabilization")->count(), 0);
    ui_.answer(Answer::Yes);
    click(ctl<QAbstractButton>("Command_restoresupport"));
    EXPECT_EQ(IsDeportabilizationEmpty(), 0);
    EXPECT_EQ(ctl<QListWidget>("GP_list_deportabilization")->count(), 1);
    EXPECT_EQ(ctl<QRadioButton>("GP_option_genplat0")->text(), "Hardware (1)");
    takeBoxes();

    // A module with components closes without the portability question.
    addGroup("Main");
    // With a component selected, closing raises only the discard question, not the portability
    // question asked for a module without deportabilization.
    ui_.answer(Answer::Yes);
    action("File_close")->trigger();
    EXPECT_EQ(takeBoxes(), QStringList({"Close module|Discard module's changes?"}));
    EXPECT_FALSE(form_->oxaPresent());
    expectScriptDone();
}

// The window keeps its size whatever page is shown, even a page taller than
// the screen (a long generator description, a tall service design), and it
// never starts larger than the screen.
TEST_F(DesignerTest, TheWindowStaysWithinTheScreenWhenPagesChange) {
    ASSERT_TRUE(start());
    // The window is checked against the screen's available size before any module is made.
    const QSize screen = form_->screen()->availableSize();
    EXPECT_LE(form_->width(), screen.width());
    EXPECT_LE(form_->height(), screen.height());
    newModule("Gripper");
    addGroup("Main");
    addService("Main", "close");
    selectService("Main", "close");
    QCoreApplication::processEvents();
    const QSize before = form_->size();
    // Making the implementation frame twice the screen height must not grow the window when that
    // page is shown.
    ctl<QWidget>("Frame_Implementation")->setMinimumHeight(2 * screen.height());
    auto* tabs1 = ctl<QTabBar>("TabStrip1");
    auto* tabs2 = ctl<QTabBar>("TabStrip2");
    // Each pair holds TabStrip1 and TabStrip2 indexes. The visits cover the implementation,
    // structural, codification and non-portable pages and end on the structural one, with events
    // processed before each size check.
    const std::pair<int, int> visits[] = {{2, 0}, {0, 0}, {0, 1}, {1, 0}, {0, 0}};
    for (auto [t1, t2] : visits) {
        tabs1->setCurrentIndex(t1);
        tabs2->setCurrentIndex(t2);
        QCoreApplication::processEvents();
        EXPECT_EQ(form_->size(), before) << "tabs " << t1 << "," << t2;
    }
    EXPECT_TRUE(ctl<QWidget>("Command_setinputdata")->isVisible());
}

}  // namespace
}  // namespace orven::designer::test
