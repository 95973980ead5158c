// The pages of the main window and their large frames, each a widget that
// builds and owns its controls (every control with its design name as
// objectName). A page given the main window runs its own commands, asking
// the window for its dialogs, its modified mark and its view updates; the
// others MainForm connects to its commands and fills from the engine.
#pragma once

#include <QGroupBox>
#include <QWidget>
#include <array>
#include <vector>

#include "Widgets.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QVBoxLayout;

namespace orven::designer {

class FlagDialog;
class MainForm;
class Routines;

// The input or the output data of a service (ODL text, Set, Discard,
// Auto). The caption is a label that asks for the ODL help. Set writes the
// text to the selected service, Discard reads it again; with Auto every
// edit is written at once.
class DataFrame : public QGroupBox {
    Q_OBJECT
  public:
    struct Names {
        const char* frame;
        const char* label;
        const char* caption;
        const char* text;
        const char* set;
        const char* discard;
        const char* automatic;
    };
    // kind: 1 the input data, 2 the output data (the service's section).
    DataFrame(MainForm& form, int kind, const Names& names, QWidget* parent);

    // The text of the selected service's section.
    void reload();

    TextBox* text = nullptr;
    QPushButton* set = nullptr;
    QPushButton* discard = nullptr;
    QCheckBox* automatic = nullptr;

  signals:
    void helpRequested();

  private:
    void store();
    void discardEdits();
    void automaticToggled();
    void edited();

    MainForm& form_;
    int kind_;
};

// The design of the selected service: its type, the signal it handles, its
// relative priority and its characteristics (Frame_serv).
class ServiceDesignFrame : public QGroupBox {
    Q_OBJECT
  public:
    ServiceDesignFrame(MainForm& form, QWidget* parent);

    // The checked type (0 when none is).
    int selectedType() const;
    // The characteristics of a service of the type, and the priority
    // controls they leave.
    void showCharacteristics(int type, const QString& chars);
    // The priority shown is read again from the service.
    void forgetShownPriority() { shownPriority_ = -1; }
    // "Get signal...": an event of this module or of another module's
    // file (on which the module then depends), or a notification of this
    // module, for the handler of the selected service.
    void takeSignal();

    // Type of service: the buttons' ids are the types 0, 1 and 2.
    QButtonGroup* typeGroup = nullptr;
    std::array<QRadioButton*, 3> types{};
    // Signal handler.
    QGroupBox* handlerFrame = nullptr;
    QPushButton* getSignal = nullptr;
    QLineEdit* signalCode = nullptr;
    QLabel* moduleLabel = nullptr;
    QLineEdit* module = nullptr;
    // Relative priority: the text and a scroll bar running the other way.
    QLabel* priorityLabel = nullptr;
    QLineEdit* priority = nullptr;
    QScrollBar* priorityScroll = nullptr;
    QLabel* dynamicLabel = nullptr;
    // Characteristics, in the order of the engine's six characters.
    QGroupBox* characteristicsFrame = nullptr;
    std::array<QCheckBox*, 6> characteristics{};

  private:
    QWidget* buildTypes();
    QWidget* buildHandler();
    QLayout* buildPriority();
    QWidget* buildCharacteristics();
    void connectCommands();

    void typeClicked(int type);
    void characteristicClicked(int index);
    void relativePriorityTyped();
    void relativePriorityScrolled(int position);
    void handlerCodeEdited();
    void handlerModuleEdited();
    // The parts of takeSignal; a signal chosen in the list of defined
    // signals and read (false when none is chosen or the read fails, which
    // shows title and error).
    void takeOwnEvent();
    void takeOtherModuleEvent();
    void takeNotification();
    bool chooseDefinedSignal(const QString& title, const QString& error, QString& name,
                             QString& kind);
    void dependOnModule(const QString& module);

    MainForm& form_;
    Routines& routines_;
    qint16 shownPriority_ = -1;
};

// The structural design page (Frame_Structural): the module's names and
// lists, the groups, the services and the selected service's design and
// data.
class StructuralPage : public QWidget {
    Q_OBJECT
  public:
    StructuralPage(MainForm& form, QWidget* parent);

    // The design and the data of the selected service, read from the
    // engine.
    void showServiceDesign();
    // ViewUpdate::ServiceDetails: the handler, the characteristics and the
    // data frames of the selected service again.
    void refreshServiceDetails();
    // The groups of the module in the list.
    void fillGroups();
    // The services of the group in the list, titled with it.
    void showServicesOf(const QString& group);
    // The group and service commands of the menus: each asks what it needs,
    // changes the module and the lists, and marks the module modified.
    void addGroup();
    void newService();
    void renameGroup();
    void deleteGroup();
    void renameService();
    void deleteService();

    // Module's design.
    QGroupBox* generals = nullptr;
    ClickableLabel* moduleName = nullptr;
    ClickableLabel* moduleDescription = nullptr;
    QPushButton* predefinitions = nullptr;
    QPushButton* signalList = nullptr;
    QPushButton* dependencyList = nullptr;
    QPushButton* generalInfo = nullptr;
    // Groups and services.
    QGroupBox* groupsFrame = nullptr;
    QListWidget* groups = nullptr;
    QGroupBox* servicesFrame = nullptr;
    QListWidget* services = nullptr;
    // The selected service.
    ServiceDesignFrame* design = nullptr;
    DataFrame* input = nullptr;
    DataFrame* output = nullptr;

    // The general information dialog ("General...").
    void showGeneralInfo();

  private:
    QWidget* buildGenerals();
    QLayout* buildLists();
    // The module's signals, dependencies and general information; the
    // module is marked modified when the dialog changed it.
    void showDefinedSignals();
    void showDependencies();
    void showModuleDialog(FlagDialog& dialog);
    // The data frames a service of the type with the characteristics has.
    void showDataFrames(int type, const QString& chars);
    // The selected service's characteristics (six blanks when unread).
    QString readCharacteristics(bool* ok) const;

    MainForm& form_;
};

// The codification page (Frame_Codification): the language and the
// code-section buttons of the module and of the selected service.
class CodificationPage : public QWidget {
    Q_OBJECT
  public:
    CodificationPage(MainForm& form, QWidget* parent);

    // The languages the engine names, then "- None -" (chosen).
    void fillLanguages();
    // The module's language chosen in the list ("- None -" when it has none).
    void showModuleLanguage();

    QGroupBox* languageFrame = nullptr;
    QComboBox* language = nullptr;
    QGroupBox* sectionsFrame = nullptr;
    QPushButton* globalData = nullptr;
    QPushButton* globalCode = nullptr;
    QPushButton* editStartup = nullptr;
    QPushButton* editPreEnding = nullptr;
    QPushButton* editPostEnding = nullptr;
    QGroupBox* serviceFrame = nullptr;
    QLabel* selectedService = nullptr;
    QPushButton* editCode = nullptr;

  private:
    // A language chosen in the list: set as the module's (asking first when
    // it replaces another one), or the module's shown again.
    void languageChosen(int position);

    MainForm& form_;
};

// The non-portable page (Frame_NonPortable): the deportabilization of the
// module's codification per platform.
class NonPortablePage : public QWidget {
    Q_OBJECT
  public:
    NonPortablePage(MainForm& form, QWidget* parent);

    // One option a platform the engine names.
    void createPlatformOptions();
    // ViewUpdate::Deportabilization: the count of every platform and the
    // components of the chosen one (the first when none is chosen).
    void refresh();
    // The chosen platform; -1 when none is.
    int chosenPlatform() const;
    // The commands of the buttons.
    void removeComponents();
    void clearPlatform();
    void backupDeportabilization();
    void restoreDeportabilization();
    void clearAllDeportabilization();

    QGroupBox* frame = nullptr;
    // The platform options are added when the engine names the platforms;
    // their ids are the platform numbers.
    QVBoxLayout* platformOptions = nullptr;
    QButtonGroup* platformGroup = nullptr;
    std::vector<QRadioButton*> platformButtons;
    QListWidget* components = nullptr;
    QComboBox* componentChoice = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* backup = nullptr;
    QPushButton* restore = nullptr;
    QPushButton* clearAll = nullptr;

  private:
    void platformClicked();
    void componentChosen(int entry);
    void fillPlatform(int platform);

    MainForm& form_;
};

// The implementation page (Frame_Implementation): the external objects'
// buttons; the generation part is added below them.
class ImplementationPage : public QWidget {
    Q_OBJECT
  public:
    explicit ImplementationPage(QWidget* parent = nullptr);

    QGroupBox* externalsFrame = nullptr;
    QPushButton* external = nullptr;
    QPushButton* externalCode = nullptr;
    QPushButton* externalPassive = nullptr;
};

}  // namespace orven::designer
