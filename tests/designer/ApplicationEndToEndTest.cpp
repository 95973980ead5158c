// The example application from the designer's application window, as a user
// takes it: built into one directory, run (every module bound), commanded
// (one answer checked, a request across modules seen answered, a bad value
// refused with its reason), one module restarted, everything stopped; then
// run again and the window destroyed while it runs. No process of the run is
// left at the end. With ORVEN_SCREENSHOT_DIR set, pictures of the diagram
// and of the running application are written there.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ApplicationRun.h"
#include "ApplicationTestSupport.h"
#include "ApplicationWindow.h"
#include "CommandPane.h"
#include "DesignerFixture.h"
#include "SystemDiagram.h"

namespace orven::designer::test {
namespace {

void screenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("ORVEN_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        window->resize(size);
        QTest::qWait(300);
        window->grab().save(
            QStringLiteral("%1/%2-%3x%4.png").arg(dir, name).arg(size.width()).arg(size.height()));
    }
}

class ApplicationEndToEnd : public DesignerTest {};

TEST_F(ApplicationEndToEnd, BuildRunCommandAndStopTheExampleFromTheWindow) {
    if (std::system("command -v omniNames > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "omniNames is not installed";
    }
    const QString examples = dir_.filePath(QStringLiteral("examples"));
    ASSERT_TRUE(QDir().mkpath(examples));
    for (const char* name :
         {"camera.oxa", "robot_arm.oxa", "cell_supervisor.oxa", "work_cell.oxapp"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEN_SOURCE_DIR "/examples/") + QLatin1String(name),
                                examples + QLatin1Char('/') + QLatin1String(name)));
    }
    const QString out = dir_.filePath(QStringLiteral("cell"));
    auto window = std::make_unique<ApplicationWindow>(ui_);
    ASSERT_TRUE(window->openFile(examples + QStringLiteral("/work_cell.oxapp")));
    window->show();
    window->tabs()->setCurrentIndex(0);
    window->diagram()->fitAll();
    screenshot(window.get(), QStringLiteral("application-diagram"));

    // Build all.
    ApplicationRun* run = window->runPage();
    run->setOutputDirectory(out);
    window->tabs()->setCurrentWidget(run);
    QElapsedTimer clock;
    clock.start();
    click(control<QPushButton>(run, QStringLiteral("BuildAll")));
    ASSERT_EQ(run->phase(), ApplicationRun::Phase::Building);
    ASSERT_TRUE(run->waitForIdle(900000));
    std::printf("built the work cell from the window in %.1f s\n", clock.elapsed() / 1000.0);
    EXPECT_EQ(run->errorList()->count(), 0);
    EXPECT_EQ(run->progress()->value(), run->progress()->maximum());
    EXPECT_EQ(run->progress()->maximum(), 12);
    ASSERT_TRUE(QFileInfo(out + QStringLiteral("/OXA_Cell_Supervisor_project")).isExecutable())
        << takeBoxes().join("\n").toStdString();
    EXPECT_TRUE(takeBoxes().isEmpty());

    // Run: every module bound.
    clock.restart();
    click(control<QPushButton>(run, QStringLiteral("RunApplication")));
    const QStringList modules{QStringLiteral("Camera"), QStringLiteral("Robot Arm"),
                              QStringLiteral("Cell Supervisor")};
    auto allBound = [&] {
        for (const QString& m : modules) {
            if (run->status(m) != QLatin1String("bound")) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(allBound, 60000));
    std::printf("every module bound %.1f s after Run\n", clock.elapsed() / 1000.0);
    const QString naming = run->namingReference();
    ASSERT_TRUE(naming.startsWith(QStringLiteral("NameService=corbaloc::127.0.0.1:")))
        << naming.toStdString();
    const QString port = naming.section(QLatin1Char(':'), -1).section(QLatin1Char('/'), 0, 0);

    // One command and its answer.
    CommandPane* command = window->commandPage();
    window->tabs()->setCurrentWidget(command);
    command->refresh();
    ASSERT_TRUE(command->choose(QStringLiteral("Camera"), QStringLiteral("grabFrame")));
    command->setValues({QStringLiteral("0.5")});
    click(control<QPushButton>(command, QStringLiteral("CommandSend")));
    ASSERT_TRUE(command->waitForAnswer(30000));
    std::printf("Camera.grabFrame(0.5):\n%s\n", qPrintable(command->lastAnswer()));
    EXPECT_TRUE(command->lastAnswer().contains(QStringLiteral("status: answered")))
        << command->lastAnswer().toStdString();
    static const QRegularExpression frame(QStringLiteral("frameNumber = ([0-9]+)"));
    const auto m = frame.match(command->lastAnswer());
    ASSERT_TRUE(m.hasMatch()) << command->lastAnswer().toStdString();
    EXPECT_GT(m.captured(1).toULong(), 0u);

    // A request across modules answered: the supervisor calibrated the
    // camera once (the camera's log shows the call, too long for its design,
    // standing out) and its arm reached targets, told by the arm's events.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return run->log(QStringLiteral("Camera"))
                .contains(QStringLiteral("service calibrate took"));
        },
        30000));
    ASSERT_TRUE(command->choose(QStringLiteral("Cell Supervisor"), QStringLiteral("report")));
    bool reported = false;
    for (int i = 0; i < 40 && !reported; ++i) {
        click(control<QPushButton>(command, QStringLiteral("CommandSend")));
        ASSERT_TRUE(command->waitForAnswer(30000));
        reported = command->lastAnswer().contains(QStringLiteral("calibrated = 1")) &&
                   !command->lastAnswer().contains(QStringLiteral("targets = 0"));
        if (!reported) {
            QTest::qWait(500);
        }
    }
    std::printf("Cell Supervisor.report():\n%s\n", qPrintable(command->lastAnswer()));
    EXPECT_TRUE(reported) << command->lastAnswer().toStdString();
    EXPECT_TRUE(command->lastAnswer().contains(QStringLiteral("origin = \"Robot Arm\"")));

    // A bad value is refused with its reason, and stays in the history.
    ASSERT_TRUE(command->choose(QStringLiteral("Camera"), QStringLiteral("grabFrame")));
    command->setValues({QStringLiteral("soon")});
    click(control<QPushButton>(command, QStringLiteral("CommandSend")));
    ASSERT_TRUE(command->waitForAnswer(30000));
    EXPECT_TRUE(
        command->history().last().contains(QStringLiteral("\"soon\" is not a value of timeout")))
        << command->history().join("\n").toStdString();
    EXPECT_TRUE(command->history().first().contains(
        QStringLiteral("Camera.grabFrame(0.5) -> status: answered")))
        << command->history().join("\n").toStdString();
    window->tabs()->setCurrentWidget(run);
    run->showLog(QStringLiteral("Camera"));
    screenshot(window.get(), QStringLiteral("application-running"));

    // One module restarted, then everything stopped.
    QStringList armStatus;
    QObject::connect(run, &ApplicationRun::statusChanged, run,
                     [&](const QString& module, const QString& status) {
                         if (module == QLatin1String("Robot Arm")) {
                             armStatus << status;
                         }
                     });
    run->restart(QStringLiteral("Robot Arm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return armStatus.size() >= 3; }, 30000))
        << armStatus.join(", ").toStdString();
    EXPECT_EQ(armStatus.join(QStringLiteral(", ")),
              QStringLiteral("exited with 0, starting, bound"));
    click(control<QPushButton>(run, QStringLiteral("StopAll")));
    ASSERT_TRUE(run->waitForIdle(30000));
    for (const QString& module : modules) {
        EXPECT_EQ(run->status(module), QStringLiteral("exited with 0")) << module.toStdString();
    }
    EXPECT_TRUE(processesWith(out).isEmpty()) << processesWith(out).join("\n").toStdString();
    EXPECT_TRUE(processesWith(QStringLiteral("127.0.0.1:") + port).isEmpty());

    // Run again and close nothing but the window: nothing stays running.
    click(control<QPushButton>(run, QStringLiteral("RunApplication")));
    ASSERT_TRUE(QTest::qWaitFor(allBound, 60000));
    window.reset();
    EXPECT_TRUE(processesWith(out).isEmpty()) << processesWith(out).join("\n").toStdString();
    ui_.clearCalls();
}

}  // namespace
}  // namespace orven::designer::test
