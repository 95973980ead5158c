// The application window: composing units of module files, the priorities of
// the whole application, saving and opening the application file, and the
// system diagram drawn from the modules.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "ApplicationRun.h"
#include "ApplicationTestSupport.h"
#include "ApplicationWindow.h"
#include "DesignerFixture.h"
#include "SystemDiagram.h"

namespace orven::designer::test {
namespace {

// The example application, copied: nothing a test saves can reach the
// source tree.
QString examples;

QString example(const QString& name) {
    return examples + QLatin1Char('/') + name;
}

// The application as "unit: module, module | unit: ...", module names from
// their files.
QString composition(const ApplicationWindow& w) {
    QStringList units;
    const QTreeWidget* tree = w.moduleTree();
    for (int u = 0; u < tree->topLevelItemCount(); ++u) {
        const QTreeWidgetItem* unit = tree->topLevelItem(u);
        QStringList modules;
        for (int m = 0; m < unit->childCount(); ++m) {
            modules << unit->child(m)->text(0);
        }
        units << unit->text(0) + QStringLiteral(": ") + modules.join(QStringLiteral(", "));
    }
    return units.join(QStringLiteral(" | "));
}

class ApplicationWindowTest : public DesignerTest {
  protected:
    void SetUp() override {
        DesignerTest::SetUp();
        examples = dir_.filePath(QStringLiteral("examples"));
        ASSERT_TRUE(QDir().mkpath(examples));
        for (const char* name :
             {"camera.oxa", "robot_arm.oxa", "cell_supervisor.oxa", "work_cell.oxapp"}) {
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(ORVEN_SOURCE_DIR "/examples/") + QLatin1String(name),
                            example(QLatin1String(name))));
        }
        window_ = std::make_unique<ApplicationWindow>(ui_);
        window_->resize(1280, 800);
    }
    void TearDown() override {
        window_.reset();
        DesignerTest::TearDown();
    }
    void press(const char* name) {
        click(control<QPushButton>(window_.get(), QLatin1String(name)));
    }
    void selectItem(int unit, int module = -1) {
        QTreeWidgetItem* item = window_->moduleTree()->topLevelItem(unit);
        window_->moduleTree()->setCurrentItem(module < 0 ? item : item->child(module));
    }
    std::unique_ptr<ApplicationWindow> window_;
};

// The example opens with its three modules, the diagram puts every module
// below the ones it requests and draws each request and each handled event
// once.
TEST_F(ApplicationWindowTest, TheExampleIsDrawnInLayersWithItsRequestsAndEvents) {
    ASSERT_TRUE(window_->openFile(example(QStringLiteral("work_cell.oxapp"))))
        << takeBoxes().join("\n").toStdString();
    EXPECT_EQ(composition(*window_), QStringLiteral("Cell: Camera, Robot Arm, Cell Supervisor"));
    EXPECT_FALSE(window_->modified());
    const SystemDiagram* d = window_->diagram();
    EXPECT_EQ(d->layerOf(QStringLiteral("Camera")), 0);
    EXPECT_EQ(d->layerOf(QStringLiteral("Robot Arm")), 1);
    EXPECT_EQ(d->layerOf(QStringLiteral("Cell Supervisor")), 2);
    EXPECT_LT(d->boxOf(QStringLiteral("Camera")).bottom(),
              d->boxOf(QStringLiteral("Robot Arm")).top());
    EXPECT_LT(d->boxOf(QStringLiteral("Robot Arm")).bottom(),
              d->boxOf(QStringLiteral("Cell Supervisor")).top());
    QStringList arrows;
    for (const SystemDiagram::Arrow& a : d->arrows()) {
        arrows << (a.kind == SystemDiagram::ArrowKind::Request ? QStringLiteral("request ")
                                                               : QStringLiteral("event ")) +
                      a.from + QStringLiteral(" -> ") + a.to +
                      (a.label.isEmpty() ? QString() : QStringLiteral(" (") + a.label + ")");
    }
    arrows.sort();
    EXPECT_EQ(arrows.join(QLatin1Char('\n')).toStdString(),
              "event Camera -> Robot Arm (frameReady)\n"
              "event Robot Arm -> Cell Supervisor (targetReached)\n"
              "request Cell Supervisor -> Camera\n"
              "request Cell Supervisor -> Robot Arm\n"
              "request Robot Arm -> Camera");
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// A module that requests a module of its own layer's future, in a cycle, is
// still placed, and a module outside the application gets no arrow.
TEST_F(ApplicationWindowTest, CyclesAndModulesOutsideTheApplicationDoNotBreakTheLayout) {
    SystemDiagram d;
    ModuleInfo a;
    a.name = QStringLiteral("A");
    a.dependencies = {QStringLiteral("B"), QStringLiteral("Elsewhere")};
    ModuleInfo b;
    b.name = QStringLiteral("B");
    b.dependencies = {QStringLiteral("A")};
    b.handled = {{QStringLiteral("Elsewhere"), QStringLiteral("tick")}};
    ModuleInfo c;
    c.name = QStringLiteral("C");
    d.setModules({a, b, c});
    EXPECT_GE(d.layerOf(QStringLiteral("A")), 0);
    EXPECT_GE(d.layerOf(QStringLiteral("B")), 0);
    EXPECT_NE(d.layerOf(QStringLiteral("A")), d.layerOf(QStringLiteral("B")));
    EXPECT_EQ(d.layerOf(QStringLiteral("C")), 0);
    EXPECT_EQ(d.arrows().size(), 2u);
    EXPECT_FALSE(d.boxOf(QStringLiteral("C")).intersects(d.boxOf(QStringLiteral("A"))));
}

// Zoom, pictures of the diagram, and a double click on a box that asks for
// its module.
TEST_F(ApplicationWindowTest, TheDiagramZoomsExportsAndOpensAModule) {
    ASSERT_TRUE(window_->openFile(example(QStringLiteral("work_cell.oxapp"))));
    window_->show();
    SystemDiagram* d = window_->diagram();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    d->resetTransform();
    d->zoomBy(2);
    EXPECT_DOUBLE_EQ(d->zoom(), 2);
    d->zoomBy(100);  // beyond the bound: left as it is
    EXPECT_DOUBLE_EQ(d->zoom(), 2);
    d->resetTransform();

    const QString png = dir_.filePath(QStringLiteral("cell.png"));
    const QString svg = dir_.filePath(QStringLiteral("cell"));
    ui_.answerFile(png);
    ui_.answerFile(svg);
    ui_.answerFile(QStringLiteral("/nonexistent-dir/cell.png"));
    window_->exportDiagram(false);
    window_->exportDiagram(true);
    window_->exportDiagram(false);
    const QImage image(png);
    EXPECT_GT(image.width(), 400);
    QFile svgFile(svg + QStringLiteral(".svg"));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    EXPECT_TRUE(svgText.contains("<svg")) << svgText.left(200).toStdString();
    EXPECT_TRUE(svgText.contains("Robot Arm"));
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("cannot be written"))) << boxes[0].toStdString();

    QSignalSpy asked(window_.get(), &ApplicationWindow::openModuleRequested);
    d->centerOn(d->boxOf(QStringLiteral("Robot Arm")).center());
    QTest::mouseDClick(d->viewport(), Qt::LeftButton, Qt::NoModifier,
                       d->mapFromScene(d->boxOf(QStringLiteral("Robot Arm")).center()));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(),
              QFileInfo(example(QStringLiteral("robot_arm.oxa"))).absoluteFilePath());
}

// Units and modules added, reordered and removed through the buttons; what
// cannot be part of the application is refused with the reason; the file
// saved reads back as the application.
TEST_F(ApplicationWindowTest, ComposingSavingAndOpeningAgain) {
    EXPECT_EQ(composition(*window_), QStringLiteral("Unit 1: "));
    ui_.answerInput(QStringLiteral("Vision"));
    press("AddUnit");
    ui_.answerFile(example(QStringLiteral("camera.oxa")));
    press("AddModule");  // into the selected unit, Vision
    selectItem(0);
    ui_.answerFile(example(QStringLiteral("robot_arm.oxa")));
    press("AddModule");
    ui_.answerFile(example(QStringLiteral("cell_supervisor.oxa")));
    press("AddModule");
    EXPECT_EQ(composition(*window_),
              QStringLiteral("Unit 1: Robot Arm, Cell Supervisor | Vision: Camera"));
    EXPECT_TRUE(window_->modified());
    EXPECT_TRUE(takeBoxes().isEmpty());

    // Refused: the same module twice, a file that is no module, a unit name
    // the file cannot hold, a second unit of one name, a priority that is no
    // number.
    const QString notModule = dir_.filePath(QStringLiteral("notes.oxa"));
    QFile f(notModule);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are notes\n");
    f.close();
    ui_.answerFile(example(QStringLiteral("camera.oxa")));
    press("AddModule");
    ui_.answerFile(notModule);
    press("AddModule");
    ui_.answerInput(QStringLiteral("Bad [unit]"));
    press("AddUnit");
    ui_.answerInput(QStringLiteral("Vision"));
    press("AddUnit");
    selectItem(0, 0);
    ui_.answerInput(QStringLiteral("high"));
    press("ModulePriority");
    const QStringList refused = takeBoxes();
    ASSERT_EQ(refused.size(), 5) << refused.join("\n").toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("already has a module named \"Camera\"")));
    EXPECT_TRUE(refused[1].contains(QStringLiteral("notes.oxa")));
    EXPECT_TRUE(refused[2].contains(QStringLiteral("without \"[\" or \"]\"")));
    EXPECT_TRUE(refused[3].contains(QStringLiteral("already has a unit \"Vision\"")));
    EXPECT_TRUE(refused[4].contains(QStringLiteral("\"high\" is not a priority")));
    EXPECT_EQ(composition(*window_),
              QStringLiteral("Unit 1: Robot Arm, Cell Supervisor | Vision: Camera"));

    // Reordering: the Vision unit first, the supervisor last, the arm into
    // Vision past the end of its unit.
    selectItem(1);
    press("MoveUp");
    EXPECT_EQ(composition(*window_),
              QStringLiteral("Vision: Camera | Unit 1: Robot Arm, Cell Supervisor"));
    selectItem(1, 0);
    press("MoveUp");
    EXPECT_EQ(composition(*window_),
              QStringLiteral("Vision: Camera, Robot Arm | Unit 1: Cell Supervisor"));
    press("MoveUp");
    EXPECT_EQ(composition(*window_),
              QStringLiteral("Vision: Robot Arm, Camera | Unit 1: Cell Supervisor"));
    press("MoveUp");  // already first of the first unit
    EXPECT_EQ(composition(*window_),
              QStringLiteral("Vision: Robot Arm, Camera | Unit 1: Cell Supervisor"));
    ui_.answerInput(QStringLiteral("7"));
    press("ModulePriority");  // the arm's priority in this application

    // A unit with modules goes only when the user agrees.
    ui_.answerInput(QStringLiteral("Spare"));
    press("AddUnit");
    selectItem(0, 1);
    press("RemoveFromApplication");
    selectItem(2);
    press("RemoveFromApplication");  // empty: no question
    selectItem(1);
    ui_.answer(Answer::Cancel);
    press("RemoveFromApplication");
    EXPECT_EQ(composition(*window_), QStringLiteral("Vision: Robot Arm | Unit 1: Cell Supervisor"));
    ui_.clearCalls();

    // Saved with paths relative to the file, opened again the same.
    const QString saved = dir_.filePath(QStringLiteral("cell"));
    ui_.answerFile(saved);
    EXPECT_TRUE(window_->saveAs());
    EXPECT_FALSE(window_->modified());
    QFile text(saved + QStringLiteral(".oxapp"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray content = text.readAll();
    EXPECT_TRUE(content.contains("unit Vision\nmodule ")) << content.toStdString();
    EXPECT_TRUE(content.contains("robot_arm.oxa priority 7\n")) << content.toStdString();
    ApplicationWindow again(ui_);
    ASSERT_TRUE(again.openFile(saved + QStringLiteral(".oxapp")));
    EXPECT_EQ(composition(again), QStringLiteral("Vision: Robot Arm | Unit 1: Cell Supervisor"));
    ASSERT_EQ(again.application().units[0].modules.size(), 1u);
    EXPECT_EQ(again.application().units[0].modules[0].priority, 7);
    expectScriptDone();
}

// A save that fails keeps the file that was there; a broken application
// file is refused with its line.
TEST_F(ApplicationWindowTest, AFailedSaveKeepsThePreviousFileAndBadFilesAreRefused) {
    ASSERT_TRUE(window_->openFile(example(QStringLiteral("work_cell.oxapp"))));
    const QString path = dir_.filePath(QStringLiteral("cell.oxapp"));
    ASSERT_TRUE(window_->saveTo(path));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();
    // A name the file cannot hold is refused, the file stays.
    ui_.clearCalls();
    auto* name = control<QLineEdit>(window_.get(), QStringLiteral("ApplicationName"));
    QTest::keyClicks(name, QStringLiteral(" [2]"));
    EXPECT_EQ(window_->application().name, "Work cell [2]");
    EXPECT_FALSE(window_->saveTo(path));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), kept);
    EXPECT_EQ(takeBoxes().size(), 1);

    const QString broken = dir_.filePath(QStringLiteral("broken.oxapp"));
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("application X\nunit U\nmodule camera.oxa priority high\n");
    b.close();
    EXPECT_FALSE(window_->openFile(broken));
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("line 3"))) << boxes[0].toStdString();
}

// The priorities of the example, as "orven priorities" gives them, shown per
// module and service; a module's priority set in the application changes
// them.
TEST_F(ApplicationWindowTest, PrioritiesOfTheWholeApplication) {
    ASSERT_TRUE(window_->openFile(example(QStringLiteral("work_cell.oxapp"))));
    press("CalculatePriorities");
    EXPECT_EQ(window_->priorityString(QStringLiteral("Camera")),
              QStringLiteral("M5:9,G0S0:*,G0S1:7,G1S0:*,G1S1:*,G1S2:*,G1S3:6,G1S4:*,G1S5:*"));
    EXPECT_EQ(window_->priorityString(QStringLiteral("Cell Supervisor")),
              QStringLiteral("M0:4,G0S0:2,G0S1:*,G0S2:2"));
    EXPECT_EQ(window_->tabs()->currentWidget(), window_->priorityTree());
    const QTreeWidgetItem* camera = window_->priorityTree()->topLevelItem(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->text(0), QStringLiteral("Camera"));
    EXPECT_EQ(camera->text(1), QStringLiteral("band 5-9"));
    ASSERT_GE(camera->childCount(), 2);
    EXPECT_EQ(camera->child(1)->text(0), QStringLiteral("Acquisition / streamFrames"));
    EXPECT_EQ(camera->child(1)->text(1), QStringLiteral("7"));
    EXPECT_EQ(camera->child(0)->text(1), QStringLiteral("none"));

    // The supervisor above the camera: its band moves up.
    selectItem(0, 2);
    ui_.answerInput(QStringLiteral("20"));
    press("ModulePriority");
    EXPECT_EQ(window_->priorityString(QStringLiteral("Camera")), QString());  // stale, cleared
    press("CalculatePriorities");
    const QString supervisor = window_->priorityString(QStringLiteral("Cell Supervisor"));
    EXPECT_FALSE(supervisor.startsWith(QStringLiteral("M0:"))) << supervisor.toStdString();
    EXPECT_TRUE(takeBoxes().isEmpty());
}

// Cancel stops the build with the tools it runs, and says so.
TEST_F(ApplicationWindowTest, CancelStopsTheRunningBuild) {
    ASSERT_TRUE(window_->openFile(example(QStringLiteral("work_cell.oxapp"))));
    ApplicationRun* run = window_->runPage();
    const QString out = dir_.filePath(QStringLiteral("cancelled"));
    run->setOutputDirectory(out);
    press("BuildAll");
    ASSERT_EQ(run->phase(), ApplicationRun::Phase::Building);
    // Well into the first module's build.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run->progress()->value() >= 3; }, 60000));
    QTest::qWait(500);
    press("CancelBuild");
    ASSERT_TRUE(run->waitForIdle(15000));
    EXPECT_TRUE(processesWith(out).isEmpty()) << processesWith(out).join("\n").toStdString();
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Build all|"))) << boxes[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/OXA_Cell_Supervisor_project")));
}

// The main window opens the application window from its Tools menu, and a
// double click in the diagram loads the module there.
TEST_F(ApplicationWindowTest, TheMainWindowOpensTheModuleOfABox) {
    prepareWorkDir();
    ASSERT_TRUE(start());
    QAction* entry = action(QStringLiteral("Toolsmenu_application"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    auto* w = form_->findChild<ApplicationWindow*>(QStringLiteral("ApplicationWindow"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->openFile(example(QStringLiteral("work_cell.oxapp"))));
    emit w->diagram()->moduleActivated(example(QStringLiteral("camera.oxa")));
    EXPECT_TRUE(form_->oxaPresent());
    EXPECT_EQ(QFileInfo(form_->oxaPath()).fileName(), QStringLiteral("camera.oxa"));
    ui_.clearCalls();
}

}  // namespace
}  // namespace orven::designer::test
