/*
 * A pane that calls the regular services of a running application. It lists modules and services
 * from a Target snapshot returned by a callback, builds one input field per input data definition,
 * and sends the call by running the orven program as a child process. refresh replaces the
 * snapshot current_ and cascades into moduleChosen and then serviceChosen, which both read that
 * snapshot. send runs at most one process at a time, and finished turns its output into a status
 * headline and a history entry. waitForAnswer lets the event loop run until that call ends.
 */
#include "CommandPane.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "DataDefinitions.h"

namespace orven::designer {

// target_ is called only by refresh, so the combo boxes stay empty until the first refresh.
CommandPane::CommandPane(std::function<Target()> target, QWidget* parent)
    : QWidget(parent), target_(std::move(target)) {
    setObjectName(QStringLiteral("CommandPane"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    module_ = new QComboBox(this);
    module_->setObjectName(QStringLiteral("CommandModule"));
    service_ = new QComboBox(this);
    service_->setObjectName(QStringLiteral("CommandService"));
    auto* refresh = new QPushButton(QStringLiteral("Re&fresh"), this);
    refresh->setObjectName(QStringLiteral("CommandRefresh"));
    row->addWidget(new QLabel(QStringLiteral("Module"), this));
    row->addWidget(module_, 1);
    row->addWidget(new QLabel(QStringLiteral("Service"), this));
    row->addWidget(service_, 1);
    row->addWidget(refresh);
    layout->addLayout(row);
    formBox_ = new QWidget(this);
    form_ = new QFormLayout(formBox_);
    layout->addWidget(formBox_);
    send_ = new QPushButton(QStringLiteral("&Send"), this);
    send_->setObjectName(QStringLiteral("CommandSend"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("CommandStatus"));
    status_->setWordWrap(true);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(send_);
    sendRow->addWidget(status_, 1);
    layout->addLayout(sendRow);
    answer_ = new QPlainTextEdit(this);
    answer_->setObjectName(QStringLiteral("CommandAnswer"));
    answer_->setReadOnly(true);
    layout->addWidget(answer_, 1);
    layout->addWidget(new QLabel(QStringLiteral("History"), this));
    history_ = new QListWidget(this);
    history_->setObjectName(QStringLiteral("CommandHistory"));
    layout->addWidget(history_, 1);
    connect(refresh, &QPushButton::clicked, this, &CommandPane::refresh);
    connect(module_, &QComboBox::currentIndexChanged, this, &CommandPane::moduleChosen);
    connect(service_, &QComboBox::currentIndexChanged, this, &CommandPane::serviceChosen);
    connect(send_, &QPushButton::clicked, this, &CommandPane::send);
    // A history entry shows only "call -> headline"; clicking it shows the full answer stored in
    // its UserRole data.
    connect(history_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        answer_->setPlainText(item->data(Qt::UserRole).toString());
    });
}

void CommandPane::refresh() {
    const QString chosen = module_->currentText();
    current_ = target_();
    // Signals are blocked so that clear and addItem do not run moduleChosen once per change. It
    // runs once, explicitly, at the end.
    module_->blockSignals(true);
    module_->clear();
    for (const ModuleInfo& m : current_.modules) {
        const bool running = current_.running.contains(m.name);
        // The item data holds the bare module name. Modules that are not running are still listed,
        // with a suffix on the shown text only.
        module_->addItem(running ? m.name : m.name + QStringLiteral(" (not running)"), m.name);
    }
    // The earlier text is looked up among the item data. When it is not found, index 0 is chosen,
    // which leaves no selection if the list is empty.
    const int again = module_->findData(chosen);
    module_->setCurrentIndex(again >= 0 ? again : 0);
    module_->blockSignals(false);
    moduleChosen();
}

void CommandPane::moduleChosen() {
    service_->blockSignals(true);
    service_->clear();
    const QString name = module_->currentData().toString();
    for (const ModuleInfo& m : current_.modules) {
        if (m.name != name) {
            continue;
        }
        for (const GroupInfo& g : m.groups) {
            for (const ServiceInfo& s : g.services) {
                // Only services whose type is exactly "regular service" are offered.
                if (s.type == QLatin1String("regular service")) {
                    service_->addItem(s.name);
                }
            }
        }
    }
    service_->blockSignals(false);
    serviceChosen();
}

void CommandPane::serviceChosen() {
    // QFormLayout::removeRow deletes the row's widgets, so the pointers in values_ are stale
    // afterwards and are cleared.
    while (form_->rowCount() > 0) {
        form_->removeRow(0);
    }
    values_.clear();
    const QString module = module_->currentData().toString();
    for (const ModuleInfo& m : current_.modules) {
        for (const GroupInfo& g : m.groups) {
            for (const ServiceInfo& s : g.services) {
                if (m.name != module || s.name != service_->currentText()) {
                    continue;
                }
                // Read as the command line reads them when it sends the request.
                std::vector<frontend::DataDefinition> inputs;
                std::string problem;
                const bool readable =
                    frontend::parseDataDefinitions(s.inputData.toStdString(), inputs, problem);
                for (const frontend::DataDefinition& d : inputs) {
                    const QString type = QString::fromStdString(d.type);
                    const QString name = QString::fromStdString(d.name);
                    auto* edit = new QLineEdit(formBox_);
                    edit->setObjectName(QStringLiteral("CommandValue_") + name);
                    edit->setPlaceholderText(type);
                    form_->addRow(QStringLiteral("%1 (%2)").arg(name, type), edit);
                    values_.push_back(edit);
                }
                if (!readable) {
                    form_->addRow(new QLabel(QStringLiteral("The input data cannot be read: ") +
                                                 QString::fromStdString(problem),
                                             formBox_));
                } else if (values_.empty()) {
                    // A service that parses cleanly but has no definitions gets a note instead of
                    // fields.
                    form_->addRow(
                        new QLabel(QStringLiteral("The service takes no input data."), formBox_));
                }
            }
        }
    }
}

bool CommandPane::choose(const QString& module, const QString& service) {
    const int m = module_->findData(module);
    if (m < 0) {
        return false;
    }
    // A change of index fires moduleChosen, which rebuilds the service list before the service is
    // looked up.
    module_->setCurrentIndex(m);
    const int s = service_->findText(service);
    if (s < 0) {
        return false;
    }
    service_->setCurrentIndex(s);
    // This is called explicitly because choosing the service that is already current fires no
    // signal, yet the form is still rebuilt and emptied.
    serviceChosen();
    return true;
}

void CommandPane::setValues(const QStringList& values) {
    // Values fill the fields in order. Extra values, or extra fields, are left alone.
    for (std::size_t i = 0; i < values_.size() && i < static_cast<std::size_t>(values.size());
         ++i) {
        values_[i]->setText(values[static_cast<qsizetype>(i)]);
    }
}

QStringList CommandPane::history() const {
    QStringList out;
    for (int i = 0; i < history_->count(); ++i) {
        out << history_->item(i)->text();
    }
    return out;
}

void CommandPane::send() {
    // Only one call runs at a time; a send while one is pending is ignored.
    if (call_ != nullptr) {
        return;
    }
    const QString module = module_->currentData().toString();
    const QString service = service_->currentText();
    if (module.isEmpty() || service.isEmpty()) {
        status_->setText(QStringLiteral("Choose a module and one of its services."));
        return;
    }
    // An empty naming value is taken to mean that the application is not running.
    if (current_.naming.isEmpty()) {
        status_->setText(QStringLiteral("The application is not running: run it first."));
        return;
    }
    QStringList arguments{QStringLiteral("call"), module, service};
    QStringList shown;
    for (QLineEdit* edit : values_) {
        shown << edit->text();
    }
    arguments << QStringLiteral("--application") << current_.applicationFile
              << QStringLiteral("--naming") << current_.naming << QStringLiteral("--");
    arguments << shown;
    // For example, the recorded call reads "M.S(1, x)" in the status line and the history.
    sent_ = QStringLiteral("%1.%2(%3)").arg(module, service, shown.join(QStringLiteral(", ")));
    status_->setText(QStringLiteral("Sending %1...").arg(sent_));
    send_->setEnabled(false);
    call_ = new QProcess(this);
    connect(call_, &QProcess::finished, this, &CommandPane::finished);
    call_->start(orvenProgram(), arguments);
    // This blocks for up to 10 seconds. If the program does not start, finished is called directly
    // with exit code -1 and CrashExit, which re-enables Send and records a failed entry.
    if (!call_->waitForStarted(10000)) {
        lastAnswer_ = QStringLiteral("orven cannot be started");
        finished(-1, QProcess::CrashExit);
    }
}

void CommandPane::finished(int exitCode, QProcess::ExitStatus status) {
    // The output is read before the process is released. Setting call_ to null afterwards is what
    // lets send and waitForAnswer see that the call is over.
    const QString out = QString::fromUtf8(call_->readAllStandardOutput());
    const QString err = QString::fromUtf8(call_->readAllStandardError());
    call_->deleteLater();
    call_ = nullptr;
    send_->setEnabled(true);
    // A call succeeds only on a normal exit with code 0.
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    // The run-time support's own log lines carry a time stamp; the reason
    // of a failure is the last of them or orven's message.
    QStringList lines;
    // Standard output comes first and standard error after it, not interleaved, and empty lines
    // are dropped.
    for (const QString& l : (out + err).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        lines << l;
    }
    lastAnswer_ = lines.join(QLatin1Char('\n'));
    // The headline is the first line starting with "status: " or "orven: ". If there is none, it
    // is the first line, and with no output at all it is "no answer".
    QString headline = lines.isEmpty() ? QStringLiteral("no answer") : lines.first();
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1String("status: ")) || l.startsWith(QLatin1String("orven: "))) {
            headline = l;
            break;
        }
    }
    status_->setText(headline);
    // The red colour is set on failure and cleared on the next success.
    status_->setStyleSheet(ok ? QString() : QStringLiteral("color:#b00000"));
    answer_->setPlainText(lastAnswer_);
    auto* item = new QListWidgetItem(QStringLiteral("%1 -> %2").arg(sent_, headline), history_);
    item->setData(Qt::UserRole, lastAnswer_);
    item->setForeground(ok ? Qt::black : Qt::red);
    history_->scrollToBottom();
    emit answered(ok);
}

bool CommandPane::waitForAnswer(int milliseconds) {
    // A negative time never expires, because QDeadlineTimer treats it as forever.
    QDeadlineTimer deadline(milliseconds);
    while (call_ != nullptr && !deadline.hasExpired()) {
        // Nested event loops of 20 ms let the process's finished signal be delivered. The method
        // returns true when no call is pending, including when none was started.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return call_ == nullptr;
}

}  // namespace orven::designer
