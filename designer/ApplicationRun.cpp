/*
 * Runs the orven command-line tool as a child process to generate, build or run an application,
 * and shows what it reports. startChild launches orven in a process group of its own; readOutput
 * and readErrors pass its streams through takeLines to line(), which sends each whole line to a
 * module's log tab, the progress bar, the error list, the naming-service text or the status table.
 * setPhase keeps the buttons in step with the Idle, Building, Running and Stopping phases, and
 * childEnded drains what is left of the output and returns to Idle. While an application runs,
 * stop and restart are written as text commands to orven's standard input.
 */
#include "ApplicationRun.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Interaction.h"
#include "OrvenTool.h"

namespace orven::designer {

namespace {

// Each button gets an object name, so it can be looked up by name as well as through its member
// pointer.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Lines of a program that must stand out in its log.
bool standsOut(const QString& line) {
    // Compiled once and matched anywhere in the line, ignoring case, so "Connection FAILED" stands
    // out as well as "failed".
    static const QRegularExpression marks(
        QStringLiteral("time restriction|fault|failed|error|refused|cannot|exception"),
        QRegularExpression::CaseInsensitiveOption);
    return marks.match(line).hasMatch();
}

}  // namespace

// applicationFile is asked again at each generate, build or run, so the latest file is used; an
// empty name makes those actions do nothing.
ApplicationRun::ApplicationRun(Interaction& interaction, std::function<QString()> applicationFile,
                               QWidget* parent)
    : QWidget(parent), ui_(interaction), applicationFile_(std::move(applicationFile)) {
    setObjectName(QStringLiteral("ApplicationRun"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Output directory"), this));
    directory_ = new QLineEdit(this);
    directory_->setObjectName(QStringLiteral("OutputDirectory"));
    directory_->setText(QDir::homePath() + QStringLiteral("/orven-application"));
    row->addWidget(directory_, 1);
    generate_ = button(this, "GenerateAll", QStringLiteral("&Generate all"));
    build_ = button(this, "BuildAll", QStringLiteral("&Build all"));
    cancel_ = button(this, "CancelBuild", QStringLiteral("Cance&l"));
    run_ = button(this, "RunApplication", QStringLiteral("&Run"));
    stop_ = button(this, "StopAll", QStringLiteral("&Stop all"));
    restart_ = button(this, "RestartModule", QStringLiteral("R&estart module"));
    for (QPushButton* b : {generate_, build_, cancel_, run_, stop_, restart_}) {
        row->addWidget(b);
    }
    layout->addLayout(row);
    auto* progressRow = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("BuildProgress"));
    progress_->setValue(0);
    state_ = new QLabel(QStringLiteral("Idle"), this);
    state_->setObjectName(QStringLiteral("RunState"));
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(state_);
    layout->addLayout(progressRow);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* top = new QSplitter(Qt::Horizontal, split);
    table_ = new QTableWidget(0, 2, top);
    table_->setObjectName(QStringLiteral("ModuleStatus"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Module"), QStringLiteral("Status")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    errors_ = new QListWidget(top);
    errors_->setObjectName(QStringLiteral("BuildErrors"));
    top->addWidget(table_);
    top->addWidget(errors_);
    logTabs_ = new QTabWidget(split);
    logTabs_->setObjectName(QStringLiteral("ModuleLogs"));
    toolLog_ = new QPlainTextEdit(logTabs_);
    toolLog_->setObjectName(QStringLiteral("ToolLog"));
    toolLog_->setReadOnly(true);
    // Past 20000 lines the oldest are dropped, so a long run keeps memory bounded; the module logs
    // use the same limit.
    toolLog_->setMaximumBlockCount(20000);
    logTabs_->addTab(toolLog_, QStringLiteral("orven"));
    split->addWidget(top);
    split->addWidget(logTabs_);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    connect(generate_, &QPushButton::clicked, this, &ApplicationRun::generate);
    connect(build_, &QPushButton::clicked, this, &ApplicationRun::build);
    connect(cancel_, &QPushButton::clicked, this, &ApplicationRun::cancel);
    connect(run_, &QPushButton::clicked, this, &ApplicationRun::run);
    connect(stop_, &QPushButton::clicked, this, &ApplicationRun::stopAll);
    connect(restart_, &QPushButton::clicked, this, [this] {
        const int r = table_->currentRow();
        if (r < 0) {
            ui_.message(QStringLiteral("Restart module"),
                        QStringLiteral("Select a running module first."), Icon::Warning);
            return;
        }
        // Column 0 of every row is filled by setStatus, so the selected row always has a module
        // name here.
        restart(table_->item(r, 0)->text());
    });
    setPhase(Phase::Idle);
}

ApplicationRun::~ApplicationRun() {
    if (child_ != nullptr && child_->state() != QProcess::NotRunning) {
        // Nothing of this page is told any more while it goes.
        child_->disconnect(this);
        // orven stops its programs on SIGTERM; it is killed when it takes too long.
        signalGroup(SIGTERM);
        // Blocks the GUI thread for up to 8 s, then up to 2 s more after SIGKILL, so the page
        // never outlives a child it started.
        if (!child_->waitForFinished(8000)) {
            signalGroup(SIGKILL);
            child_->waitForFinished(2000);
        }
    }
}

QString ApplicationRun::outputDirectory() const {
    return directory_->text().trimmed();
}

void ApplicationRun::setOutputDirectory(const QString& directory) {
    directory_->setText(directory);
}

// Only Idle allows new work, Cancel only Building, Stop and Restart only Running; in Stopping
// every button and the directory field are disabled.
void ApplicationRun::setPhase(Phase phase) {
    phase_ = phase;
    const bool idle = phase == Phase::Idle;
    generate_->setEnabled(idle);
    build_->setEnabled(idle);
    run_->setEnabled(idle);
    directory_->setEnabled(idle);
    cancel_->setEnabled(phase == Phase::Building);
    stop_->setEnabled(phase == Phase::Running);
    restart_->setEnabled(phase == Phase::Running);
    // Indexed by the phase's numeric value, so the names must follow the order of the Phase
    // values.
    static const char* names[] = {"Idle", "Building", "Running", "Stopping"};
    state_->setText(QLatin1String(names[static_cast<int>(phase)]));
    emit phaseChanged(phase);
}

// A negative pid sends the signal to the whole process group, which works because the child made
// itself group leader in startChild; processId() is 0 once nothing runs, so nothing is sent then.
void ApplicationRun::signalGroup(int signal) {
    if (child_ != nullptr && child_->processId() > 0) {
        ::kill(-static_cast<pid_t>(child_->processId()), signal);
    }
}

// The previous process, already ended, is deleted here; the buffers are cleared so no partial line
// of that run is joined to the new output.
void ApplicationRun::startChild(const QStringList& arguments, Phase phase) {
    delete child_;
    child_ = new QProcess(this);
    // A process group of its own, so that Cancel reaches the tools it runs;
    // told to stop when the designer dies.
    child_->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    outBuffer_.clear();
    errBuffer_.clear();
    connect(child_, &QProcess::readyReadStandardOutput, this, &ApplicationRun::readOutput);
    connect(child_, &QProcess::readyReadStandardError, this, &ApplicationRun::readErrors);
    connect(child_, &QProcess::finished, this, &ApplicationRun::childEnded);
    toolLog_->appendPlainText(QStringLiteral("$ orven ") + arguments.join(QLatin1Char(' ')));
    // The phase is set before start, so the first output lines are already sorted under the new
    // phase.
    setPhase(phase);
    child_->start(orvenProgram(), arguments);
    // If orven has not started within 10 s, the page returns to Idle so the user can try again.
    if (!child_->waitForStarted(10000)) {
        toolLog_->appendPlainText(QStringLiteral("orven cannot be started: ") +
                                  child_->errorString());
        setPhase(Phase::Idle);
        ui_.message(QStringLiteral("Application"),
                    QStringLiteral("The program \"%1\" cannot be started.").arg(orvenProgram()),
                    Icon::Warning);
    }
}

// Starts "app generate" or "app build" into the output directory, made first if needed.
void ApplicationRun::startBuild(bool compile) {
    if (phase_ != Phase::Idle) {
        return;
    }
    const QString file = applicationFile_();
    if (file.isEmpty()) {
        return;
    }
    const QString directory = outputDirectory();
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        ui_.message(QStringLiteral("Build all"),
                    QStringLiteral("The output directory \"%1\" cannot be made.").arg(directory),
                    Icon::Warning);
        return;
    }
    errors_->clear();
    steps_ = 0;
    // Each module reports 4 progress lines when compiling and 3 otherwise, so the bar's maximum is
    // the module count times this.
    stepsPerModule_ = compile ? 4 : 3;
    // A range of 0 to 0 shows a busy bar until the first progress line gives the module count.
    progress_->setRange(0, 0);
    progress_->setValue(0);
    startChild(
        {QStringLiteral("app"), compile ? QStringLiteral("build") : QStringLiteral("generate"),
         file, QStringLiteral("-o"), QFileInfo(directory).absoluteFilePath()},
        Phase::Building);
}

void ApplicationRun::cancel() {
    if (phase_ != Phase::Building) {
        return;
    }
    toolLog_->appendPlainText(QStringLiteral("cancelled"));
    signalGroup(SIGTERM);
    // The timer has child_ as its context, so it is dropped if the process object is deleted
    // first; if orven ended meanwhile, signalGroup finds no process id and sends nothing.
    QTimer::singleShot(3000, child_, [this] { signalGroup(SIGKILL); });
}

void ApplicationRun::run() {
    if (phase_ != Phase::Idle) {
        return;
    }
    const QString file = applicationFile_();
    if (file.isEmpty()) {
        return;
    }
    // Module tabs and statuses of the previous run are removed, so table rows and order_ start
    // empty together.
    for (QPlainTextEdit* log : std::as_const(logs_)) {
        logTabs_->removeTab(logTabs_->indexOf(log));
        delete log;
    }
    logs_.clear();
    status_.clear();
    order_.clear();
    naming_.clear();
    table_->setRowCount(0);
    startChild({QStringLiteral("app"), QStringLiteral("run"), file, QStringLiteral("-o"),
                QFileInfo(outputDirectory()).absoluteFilePath(), QStringLiteral("--commands")},
               Phase::Running);
}

void ApplicationRun::stopAll() {
    if (phase_ != Phase::Running || child_ == nullptr) {
        return;
    }
    setPhase(Phase::Stopping);
    // The 15 s timer signals only if the phase is still Stopping; childEnded moves it to Idle once
    // orven has ended.
    child_->write("stop\n");
    // orven gives every program its bound to end; past that it is stopped
    // itself.
    QTimer::singleShot(15000, child_, [this] {
        if (phase_ == Phase::Stopping) {
            signalGroup(SIGTERM);
        }
    });
}

void ApplicationRun::restart(const QString& module) {
    if (phase_ != Phase::Running || child_ == nullptr) {
        return;
    }
    child_->write(QStringLiteral("restart %1\n").arg(module).toUtf8());
}

// Spins the event loop in 20 ms slices so the child's output and finished signals are still
// delivered; true when Idle is reached before the deadline.
bool ApplicationRun::waitForIdle(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (phase_ != Phase::Idle && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return phase_ == Phase::Idle;
}

void ApplicationRun::readOutput() {
    takeLines(outBuffer_, child_->readAllStandardOutput(), false);
}

void ApplicationRun::readErrors() {
    takeLines(errBuffer_, child_->readAllStandardError(), true);
}

// Whole lines of one of the child's streams; a partial line waits in its
// buffer for the rest.
void ApplicationRun::takeLines(QByteArray& buffer, const QByteArray& more, bool error) {
    // For example, "ab\ncd" yields the line "ab" and leaves "cd" until a later chunk brings its
    // newline.
    buffer += more;
    int end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QString text = QString::fromUtf8(buffer.left(end));
        buffer.remove(0, end + 1);
        line(text, error);
    }
}

// The order of the checks matters: a program line "[module] text" goes only to that module's tab,
// except while building, when it falls through to the tool log with all other lines.
void ApplicationRun::line(const QString& text, bool fromErrors) {
    static const QRegularExpression progressLine(QStringLiteral("^orven: \\[(\\d+)/(\\d+)\\] "));
    static const QRegularExpression buildMessage(QStringLiteral("^.+:\\d+: (error|warning): "));
    static const QRegularExpression statusLine(
        QStringLiteral("^orven: (.+): (starting \\(process \\d+\\)|bound|exited with -?\\d+|did "
                       "not stop in time, killed)$"));
    static const QRegularExpression programLine(QStringLiteral("^\\[([^\\]]+)\\] (.*)$"));
    if (const auto m = programLine.match(text); m.hasMatch() && phase_ != Phase::Building) {
        QPlainTextEdit* log = logOf(m.captured(1));
        const QString body = m.captured(2);
        if (standsOut(body)) {
            log->appendHtml(QStringLiteral("<span style='color:#b00000;font-weight:bold'>%1</span>")
                                .arg(body.toHtmlEscaped()));
        } else {
            log->appendPlainText(body);
        }
        return;
    }
    toolLog_->appendPlainText(text);
    // "orven: [2/5] ..." while compiling sets the range to 0..20 and advances steps_ by one,
    // capped at 20.
    if (const auto m = progressLine.match(text); m.hasMatch()) {
        const int count = m.captured(2).toInt();
        progress_->setRange(0, count * stepsPerModule_);
        progress_->setValue(std::min(++steps_, count * stepsPerModule_));
        return;
    }
    // Only compiler-style lines from standard error, "file:line: error: ..." or "...: warning:
    // ...", go to the error list; errors are red, warnings dark yellow.
    if (fromErrors && buildMessage.match(text).hasMatch()) {
        auto* item = new QListWidgetItem(text, errors_);
        item->setForeground(text.contains(QLatin1String(": error: ")) ? Qt::red : Qt::darkYellow);
        return;
    }
    if (text.startsWith(QLatin1String("orven: naming service "))) {
        // 22 is the length of "orven: naming service ", so naming_ keeps only what follows it.
        naming_ = text.mid(22);
        return;
    }
    if (const auto m = statusLine.match(text); m.hasMatch()) {
        QString status = m.captured(2);
        // "starting (process 123)" is shown as "starting"; the "did not stop in time, killed" line
        // leaves the table unchanged.
        if (status.startsWith(QLatin1String("starting"))) {
            status = QStringLiteral("starting");
        } else if (status.startsWith(QLatin1String("did not stop"))) {
            return;
        }
        setStatus(m.captured(1), status);
    }
}

// A module's tab is made the first time it is needed, from a program line or its first status, and
// is kept until the next run.
QPlainTextEdit* ApplicationRun::logOf(const QString& module) {
    QPlainTextEdit* log = logs_.value(module);
    if (log == nullptr) {
        log = new QPlainTextEdit(logTabs_);
        log->setObjectName(QStringLiteral("ModuleLog_") + module);
        log->setReadOnly(true);
        log->setMaximumBlockCount(20000);
        logTabs_->addTab(log, module);
        logs_.insert(module, log);
    }
    return log;
}

void ApplicationRun::setStatus(const QString& module, const QString& status) {
    // Rows are only appended, and cleared together with order_ in run, so a module's index in
    // order_ is its table row.
    if (!order_.contains(module)) {
        order_ << module;
        const int r = table_->rowCount();
        table_->insertRow(r);
        table_->setItem(r, 0, new QTableWidgetItem(module));
        table_->setItem(r, 1, new QTableWidgetItem);
        logOf(module);
    }
    status_.insert(module, status);
    const int r = static_cast<int>(order_.indexOf(module));
    QTableWidgetItem* item = table_->item(r, 1);
    item->setText(status);
    // Bound is green, exited red, and any other status amber.
    item->setForeground(status == QLatin1String("bound")             ? QColor(0, 120, 0)
                        : status.startsWith(QLatin1String("exited")) ? QColor(160, 0, 0)
                                                                     : QColor(120, 90, 0));
    emit statusChanged(module, status);
}

void ApplicationRun::showLog(const QString& module) {
    if (QPlainTextEdit* log = logs_.value(module)) {
        logTabs_->setCurrentWidget(log);
    }
}

QString ApplicationRun::status(const QString& module) const {
    return status_.value(module);
}

QString ApplicationRun::log(const QString& module) const {
    const QPlainTextEdit* log = logs_.value(module);
    return log == nullptr ? QString() : log->toPlainText();
}

void ApplicationRun::childEnded(int exitCode, QProcess::ExitStatus status) {
    readOutput();
    readErrors();
    // A last line without a newline is still handled, and each buffer is marked with the stream it
    // came from.
    for (const QByteArray* rest : {&outBuffer_, &errBuffer_}) {
        if (!rest->isEmpty()) {
            line(QString::fromUtf8(*rest), rest == &errBuffer_);
        }
    }
    const bool building = phase_ == Phase::Building;
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    toolLog_->appendPlainText(ok ? QStringLiteral("orven ended")
                                 : QStringLiteral("orven ended with %1")
                                       .arg(status == QProcess::NormalExit ? exitCode : -1));
    if (building) {
        // If no progress line ever arrived, the range is still 0 to 0; a maximum of at least 1
        // ends the busy bar.
        progress_->setRange(0, std::max(1, progress_->maximum()));
        if (ok) {
            progress_->setValue(progress_->maximum());
        }
    }
    setPhase(Phase::Idle);
    if (building && !ok) {
        QString last;
        const QStringList lines =
            toolLog_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Searches back for the last line orven reported itself; progress lines start "orven: ["
        // and are skipped, and "orven ended with" has no colon, so it never matches.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->startsWith(QLatin1String("orven: ")) &&
                !it->startsWith(QLatin1String("orven: ["))) {
                // 7 is the length of "orven: ", so only orven's own message is shown.
                last = it->mid(7);
                break;
            }
        }
        ui_.message(QStringLiteral("Build all"),
                    last.isEmpty() ? QStringLiteral("The build was stopped.") : last,
                    Icon::Warning);
    }
}

}  // namespace orven::designer
