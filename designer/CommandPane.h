// The command page of the application window: a regular service of a
// running module, a form of its input data built from its data definitions,
// and the request sent through "orven call" (the run-time support's dynamic
// invocation, in a process of its own); the status, output data and time of
// every request stay in a history.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "OrvenTool.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orven::designer {

class CommandPane : public QWidget {
    Q_OBJECT
  public:
    struct Target {
        QString naming;           // the naming service's reference
        QString applicationFile;  // for the data definitions
        std::vector<ModuleInfo> modules;
        QStringList running;  // modules bound now
    };
    CommandPane(std::function<Target()> target, QWidget* parent = nullptr);

    // Fills the module list again from the target.
    void refresh();
    bool choose(const QString& module, const QString& service);
    void setValues(const QStringList& values);
    void send();
    bool busy() const { return call_ != nullptr; }
    // The last answer as orven gave it, and the history, newest last.
    QString lastAnswer() const { return lastAnswer_; }
    QStringList history() const;
    bool waitForAnswer(int milliseconds);

  signals:
    void answered(bool ok);

  private:
    void moduleChosen();
    void serviceChosen();
    void finished(int exitCode, QProcess::ExitStatus status);

    std::function<Target()> target_;
    Target current_;
    QComboBox* module_ = nullptr;
    QComboBox* service_ = nullptr;
    QFormLayout* form_ = nullptr;
    QWidget* formBox_ = nullptr;
    std::vector<QLineEdit*> values_;
    QPushButton* send_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* answer_ = nullptr;
    QListWidget* history_ = nullptr;
    QProcess* call_ = nullptr;
    QString sent_;
    QString lastAnswer_;
};

}  // namespace orven::designer
