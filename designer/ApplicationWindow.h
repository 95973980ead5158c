// The application window: an application composed of module files in
// conceptual units, the priorities of the whole application and the system
// diagram; saved to and opened from an application file (.oxapp).
#pragma once

#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "ApplicationFile.h"
#include "OrvenTool.h"

class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orven::designer {

class ApplicationRun;
class CommandPane;
class Interaction;
class SystemDiagram;

class ApplicationWindow : public QMainWindow {
    Q_OBJECT
  public:
    ApplicationWindow(Interaction& interaction, QWidget* parent = nullptr);
    // Stops whatever of the application still runs.
    ~ApplicationWindow() override;

    const frontend::Application& application() const { return application_; }
    const QString& filePath() const { return path_; }
    bool modified() const { return modified_; }
    SystemDiagram* diagram() const { return diagram_; }
    ApplicationRun* runPage() const { return run_; }
    CommandPane* commandPage() const { return command_; }
    QTabWidget* tabs() const { return tabs_; }
    QTreeWidget* moduleTree() const { return modules_; }
    QTreeWidget* priorityTree() const { return priorities_; }
    // The modules as read for the diagram, in the order of the application.
    const std::vector<ModuleInfo>& moduleInfos() const { return infos_; }

    // The commands of the menus and buttons; file names and texts are asked
    // through the interaction.
    void newApplication();
    bool openApplication();
    bool openFile(const QString& path);
    bool save();
    bool saveAs();
    bool saveTo(const QString& path);
    void addUnit();
    void addModule();
    bool addModuleFile(const QString& file, int unit);
    void removeSelected();
    void moveSelected(int step);
    void setModulePriority();
    bool calculatePriorities();
    void exportDiagram(bool svg);
    // The priority string of a module after the last calculation (empty
    // before).
    QString priorityString(const QString& module) const;

  signals:
    // A double click on the diagram asks for the module to be opened.
    void openModuleRequested(const QString& file);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Selection {
        int unit = -1;
        int module = -1;
    };
    void buildMenus();
    QWidget* buildComposer();
    QWidget* buildDiagramPage();
    Selection selection() const;
    void select(Selection s);
    void changed();
    void showApplication();
    void refreshModules();
    void clearPriorities();
    bool keepChanges();
    void warn(const QString& title, const QString& text);
    // The application as a file for orven (module paths absolute), written
    // into the window's scratch directory; empty after telling the problem.
    QString scratchFile(const QString& title);

    Interaction& ui_;
    frontend::Application application_;
    QString path_;
    bool modified_ = false;
    bool filling_ = false;
    std::vector<ModuleInfo> infos_;
    std::vector<std::pair<QString, QString>> strings_;  // module name, priority string
    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
    QSpinBox* offset_ = nullptr;
    QTreeWidget* modules_ = nullptr;
    QTreeWidget* priorities_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    SystemDiagram* diagram_ = nullptr;
    ApplicationRun* run_ = nullptr;
    CommandPane* command_ = nullptr;
    std::unique_ptr<QTemporaryDir> scratch_;
};

}  // namespace orven::designer
