// The construction of the main window's pages and frames. The layouts, the
// captions, the tips and the design names are those the windows have always
// had; the tests find the controls by their names.
#include "Pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>

#include "MainForm.h"

namespace orven::designer {

namespace {

// kCharNames and kCharTips are parallel arrays. buildCharacteristics indexes both with k from 0 to
// 5, so any change to them must keep six entries in each.
const char* const kCharNames[6] = {"REENTRANT", "MONITOR",       "MODIFIER",
                                   "PERMANENT", "UNPRIORITIZED", "PRIORITIZED"};
const char* const kCharTips[6] = {
    "The service will run concurrently with other reentrants. Take care of deadlocks!",
    "The service logic starts after the startup of the module, automatically",
    "The service modifies the internal status of the module",
    "The service logic is automatically repeated in an endless loop",
    "The service priority is ignored; the logic will run at the lowest priority",
    "The service priority is ignored; the service logic will run at the highest priority"};

// A page fills the main window's client area without margins.
QVBoxLayout* pageLayout(QWidget* page, const char* name) {
    page->setObjectName(QString::fromLatin1(name));
    // The zero margins let the page fill the main window's client area edge to edge.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

// ---- Data frame -------------------------------------------------------------------

DataFrame::DataFrame(MainForm& form, int kind, const Names& names, QWidget* parent)
    : QGroupBox(parent), form_(form), kind_(kind) {
    // names gives the group box, each control and the caption text. Input and output frames differ
    // only in these values and in kind.
    setObjectName(QString::fromLatin1(names.frame));
    auto* l = new QGridLayout(this);
    auto* label = named<ClickableLabel>(names.label, QString::fromLatin1(names.caption), this);
    // Clicking the caption emits helpRequested instead of taking any action here.
    label->setToolTip(QStringLiteral("Click to view ODL help"));
    label->setCursor(Qt::PointingHandCursor);
    connect(label, &ClickableLabel::clicked, this, &DataFrame::helpRequested);
    text = named<TextBox>(names.text, this);
    // A fixed-pitch font keeps the ODL text aligned.
    text->setFont(QFont(QStringLiteral("Monospace")));
    set = namedButton(this, names.set, "Set");
    discard = namedButton(this, names.discard, "Discard");
    automatic = named<QCheckBox>(names.automatic, QStringLiteral("Auto"), this);
    // The caption and the text span all three columns; row 2 holds Set, Discard and Auto side by
    // side.
    l->addWidget(label, 0, 0, 1, 3);
    l->addWidget(text, 1, 0, 1, 3);
    l->addWidget(set, 2, 0);
    l->addWidget(discard, 2, 1);
    l->addWidget(automatic, 2, 2);
    connect(set, &QPushButton::clicked, this, &DataFrame::store);
    connect(discard, &QPushButton::clicked, this, &DataFrame::discardEdits);
    connect(automatic, &QCheckBox::toggled, this, &DataFrame::automaticToggled);
    // Each change to the text is passed on to edited.
    connect(text, &QPlainTextEdit::textChanged, this, &DataFrame::edited);
}

// ---- Service design frame -----------------------------------------------------------

ServiceDesignFrame::ServiceDesignFrame(MainForm& form, QWidget* parent)
    : QGroupBox(QStringLiteral("Service's Design"), parent),
      form_(form),
      routines_(form.routines()) {
    setObjectName(QStringLiteral("Frame_serv"));
    auto* serv = new QGridLayout(this);
    serv->addWidget(buildTypes(), 0, 0);
    serv->addWidget(buildHandler(), 1, 0);
    serv->addLayout(buildPriority(), 2, 0);
    // The characteristics span rows 0 to 2 of column 1 beside the type, handler and priority rows.
    serv->addWidget(buildCharacteristics(), 0, 1, 3, 1);
    // connectCommands is called only after all four builders have created their controls.
    connectCommands();
}

QWidget* ServiceDesignFrame::buildTypes() {
    auto* typeFrame =
        named<QGroupBox>("frame_typeofservice", QStringLiteral("Type of Service"), this);
    auto* typeLayout = new QVBoxLayout(typeFrame);
    // Each button's group id is the same as its array index and its object-name suffix: 0 Regular,
    // 1 Event Handler, 2 Notification Handler.
    typeGroup = new QButtonGroup(this);
    const char* const typeCaptions[3] = {"Regular Service", "Event Handler",
                                         "Notification Handler"};
    const char* const typeTips[3] = {"Not executed due to the arrival of an event",
                                     "Executed when an event arrives",
                                     "Executed when a notification arrives"};
    for (int t = 0; t < 3; ++t) {
        types[t] = new QRadioButton(QString::fromLatin1(typeCaptions[t]), typeFrame);
        types[t]->setObjectName("Option_typeofservice" + QString::number(t));
        types[t]->setToolTip(QString::fromLatin1(typeTips[t]));
        typeGroup->addButton(types[t], t);
        typeLayout->addWidget(types[t]);
    }
    return typeFrame;
}

QWidget* ServiceDesignFrame::buildHandler() {
    handlerFrame =
        named<QGroupBox>("Frame_betaeventhandler", QStringLiteral("Signal Handler"), this);
    auto* handler = new QGridLayout(handlerFrame);
    getSignal = namedButton(handlerFrame, "Command_wizardevent", "Get signal...");
    auto* labelCode =
        named<QLabel>("Label_codebeta", QStringLiteral("Signal Identifier:"), handlerFrame);
    signalCode = named<QLineEdit>("Text_codebeta", handlerFrame);
    signalCode->setToolTip(QStringLiteral("Identifier of the event"));
    moduleLabel = named<QLabel>("Label_betamodule", QStringLiteral("From Module:"), handlerFrame);
    module = named<QLineEdit>("Text_betamodule", handlerFrame);
    module->setToolTip(QStringLiteral("Module where the event code is defined"));
    handler->addWidget(labelCode, 0, 0);
    handler->addWidget(signalCode, 0, 1);
    handler->addWidget(moduleLabel, 1, 0);
    handler->addWidget(module, 1, 1);
    handler->addWidget(getSignal, 2, 1, Qt::AlignRight);
    // Only the module label and field get keepPlaceWhenHidden, not the signal identifier row or
    // the button.
    for (QWidget* w : {static_cast<QWidget*>(moduleLabel), static_cast<QWidget*>(module)}) {
        keepPlaceWhenHidden(w);
    }
    return handlerFrame;
}

QLayout* ServiceDesignFrame::buildPriority() {
    auto* row = new QHBoxLayout;
    priorityLabel = named<QLabel>("Label_servrelprio", QStringLiteral("Priority:"), this);
    priority = named<QLineEdit>("Text_relprio", this);
    priority->setToolTip(QStringLiteral("Relative priority of the service within its module"));
    priority->setMaximumWidth(80);
    priorityScroll = named<QScrollBar>("VScroll_relprio", Qt::Vertical, this);
    // The scroll bar stands vertically beside the field, spans values 0 to 32767 and is fixed at
    // 40 px high.
    priorityScroll->setRange(0, 32767);
    priorityScroll->setFixedHeight(40);
    dynamicLabel = named<QLabel>("Label_dynprio", QStringLiteral("dynamic"), this);
    row->addWidget(priorityLabel);
    row->addWidget(priority);
    row->addWidget(priorityScroll);
    row->addWidget(dynamicLabel);
    row->addStretch();
    // All four priority controls get keepPlaceWhenHidden.
    for (QWidget* w :
         {static_cast<QWidget*>(priorityLabel), static_cast<QWidget*>(priority),
          static_cast<QWidget*>(priorityScroll), static_cast<QWidget*>(dynamicLabel)}) {
        keepPlaceWhenHidden(w);
    }
    return row;
}

QWidget* ServiceDesignFrame::buildCharacteristics() {
    characteristicsFrame = named<QGroupBox>("Frame_characteristics",
                                            QStringLiteral("Service's Characteristics"), this);
    auto* chars = new QVBoxLayout(characteristicsFrame);
    for (int k = 0; k < 6; ++k) {
        characteristics[k] =
            new QCheckBox(QString::fromLatin1(kCharNames[k]), characteristicsFrame);
        characteristics[k]->setObjectName("Check_srvchrs" + QString::number(k));
        characteristics[k]->setToolTip(QString::fromLatin1(kCharTips[k]));
        chars->addWidget(characteristics[k]);
        keepPlaceWhenHidden(characteristics[k]);
    }
    // The whole frame also gets keepPlaceWhenHidden, not only its six boxes.
    keepPlaceWhenHidden(characteristicsFrame);
    chars->addStretch();
    return characteristicsFrame;
}

// ---- Structural page ----------------------------------------------------------------

StructuralPage::StructuralPage(MainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    auto* layout = pageLayout(this, "Frame_Structural");
    layout->addWidget(buildGenerals());
    auto* body = new QHBoxLayout;
    // The lists take stretch 2 and the right column stretch 5, so the right side gets five
    // sevenths of any extra width.
    body->addLayout(buildLists(), 2);

    auto* right = new QVBoxLayout;
    design = new ServiceDesignFrame(form, this);
    right->addWidget(design);
    // kind 1 and kind 2 tell the two DataFrame instances apart; each has its own design names and
    // caption.
    input = new DataFrame(form, 1,
                          {"Frame_inputdata", "Label1", "Input data (ODL):", "RichTextBox1",
                           "Command_setinputdata", "Command_discardinputdata", "Check_autoin"},
                          this);
    output = new DataFrame(form, 2,
                           {"Frame_outputdata", "Label3", "Output data (ODL):", "RichTextBox2",
                            "Command_setoutputdata", "Command_discardoutputdata", "Check_autoout"},
                           this);
    for (QWidget* w : {static_cast<QWidget*>(design), static_cast<QWidget*>(input),
                       static_cast<QWidget*>(output)}) {
        keepPlaceWhenHidden(w);
    }
    auto* data = new QHBoxLayout;
    data->addWidget(input);
    data->addWidget(output);
    // The data row takes the spare height of the right column, since the trailing stretch has
    // factor 0.
    right->addLayout(data, 1);
    right->addStretch(0);
    body->addLayout(right, 5);
    layout->addLayout(body, 1);
    // These connections must come after buildGenerals, which creates the three buttons.
    connect(signalList, &QPushButton::clicked, this, &StructuralPage::showDefinedSignals);
    connect(dependencyList, &QPushButton::clicked, this, &StructuralPage::showDependencies);
    connect(generalInfo, &QPushButton::clicked, this, &StructuralPage::showGeneralInfo);
}

QWidget* StructuralPage::buildGenerals() {
    generals = named<QGroupBox>("Frame_oxagenerals", QStringLiteral("Module's Design"), this);
    auto* grid = new QGridLayout(generals);
    auto* titleName =
        named<QLabel>("Label_title_oxaname", QStringLiteral("Module's name:"), generals);
    moduleName = named<ClickableLabel>("Label_oxaname", generals);
    QFont bold = moduleName->font();
    bold.setBold(true);
    moduleName->setFont(bold);
    auto* titleDescr =
        named<QLabel>("Label_title_oxadescr", QStringLiteral("Description:"), generals);
    moduleDescription = named<ClickableLabel>("Label_oxadescr", generals);
    moduleDescription->setWordWrap(true);
    // The Ignored horizontal policy stops a long wrapped description from widening the window; the
    // text wraps to the width it is given.
    moduleDescription->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    predefinitions = namedButton(generals, "Command_predefinitions", "Public defs. (ODL)");
    signalList = namedButton(generals, "Command_betaeventlist", "Defined Signals...");
    signalList->setToolTip(
        QStringLiteral("List of beta events and notifications defined by this module"));
    dependencyList = namedButton(generals, "Command_clientlist", "Deps...");
    dependencyList->setToolTip(QStringLiteral("List of services requested from this module"));
    generalInfo = namedButton(generals, "Command_geninfo", "General...");
    generalInfo->setToolTip(QStringLiteral("Change the general information of the module"));
    grid->addWidget(titleName, 0, 0);
    grid->addWidget(moduleName, 0, 1);
    grid->addWidget(titleDescr, 1, 0, Qt::AlignTop);
    grid->addWidget(moduleDescription, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    auto* row1 = new QHBoxLayout;
    row1->addWidget(predefinitions);
    row1->addWidget(signalList);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(dependencyList);
    row2->addWidget(generalInfo);
    buttons->addLayout(row1);
    buttons->addLayout(row2);
    // The button block sits in column 2 across both rows, while column 1 stretches to take the
    // spare width.
    grid->addLayout(buttons, 0, 2, 2, 1);
    return generals;
}

QLayout* StructuralPage::buildLists() {
    groupsFrame = named<QGroupBox>("Frame_groups", QStringLiteral("Groups of Services"), this);
    auto* groupsLayout = new QVBoxLayout(groupsFrame);
    groups = named<QListWidget>("List_Groups", groupsFrame);
    // With a custom policy, the list emits customContextMenuRequested instead of showing a default
    // menu.
    groups->setContextMenuPolicy(Qt::CustomContextMenu);
    groupsLayout->addWidget(groups);
    servicesFrame = named<QGroupBox>("Frame_services", QStringLiteral("Services"), this);
    auto* servicesLayout = new QVBoxLayout(servicesFrame);
    services = named<QListWidget>("List_Services", servicesFrame);
    services->setContextMenuPolicy(Qt::CustomContextMenu);
    servicesLayout->addWidget(services);
    auto* lists = new QVBoxLayout;
    // The services list gets twice the spare height of the groups list.
    lists->addWidget(groupsFrame, 1);
    lists->addWidget(servicesFrame, 2);
    return lists;
}

// ---- Codification page --------------------------------------------------------------

CodificationPage::CodificationPage(MainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    auto* layout = pageLayout(this, "Frame_Codification");
    languageFrame =
        named<QGroupBox>("Frame_codlang", QStringLiteral("Codification Language"), this);
    auto* lang = new QHBoxLayout(languageFrame);
    language = named<QComboBox>("Combo_lang", languageFrame);
    language->setMinimumWidth(240);
    lang->addWidget(language);
    lang->addStretch();
    layout->addWidget(languageFrame);

    sectionsFrame =
        named<QGroupBox>("Frame_oxacodeedition", QStringLiteral("Module's Codification"), this);
    auto* sections = new QGridLayout(sectionsFrame);
    globalData = namedButton(sectionsFrame, "Command_globaldata", "Internal Status");
    globalCode = namedButton(sectionsFrame, "Command_globalcode", "Auxiliary logic");
    editStartup = namedButton(sectionsFrame, "Command_editstartup", "Startup logic");
    editPreEnding = namedButton(sectionsFrame, "Command_editpreending", "Pre-Ending logic");
    editPostEnding = namedButton(sectionsFrame, "Command_editpostending", "Post-Ending logic");
    sections->addWidget(globalData, 0, 0);
    sections->addWidget(globalCode, 0, 1);
    sections->addWidget(editStartup, 1, 0);
    sections->addWidget(editPreEnding, 1, 1);
    sections->addWidget(editPostEnding, 1, 2);
    layout->addWidget(sectionsFrame);

    serviceFrame = named<QGroupBox>("Frame_servicecodification",
                                    QStringLiteral("Service's Codification"), this);
    auto* service = new QHBoxLayout(serviceFrame);
    service->addWidget(new QLabel(QStringLiteral("Service Selected:"), serviceFrame));
    selectedService = named<QLabel>("LabelSrvSelected", serviceFrame);
    service->addWidget(selectedService, 1);
    editCode = namedButton(serviceFrame, "Command_editcode", "Edit Routine Codification...");
    service->addWidget(editCode);
    layout->addWidget(serviceFrame);
    layout->addStretch();
    // activated fires only on a user choice and not on setCurrentIndex, which is why the
    // programmatic changes in fillLanguages do not reach languageChosen.
    connect(language, &QComboBox::activated, this, &CodificationPage::languageChosen);
}

// ---- Non-portable page --------------------------------------------------------------

NonPortablePage::NonPortablePage(MainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    auto* layout = pageLayout(this, "Frame_NonPortable");
    frame =
        named<QGroupBox>("Frame_compilationdata",
                         QStringLiteral("Deportabilization of the Module's Codification"), this);
    auto* grid = new QGridLayout(frame);
    platformOptions = new QVBoxLayout;
    // The group starts empty; createPlatformOptions adds one exclusive radio button per platform
    // later.
    platformGroup = new QButtonGroup(this);
    platformGroup->setExclusive(true);
    grid->addLayout(platformOptions, 0, 0, 3, 1);
    components = named<QListWidget>("GP_list_deportabilization", frame);
    // In MultiSelection mode each click toggles a row, so removeComponents can act on several rows
    // at once.
    components->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->addWidget(components, 0, 1, 1, 2);
    auto* label5 = named<QLabel>("Label5", QStringLiteral("Add Component:"), frame);
    componentChoice = named<QComboBox>("GP_combo_select", frame);
    grid->addWidget(label5, 1, 1);
    grid->addWidget(componentChoice, 1, 2);
    auto* buttons = new QHBoxLayout;
    clear = namedButton(frame, "Command_clearplatform", "Clear");
    remove = namedButton(frame, "Command_removedeportabilization", "Remove");
    backup = namedButton(frame, "Command_backupsupport", "Backup");
    restore = namedButton(frame, "Command_restoresupport", "Restore");
    clearAll = namedButton(frame, "Command_clearconfiguration", "Clear All");
    for (QPushButton* b : {clear, remove, backup, restore, clearAll}) {
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(frame, 1);
    // idClicked fires only on a user click; platformClicked ignores the id and relies on the
    // checked button.
    connect(platformGroup, &QButtonGroup::idClicked, this, &NonPortablePage::platformClicked);
    connect(componentChoice, &QComboBox::activated, this, &NonPortablePage::componentChosen);
    // A table of button and member pairs wires all five commands in the single loop below.
    const std::pair<QPushButton*, void (NonPortablePage::*)()> commands[] = {
        {clear, &NonPortablePage::clearPlatform},
        {remove, &NonPortablePage::removeComponents},
        {backup, &NonPortablePage::backupDeportabilization},
        {restore, &NonPortablePage::restoreDeportabilization},
        {clearAll, &NonPortablePage::clearAllDeportabilization},
    };
    for (const auto& [button, command] : commands) {
        connect(button, &QPushButton::clicked, this, command);
    }
}

// ---- Implementation page ------------------------------------------------------------

ImplementationPage::ImplementationPage(QWidget* parent) : QWidget(parent) {
    // The three buttons are only built here; this constructor connects none of them.
    auto* layout = pageLayout(this, "Frame_Implementation");
    externalsFrame =
        named<QGroupBox>("Frame3", QStringLiteral("Additional Implementation Dependencies"), this);
    auto* ext = new QHBoxLayout(externalsFrame);
    external = namedButton(externalsFrame, "Command_external", "External including");
    externalCode = namedButton(externalsFrame, "Command_extcode", "External compiling/linking");
    externalPassive = namedButton(externalsFrame, "Command_extpassive", "External passive");
    ext->addWidget(external);
    ext->addWidget(externalCode);
    ext->addWidget(externalPassive);
    layout->addWidget(externalsFrame);
    layout->addStretch();
}

}  // namespace orven::designer
