// MainForm: the designer's main window. It keeps the menus, the tabs and
// the view state (is a module present, its path, is it modified, the
// selected group and service); its pages (Pages.h) own their controls. The
// codification page, the non-portable page, the service design frame and
// the data frames run their own commands; the rest MainForm connects to its commands. Every
// value it shows is read from the engine (Engine.h) and every edit is
// written back at once.
//
// Names: every window and control carries its design name as objectName.
// Control arrays are named by the array name followed by the index
// ("Check_srvchrs0" ... "Check_srvchrs5", "Option_typeofservice0" ... 2,
// "GP_option_genplat0" ...). The status bar panels are named by their keys
// ("oxaids", "oxaprio"); the entries of the pop-up menus are
// "Popup_groups_add", "Popup_groups_change", "Popup_groups_delete",
// "Popup_srv_add", "Popup_srv_change", "Popup_srv_editcode" and
// "Popup_srv_delete".
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Engine.h"
#include "FormatTransformer.h"
#include "Routines.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabBar;
class QTimer;
class QVBoxLayout;

namespace orven::designer {

class ClickableLabel;
class CodificationPage;
class DataFrame;
class GenerationPage;
class ImplementationPage;
class NonPortablePage;
class StructuralPage;
class SplashWindow;
struct EditorContext;
class TextBox;

class ApplicationWindow;

class MainForm : public QMainWindow {
    Q_OBJECT
  public:
    struct Options {
        // How long the splash window stays at start-up.
        int splashMilliseconds = 2000;
        // Makes the format transformer (by default the outside library).
        TransformerFactory transformer;
    };

    MainForm(Interaction& interaction, Options options);
    ~MainForm() override;

    // Start-up: splash window, the "externals" check, the engine's
    // initialisation and ViewUpdate::Start. False after the critical stop (the
    // window is then closed and must not be shown).
    bool startUp();
    // Shut-down, also run when the window closes: the module is closed
    // (asking what to do with changes) and the engine finalised. Runs once.
    void shutDown();

    Routines& routines() { return routines_; }

    // View state.
    bool oxaPresent() const { return oxaPresent_; }
    const QString& oxaPath() const { return oxaPath_; }
    bool oxaChanged() const { return oxaChanged_; }
    bool eventsSuspended() const { return noEvents_; }
    void setModified();
    void clearModified();
    void suspendEvents() { noEvents_ = true; }
    void resumeEvents() { noEvents_ = false; }
    // What changed, so what the window shows again; the numbers are the
    // view-update codes the designer has always had.
    enum class ViewUpdate {
        Start = 0,                 // start-up: tips, lists and the closed view
        Pages = 1,                 // the tabs chose another page
        ModuleShown = 2,           // a module was created or loaded
        ModuleClosed = 3,          // no module
        GroupSelected = 4,         // the services of the selected group
        ServiceSelected = 5,       // the design of the selected service
        ServiceDetails = 6,        // the selected service changed
        Deportabilization = 7,     // the chosen platform's components
        GeneratorDescription = 8,  // the chosen generator
        GroupDeselected = 10,      // the selected group was deleted
        ServiceDeselected = 12,    // the selected service was deleted
        InputDataButtons = 14,     // Set and Discard follow Auto
        OutputDataButtons = 15,
        ModuleIds = 16,   // the module's name and description changed
        ModulePath = 18,  // the module's file changed
        Language = 19,    // the module's language changed
    };
    void updateView(ViewUpdate code);
    void updateCaption();

    // Module commands.
    void newModule();
    void loadModule();
    // Loads the file as the current module (the part of the load command
    // after the file dialog).
    void loadModuleFromFile(const QString& path);
    // Opens the module file in this window, after closing the current module
    // (asking about its changes); the application window asks for it.
    void openModuleFile(const QString& path);
    // The application window (made at its first use).
    ApplicationWindow* showApplicationWindow();
    bool saveModule();
    bool saveModuleAs();
    // The file "Save Module As..." proposes: the module's own file, else its
    // name with ".oxa" in the working directory.
    QString proposedModuleFile() const;
    // The module files last loaded or saved, newest first (File > Recent
    // Modules); kept in the user's settings.
    static constexpr int kRecentModules = 8;
    static QStringList recentModules();
    void rememberRecent(const QString& path);
    void fillRecentMenu();
    void openRecent(const QString& path);
    // A window size no larger than the screen the window is on leaves room for.
    QSize fittedToScreen(QSize wanted) const;
    void closeModule() { closeModuleAsking(true); }
    void quit();
    bool closeModuleAsking(bool checkDeportabilization);
    bool prepareGeneralInfoForSave();
    void changeModuleIds();
    void changeModulePriority();
    void extractExternalsFromDsp();
    void checkChangedExternals(int kind, const QString& caption);
    void interpretCompactedText();
    void transformFormats();
    void showAbout();

    // Structural design page.
    // The selected group and service on the codification page.
    void showSelectedServiceName();
    void groupSelected();
    void serviceSelected();
    QString selectedGroup() const;
    QString selectedService() const;
    // The selected service in the engine.
    engine::Service selected() const;

    StructuralPage* structuralPage() const { return structural_; }
    NonPortablePage* nonPortablePage() const { return nonPortable_; }

    // Shows the entries of a kind whose files changed (the external objects
    // dialog) and reports whether the module was changed. Without it the
    // check asks its question and changes nothing.
    std::function<bool(int kind, const QString& caption)> reloadChangedExternals;

    // ---- Code editor, external objects and generation (CodeSections.cpp) ----
    // The module code-section buttons: 0 public definitions, 1 internal
    // status, 2 auxiliary logic, 3 startup, 4 pre-ending, 5 post-ending logic.
    void editModuleSection(int section, int caretLine = 0);
    // The server code of the selected service.
    void editServiceCode(int caretLine = 0);
    // Opens the code a build message's origin names ("service Group::name,
    // line N" or "[Startup Logic], line N") with the caret on that line;
    // false when the origin names nothing of the module.
    bool openCodeAt(const QString& origin);
    // The external objects of a kind (Dialog_externalobjects); true when
    // the module was changed, which marks it modified.
    bool showExternalObjects(int kind, const QString& caption);
    // What the code editor needs from this window.
    EditorContext editorContext();
    GenerationPage* generationPage() const { return generation_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildMenus();
    void buildPages();
    // The four pages in the order of the client area.
    std::array<QWidget*, 4> pages() const;
    // The commands behind the controls of each page.
    void connectStructuralPage();
    void buildStatusBar();
    void criticalStop();

    void showModule();         // ViewUpdate::ModuleShown
    void moduleClosed();       // ViewUpdate::ModuleClosed
    void pageVisibility();     // ViewUpdate::Pages
    void startView();          // ViewUpdate::Start
    void groupDeselected();    // ViewUpdate::GroupDeselected
    void serviceDeselected();  // ViewUpdate::ServiceDeselected
    void dataButtonsFollowAuto(DataFrame* frame);
    // No service shown: its design, its data and its codification hidden.
    void hideServiceDesign();
    // The pop-up entries that act on the selected service.
    void enableServiceCommands(bool enabled);
    void showModuleIds();    // ViewUpdate::ModuleIds
    void languageRefresh();  // ViewUpdate::Language
    void loadSucceeded(const QString& path, bool checkExternals);
    // A module file of an older format: transformed to the newest (the log
    // shown) and loaded again.
    void transformAndReload(const QString& path);
    bool saveTo(const QString& path);
    // Connects the code-section, service-code and external buttons and adds
    // the generation part of the implementation page (CodeSections.cpp).
    void buildCodeAndGeneration();

    Routines routines_;
    Options options_;

    // View state.
    bool oxaPresent_ = false;
    QString oxaPath_;
    bool oxaChanged_ = false;
    bool noEvents_ = false;
    qint16 oxaRelprioOld_ = -1;
    bool timerEnd_ = false;
    bool engineReady_ = false;
    bool shutDown_ = false;

    std::unique_ptr<SplashWindow> splash_;
    QTimer* timer1_ = nullptr;

    // Menus.
    QAction* fileNew_ = nullptr;
    QAction* fileClose_ = nullptr;
    QAction* fileLoad_ = nullptr;
    QAction* fileSaveAs_ = nullptr;
    QAction* fileSave_ = nullptr;
    QAction* fileQuit_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QString version_;
    QAction* editAddGroup_ = nullptr;
    QAction* editNewService_ = nullptr;
    QAction* toolsCompact_ = nullptr;
    QAction* toolsExtractDsp_ = nullptr;
    QAction* toolsTransformer_ = nullptr;
    ApplicationWindow* applicationWindow_ = nullptr;
    QMenu* popupGroups_ = nullptr;
    QMenu* popupServices_ = nullptr;
    QAction* popGroupAdd_ = nullptr;
    QAction* popGroupChange_ = nullptr;
    QAction* popGroupDelete_ = nullptr;
    QAction* popServiceAdd_ = nullptr;
    QAction* popServiceChange_ = nullptr;
    QAction* popServiceEditCode_ = nullptr;
    QAction* popServiceDelete_ = nullptr;

    // Tabs, pages and status bar.
    QTabBar* tabStrip1_ = nullptr;
    QTabBar* tabStrip2_ = nullptr;
    StructuralPage* structural_ = nullptr;
    CodificationPage* codification_ = nullptr;
    NonPortablePage* nonPortable_ = nullptr;
    ImplementationPage* implementation_ = nullptr;
    ClickableLabel* panelIds_ = nullptr;
    ClickableLabel* panelPriority_ = nullptr;
    ClickableLabel* imageModified_ = nullptr;
    ClickableLabel* image1_ = nullptr;
    GenerationPage* generation_ = nullptr;
};

}  // namespace orven::designer
