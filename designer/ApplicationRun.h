// The build and run page of the application window. Building and running an
// application never happens in the designer's process (its engine holds the
// user's module): "orven app build" and "orven app run --commands" run as
// child processes in process groups of their own, and this page reads their
// lines: progress and build errors, then each program's status and log.
// Cancel and Stop end the whole group; the children are told by the system
// when the designer dies.
#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace orven::designer {

class Interaction;

class ApplicationRun : public QWidget {
    Q_OBJECT
  public:
    enum class Phase { Idle, Building, Running, Stopping };

    // applicationFile gives the application file to hand to orven (written
    // for the purpose), empty with the problem told to the user.
    ApplicationRun(Interaction& interaction, std::function<QString()> applicationFile,
                   QWidget* parent = nullptr);
    ~ApplicationRun() override;

    Phase phase() const { return phase_; }
    QString outputDirectory() const;
    void setOutputDirectory(const QString& directory);

    void generate() { startBuild(false); }
    void build() { startBuild(true); }
    void cancel();
    void run();
    void stopAll();
    void restart(const QString& module);

    // What the page shows, for the tests and the command pane.
    QString status(const QString& module) const;  // "starting", "bound", "exited with N"
    QStringList modules() const { return order_; }
    QString log(const QString& module) const;
    // Brings the log of a module to the front.
    void showLog(const QString& module);
    QString namingReference() const { return naming_; }
    QListWidget* errorList() const { return errors_; }
    QProgressBar* progress() const { return progress_; }
    // Waits (running the event loop) until the child has ended.
    bool waitForIdle(int milliseconds);

  signals:
    void phaseChanged(Phase phase);
    // A module's status changed; the naming reference is known once running.
    void statusChanged(const QString& module, const QString& status);

  private:
    void startBuild(bool compile);
    void startChild(const QStringList& arguments, Phase phase);
    void readOutput();
    void readErrors();
    void line(const QString& text, bool fromErrors);
    void takeLines(QByteArray& buffer, const QByteArray& more, bool error);
    void childEnded(int exitCode, QProcess::ExitStatus status);
    void setPhase(Phase phase);
    void setStatus(const QString& module, const QString& status);
    QPlainTextEdit* logOf(const QString& module);
    void signalGroup(int signal);

    Interaction& ui_;
    std::function<QString()> applicationFile_;
    QProcess* child_ = nullptr;
    Phase phase_ = Phase::Idle;
    QByteArray outBuffer_;
    QByteArray errBuffer_;
    int steps_ = 0;
    int stepsPerModule_ = 3;
    QString naming_;
    QStringList order_;
    QHash<QString, QString> status_;
    QHash<QString, QPlainTextEdit*> logs_;
    QLineEdit* directory_ = nullptr;
    QPushButton* generate_ = nullptr;
    QPushButton* build_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* restart_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* state_ = nullptr;
    QListWidget* errors_ = nullptr;
    QTableWidget* table_ = nullptr;
    QTabWidget* logTabs_ = nullptr;
    QPlainTextEdit* toolLog_ = nullptr;
};

}  // namespace orven::designer
