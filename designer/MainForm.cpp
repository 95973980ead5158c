// The main window: its construction, start-up and shut-down, the caption,
// the view updates and the module commands.
#include "MainForm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ApplicationWindow.h"
#include "Engine.h"
#include "GenerationPage.h"
#include "Pages.h"
#include "SmallDialogs.h"
#include "StartupWindows.h"
#include "Texts.h"
#include "TransformerDialog.h"
#include "Widgets.h"
#include "orven.h"

namespace orven::designer {

namespace {

// Adds an action with the Latin-1 caption as its text, where "&" marks the mnemonic, and the name
// as its object name, so findChild can find the action.
QAction* addEntry(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

// Menus are built before the pages: their lambdas read structural_ only when triggered, so the
// page needn't exist yet. The resize and caption come last, once every widget they depend on
// exists.
MainForm::MainForm(Interaction& interaction, Options options)
    : routines_(interaction, this), options_(std::move(options)) {
    setObjectName(QStringLiteral("MainForm"));
    // With no factory given, the library transformer is used; transformAndReload and
    // transformFormats each call the factory for a transformer of their own.
    if (!options_.transformer) {
        options_.transformer = [] { return std::make_unique<LibraryTransformer>(); };
    }
    // A repeating timer; each timeout sets timerEnd_, which startUp reads to know the splash has
    // been shown for its minimum time.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(false);
    connect(timer1_, &QTimer::timeout, this, [this] { timerEnd_ = true; });
    buildMenus();
    buildPages();
    buildStatusBar();
    buildCodeAndGeneration();
    resize(fittedToScreen(QSize(1100, 760)));
    updateCaption();
}

// Finalizes the engine only if startUp started it and shutDown has not already finalized it; both
// clear engineReady_, so the engine is finalized at most once.
MainForm::~MainForm() {
    if (engineReady_) {
        FinalizeOrvenInterface();
        engineReady_ = false;
    }
}

// ---- Construction -----------------------------------------------------

void MainForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    fileNew_ = addEntry(file, "FileMenu_new", "&New module...");
    fileClose_ = addEntry(file, "File_close", "&Close Module");
    file->addSeparator();
    fileLoad_ = addEntry(file, "FileMenu_load", "&Load module...");
    fileSaveAs_ = addEntry(file, "FileMenu_save", "&Save Module As...");
    fileSave_ = addEntry(file, "FileMenu_saveauto", "Sa&ve Module...");
    file->addSeparator();
    // Filled from the settings at once, so modules from earlier sessions are offered before any
    // module is opened.
    recentMenu_ = file->addMenu(QStringLiteral("&Recent Modules"));
    recentMenu_->setObjectName(QStringLiteral("FileMenu_recent"));
    fillRecentMenu();
    file->addSeparator();
    fileQuit_ = addEntry(file, "FileMenu_quit", "&Quit");

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    editAddGroup_ = addEntry(edit, "EditMenu_addGroup", "Add a new &Group of Services...");
    editNewService_ = addEntry(edit, "EditMenu_newserv", "Add a new Service...");

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Toolsmenu"));
    toolsCompact_ = addEntry(tools, "ToolsMenu_compact", "&Interpret compacted text...");
    toolsExtractDsp_ =
        addEntry(tools, "Toolsmenu_extractexternaldsp", "&Extract external code from .DSP...");
    toolsTransformer_ = addEntry(tools, "Toolsmenu_transformer", "&Transform .oxa formats...");
    tools->addSeparator();
    // This entry is not kept in a member: it stays enabled whatever the module's state.
    connect(addEntry(tools, "Toolsmenu_application", "&Application..."), &QAction::triggered, this,
            &MainForm::showApplicationWindow);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpmenu"));
    QAction* designerHelp = addEntry(help, "helpmenu_designer", "Help on the &Designer...");
    designerHelp->setShortcut(QKeySequence::HelpContents);
    QAction* odl = addEntry(help, "helpmenu_odl", "Help on ODL...");
    QAction* atoms = addEntry(help, "helpmenu_quenoratoms", "Help on Quenor Atoms...");
    help->addSeparator();
    QAction* voxl = addEntry(help, "helpmenu_voxl", "Help on the VOXL Robotics Programming Tools");
    help->addSeparator();
    QAction* about = addEntry(help, "helpmenu_about", "&About...");

    // The two context menus are parented to the form but not added to the menu bar; their titles
    // never appear in the bar.
    popupGroups_ = new QMenu(QStringLiteral("__Group of Services"), this);
    popupGroups_->setObjectName(QStringLiteral("Popup_groups"));
    popGroupAdd_ = addEntry(popupGroups_, "Popup_groups_add", "Add new group");
    popGroupChange_ = addEntry(popupGroups_, "Popup_groups_change",
                               "Change name and description of selected group...");
    popGroupDelete_ = addEntry(popupGroups_, "Popup_groups_delete", "Delete selected group");
    popupServices_ = new QMenu(QStringLiteral("__Services"), this);
    popupServices_->setObjectName(QStringLiteral("Popup_srv"));
    popServiceAdd_ = addEntry(popupServices_, "Popup_srv_add", "Add new service");
    popServiceChange_ = addEntry(popupServices_, "Popup_srv_change",
                                 "Change name and description of selected service");
    popServiceEditCode_ = addEntry(popupServices_, "Popup_srv_editcode", "Edit Codification...");
    popServiceDelete_ = addEntry(popupServices_, "Popup_srv_delete", "Delete selected service");

    connect(fileNew_, &QAction::triggered, this, &MainForm::newModule);
    connect(fileClose_, &QAction::triggered, this, &MainForm::closeModule);
    connect(fileLoad_, &QAction::triggered, this, &MainForm::loadModule);
    connect(fileSaveAs_, &QAction::triggered, this, &MainForm::saveModuleAs);
    connect(fileSave_, &QAction::triggered, this, &MainForm::saveModule);
    connect(fileQuit_, &QAction::triggered, this, &MainForm::quit);
    // structural_ is read when the action fires, after buildPages has set it.
    connect(editAddGroup_, &QAction::triggered, this, [this] { structural_->addGroup(); });
    connect(editNewService_, &QAction::triggered, this, [this] { structural_->newService(); });
    connect(toolsCompact_, &QAction::triggered, this, &MainForm::interpretCompactedText);
    connect(toolsExtractDsp_, &QAction::triggered, this, &MainForm::extractExternalsFromDsp);
    connect(toolsTransformer_, &QAction::triggered, this, &MainForm::transformFormats);
    connect(odl, &QAction::triggered, this, [this] { routines_.openHelp(HelpDocument::Odl); });
    connect(atoms, &QAction::triggered, this, [this] { routines_.openHelp(HelpDocument::Atoms); });
    connect(voxl, &QAction::triggered, this,
            [this] { routines_.openHelp(HelpDocument::Robotics); });
    connect(about, &QAction::triggered, this, &MainForm::showAbout);
    connect(popGroupAdd_, &QAction::triggered, this, [this] { structural_->addGroup(); });
    connect(popGroupChange_, &QAction::triggered, this, [this] { structural_->renameGroup(); });
    connect(popGroupDelete_, &QAction::triggered, this, [this] { structural_->deleteGroup(); });
    connect(popServiceAdd_, &QAction::triggered, this, [this] { structural_->newService(); });
    connect(popServiceChange_, &QAction::triggered, this, [this] { structural_->renameService(); });
    connect(popServiceDelete_, &QAction::triggered, this, [this] { structural_->deleteService(); });

    connect(designerHelp, &QAction::triggered, this,
            [this] { routines_.openHelp(HelpDocument::Designer); });

    // The keys desktop programs use for these commands.
    const std::pair<QAction*, QKeySequence::StandardKey> keys[] = {
        {fileNew_, QKeySequence::New},     {fileLoad_, QKeySequence::Open},
        {fileSave_, QKeySequence::Save},   {fileSaveAs_, QKeySequence::SaveAs},
        {fileClose_, QKeySequence::Close}, {fileQuit_, QKeySequence::Quit},
    };
    // Standard keys follow each platform's own convention, such as Ctrl+S or Cmd+S.
    for (const auto& [entry, key] : keys) {
        entry->setShortcut(key);
    }
}

// The first tab bar picks the design area and the second, shown only for the portable area, picks
// structural or codification. pageVisibility decides from each tab's data key, not from its
// caption.
void MainForm::buildPages() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainForm_client"));
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    auto* tabs = new QVBoxLayout;
    tabStrip1_ = new QTabBar(central);
    tabStrip1_->setObjectName(QStringLiteral("TabStrip1"));
    // Tabs keep their natural width instead of being stretched across the bar.
    tabStrip1_->setExpanding(false);
    struct Tab {
        const char* caption;
        const char* key;
        const char* tip;
    };
    const Tab tabs1[] = {
        {"Portable Design", "portable",
         "Part of the Design that Doesn't Depend on the Implementation"},
        {"Non-Portable Design", "nonportable",
         "Part of the Design that Depends on the Implementation"},
        {"Implementation", "implementation", "Implementation of the Design"},
    };
    for (const Tab& t : tabs1) {
        int i = tabStrip1_->addTab(QString::fromLatin1(t.caption));
        tabStrip1_->setTabData(i, QString::fromLatin1(t.key));
        tabStrip1_->setTabToolTip(i, QString::fromLatin1(t.tip));
    }
    tabStrip2_ = new QTabBar(central);
    tabStrip2_->setObjectName(QStringLiteral("TabStrip2"));
    tabStrip2_->setExpanding(false);
    const Tab tabs2[] = {
        {"Structural Design", "structural",
         "Part of the Portable Design that Specifies the Structure of the Module"},
        {"Codification Design", "codification",
         "Part of the Portable Design that Specifies the Codification of the Module"},
    };
    for (const Tab& t : tabs2) {
        int i = tabStrip2_->addTab(QString::fromLatin1(t.caption));
        tabStrip2_->setTabData(i, QString::fromLatin1(t.key));
        tabStrip2_->setTabToolTip(i, QString::fromLatin1(t.tip));
    }
    tabs->addWidget(tabStrip1_);
    tabs->addWidget(tabStrip2_);
    top->addLayout(tabs, 1);
    // The logo is clickable and opens the About box, like the modified marker in the status bar.
    image1_ = new ClickableLabel(central);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setPixmap(logoPicture(QSize(150, 48)));
    top->addWidget(image1_, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(top);

    // The pages lie in a scrolled area: a page taller than the window gets a
    // scroll bar instead of growing the window past the screen, and showing
    // another page never changes the window's size.
    auto* scroller = new QScrollArea(central);
    scroller->setObjectName(QStringLiteral("PagesArea"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    auto* area = new QWidget(scroller);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    // The pages are made inside the scrolled area, and the structural page's connections are made
    // before any page is shown.
    structural_ = new StructuralPage(*this, area);
    codification_ = new CodificationPage(*this, area);
    nonPortable_ = new NonPortablePage(*this, area);
    implementation_ = new ImplementationPage(area);
    connectStructuralPage();
    // Every page starts hidden with stretch 1; pageVisibility later shows at most one of them.
    for (QWidget* frame : pages()) {
        frame->setParent(area);
        areaLayout->addWidget(frame, 1);
        frame->hide();
    }
    // A stretch of 0 after the pages keeps leftover space at the bottom when a page is shorter
    // than the area.
    areaLayout->addStretch(0);
    scroller->setWidget(area);
    layout->addWidget(scroller, 1);
    setCentralWidget(central);
    // tabBarClicked also runs for the tab already current, which currentChanged alone would not,
    // so clicking it still refreshes the pages. An index of -1, a click beside the tabs, changes
    // no tab but still refreshes.
    connect(tabStrip1_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) {
            tabStrip1_->setCurrentIndex(index);
        }
        updateView(ViewUpdate::Pages);
    });
    connect(tabStrip1_, &QTabBar::currentChanged, this, [this] { updateView(ViewUpdate::Pages); });
    connect(tabStrip2_, &QTabBar::currentChanged, this, [this] { updateView(ViewUpdate::Pages); });
    connect(image1_, &ClickableLabel::clicked, this, &MainForm::showAbout);
}

// The order is the one pageVisibility and the layout loop walk; each page appears once.
std::array<QWidget*, 4> MainForm::pages() const {
    return {structural_, codification_, nonPortable_, implementation_};
}

void MainForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The status-bar panels act only while a module is open; their click handlers check
    // oxaPresent_ first.
    panelIds_ = new ClickableLabel(bar);
    panelIds_->setObjectName(QStringLiteral("oxaids"));
    panelIds_->setToolTip(QStringLiteral("Change name and description of the OXA module"));
    panelIds_->setMinimumWidth(260);
    panelIds_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panelPriority_ = new ClickableLabel(bar);
    panelPriority_->setObjectName(QStringLiteral("oxaprio"));
    panelPriority_->setToolTip(QStringLiteral("Change relative priority of the OXA module"));
    panelPriority_->setMinimumWidth(90);
    panelPriority_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    imageModified_ = new ClickableLabel(bar);
    imageModified_->setObjectName(QStringLiteral("Image_modified"));
    imageModified_->setPixmap(modifiedPicture());
    imageModified_->setToolTip(QStringLiteral("The module has changes that are not saved"));
    imageModified_->setVisible(false);
    bar->addWidget(panelIds_);
    bar->addWidget(panelPriority_);
    bar->addWidget(imageModified_);
    connect(panelIds_, &ClickableLabel::clicked, this, [this] {
        if (oxaPresent_) {
            changeModuleIds();
        }
    });
    connect(panelPriority_, &ClickableLabel::clicked, this, [this] {
        if (oxaPresent_) {
            changeModulePriority();
        }
    });
    // Clicking the modified marker opens the About box, as the logo does.
    connect(imageModified_, &ClickableLabel::clicked, this, &MainForm::showAbout);
}

// Before the window is shown, screen() gives the screen it will open on; with none, the size is
// kept. For an available screen area of 1366x728, room is 1350x680, so 1100x760 becomes 1100x680.
// For a 300x200 area, room is raised to the 320x240 floor.
QSize MainForm::fittedToScreen(QSize wanted) const {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) {
        return wanted;
    }
    // The frame the window system adds is not known before the window is
    // shown; leave room for a title bar and borders.
    const QSize room = shownOn->availableSize() - QSize(16, 48);
    return wanted.boundedTo(room.expandedTo(QSize(320, 240)));
}

// ---- State --------------------------------------------------------------

void MainForm::setModified() {
    // The flag, the marker in the status bar and the star in the caption change together, here and
    // in clearModified.
    oxaChanged_ = true;
    imageModified_->setVisible(true);
    updateCaption();
}

void MainForm::clearModified() {
    oxaChanged_ = false;
    imageModified_->setVisible(false);
    updateCaption();
}

// When minimized with changes, the caption shrinks to a star and the program's name. Otherwise it
// reads, for example, "Module Designer v<version> - robot.oxa *" for a saved module with changes,
// or "(not saved)" for one without a file.
void MainForm::updateCaption() {
    if (isMinimized() && oxaChanged_) {
        setWindowTitle(QStringLiteral("* Module Designer"));
        return;
    }
    // The version is asked of the engine once and then kept; an empty answer is asked for again on
    // the next call.
    if (version_.isEmpty()) {
        version_ = trimBlanks(engine::version());
    }
    QString title = "Module Designer v" + version_;
    // The module's file, or that it has none yet, and a star while it holds
    // changes not saved.
    if (oxaPresent_) {
        title += " - " + (oxaPath_.isEmpty() ? QStringLiteral("(not saved)")
                                             : QFileInfo(oxaPath_).fileName());
        if (oxaChanged_) {
            title += QStringLiteral(" *");
        }
    }
    setWindowTitle(title);
}

// Minimizing and restoring switch between the short and the full caption.
void MainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        updateCaption();
    }
}

void MainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    updateCaption();
}

// ---- Start-up and shut-down ---------------------------------------------

bool MainForm::startUp() {
    const QString start = QDir::currentPath();
    routines_.setStartDirectory(start);
    oxaPresent_ = false;
    oxaPath_.clear();
    clearModified();
    splash_ = std::make_unique<SplashWindow>();
    splash_->show();
    timerEnd_ = false;
    timer1_->start(options_.splashMilliseconds);
    clearModified();
    resumeEvents();

    bool ok = true;
    try {
        // Entering "externals" and returning proves the directory exists relative to the start
        // directory; the return keeps relative paths as they were for the engine's start.
        if (!QDir::setCurrent(QStringLiteral("externals"))) {
            ok = false;
        } else if (!QDir::setCurrent(start)) {
            ok = false;
        }
        if (ok) {
            QString message;
            if (!engine::start(QStringLiteral("externals"), message)) {
                routines_.warning(QStringLiteral("Initializing"),
                                  "Error initializing: " + trimBlanks(message));
                ok = false;
            } else {
                engineReady_ = true;
            }
        }
        if (ok) {
            updateView(ViewUpdate::Start);
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        criticalStop();
        return false;
    }
    // If a timeout has already come while the engine was starting, there is no wait; otherwise a
    // local loop runs until the next timeout.
    if (!timerEnd_) {
        QEventLoop loop;
        connect(timer1_, &QTimer::timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    timer1_->stop();
    splash_->close();
    splash_.reset();
    return true;
}

// Tells the user, removes the splash, shuts down and closes. Because shutDown_ is set by then,
// closeEvent accepts the close without asking about the module.
void MainForm::criticalStop() {
    routines_.plain(QString(), QStringLiteral("Critical Error in Starting."));
    timer1_->stop();
    if (splash_) {
        splash_->close();
        splash_.reset();
    }
    shutDown();
    close();
}

// Runs its body once, guarded by shutDown_. It closes the module without the deportabilization
// check, though changes may still be discarded or saved. A zero from the finalization is reported
// as an error.
void MainForm::shutDown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    closeModuleAsking(false);
    if (engineReady_) {
        engineReady_ = false;
        if (FinalizeOrvenInterface() == 0) {
            routines_.plain(QString(), QStringLiteral("Error finalizing internal DLL"));
        }
    }
}

void MainForm::closeEvent(QCloseEvent* event) {
    // The window stays open when the user keeps a modified module.
    if (!shutDown_ && !closeModuleAsking(false)) {
        event->ignore();
        return;
    }
    // Once shutDown has run, later closes are accepted without any question.
    shutDown();
    event->accept();
}

// Goes through close, so Quit asks the same questions as the window's close button.
void MainForm::quit() {
    close();
}

// ---- View updates -------------------------------------------------------

void MainForm::updateView(ViewUpdate code) {
    switch (code) {
        case ViewUpdate::Start:
            startView();
            break;
        case ViewUpdate::Pages:
            pageVisibility();
            break;
        case ViewUpdate::ModuleShown:
            showModule();
            updateCaption();
            break;
        case ViewUpdate::ModuleClosed:
            moduleClosed();
            updateCaption();
            break;
        case ViewUpdate::GroupSelected:
            groupSelected();
            break;
        case ViewUpdate::ServiceSelected:
            serviceSelected();
            break;
        case ViewUpdate::ServiceDetails:
            structural_->refreshServiceDetails();
            break;
        case ViewUpdate::Deportabilization:
            nonPortable_->refresh();
            break;
        case ViewUpdate::GeneratorDescription:
            generation_->describeGenerator();
            break;
        case ViewUpdate::GroupDeselected:
            groupDeselected();
            break;
        case ViewUpdate::ServiceDeselected:
            serviceDeselected();
            break;
        case ViewUpdate::InputDataButtons:
            dataButtonsFollowAuto(structural_->input);
            break;
        case ViewUpdate::OutputDataButtons:
            dataButtonsFollowAuto(structural_->output);
            break;
        case ViewUpdate::ModuleIds:
            showModuleIds();
            break;
        case ViewUpdate::ModulePath:
            structural_->moduleName->setToolTip(oxaPath_);
            rememberRecent(oxaPath_);
            updateCaption();
            break;
        case ViewUpdate::Language:
            languageRefresh();
            break;
    }
}

// External compile code is disabled for one language code, and the generation page re-checks what
// the selected generator can do. The call also marks the module modified, so showModule calls
// clearModified after it.
void MainForm::languageRefresh() {
    implementation_->externalCode->setEnabled(GetOXAModuleCodificationLanguage() != 2);
    codification_->globalCode->setEnabled(true);
    generation_->evaluateAvailability();
    setModified();
}

// Runs at start-up once the engine is up: tooltips, then the language, platform and generator
// lists the engine supplies, and finally the closed-module state.
void MainForm::startView() {
    structural_->predefinitions->setToolTip(
        QStringLiteral("Types and values publically defined by the module and "
                       "accessable from other modules"));
    codification_->globalData->setToolTip(
        QStringLiteral("Internal status of the module, accessable from all the services"));
    codification_->globalCode->setToolTip(
        QStringLiteral("Internal logic (private) of the module, accessable from all the services"));
    codification_->editStartup->setToolTip(
        QStringLiteral("Logic executed at starting time, before beginning to serve "
                       "service requests"));
    codification_->editPreEnding->setToolTip(
        QStringLiteral("Logic executed at finishing time, just BEFORE ending all the "
                       "pendant requests to services"));
    codification_->editPostEnding->setToolTip(
        QStringLiteral("Logic executed at finishing time, just AFTER ending all the "
                       "pendant requests to services"));
    implementation_->external->setToolTip(QStringLiteral("External Including data / code"));
    implementation_->externalCode->setToolTip(
        QStringLiteral("External Compilation / Linking code"));
    implementation_->externalPassive->setToolTip(
        QStringLiteral("Files that are simply copied into the generated target directory"));
    codification_->fillLanguages();
    nonPortable_->createPlatformOptions();
    generation_->fillGenerators();
    generation_->describeGenerator();
    moduleClosed();
}

void MainForm::groupDeselected() {
    editNewService_->setEnabled(false);
    popGroupChange_->setEnabled(false);
    popGroupDelete_->setEnabled(false);
    enableServiceCommands(false);
    popServiceAdd_->setEnabled(false);
    // The previous suspension state is restored instead of resuming, so a caller that had events
    // suspended keeps them suspended after the clear.
    const bool wasSuspended = noEvents_;
    suspendEvents();
    structural_->services->clear();
    noEvents_ = wasSuspended;
    structural_->servicesFrame->setTitle(QStringLiteral("Services"));
    structural_->servicesFrame->setEnabled(false);
    hideServiceDesign();
}

void MainForm::serviceDeselected() {
    enableServiceCommands(false);
    hideServiceDesign();
}

void MainForm::enableServiceCommands(bool enabled) {
    popServiceChange_->setEnabled(enabled);
    popServiceEditCode_->setEnabled(enabled);
    popServiceDelete_->setEnabled(enabled);
}

void MainForm::hideServiceDesign() {
    structural_->design->hide();
    structural_->input->hide();
    structural_->output->hide();
    codification_->serviceFrame->hide();
}

// Set and Discard are enabled only while the frame's automatic box is unticked.
void MainForm::dataButtonsFollowAuto(DataFrame* frame) {
    frame->set->setEnabled(!frame->automatic->isChecked());
    frame->discard->setEnabled(!frame->automatic->isChecked());
}

void MainForm::showModuleIds() {
    structural_->moduleName->setText(trimBlanks(engine::moduleName()));
    structural_->moduleDescription->setText(trimBlanks(engine::moduleDescription()));
}

// The second tab bar shows only for the portable area. With a module open, portable plus
// codification shows the codification page, portable otherwise shows the structural one,
// nonportable shows its page and any other key shows the implementation page. Without a module
// every page is hidden.
void MainForm::pageVisibility() {
    const QString key1 = tabStrip1_->tabData(tabStrip1_->currentIndex()).toString();
    const QString key2 = tabStrip2_->tabData(tabStrip2_->currentIndex()).toString();
    tabStrip2_->setVisible(key1 == QLatin1String("portable"));
    QWidget* shown = nullptr;
    if (oxaPresent_) {
        if (key1 == QLatin1String("portable")) {
            shown = key2 == QLatin1String("codification") ? static_cast<QWidget*>(codification_)
                                                          : structural_;
        } else if (key1 == QLatin1String("nonportable")) {
            shown = nonPortable_;
        } else {
            shown = implementation_;
        }
    }
    for (QWidget* frame : pages()) {
        frame->setVisible(frame == shown);
    }
}

// Fills the window from the module the engine holds: the status panels, the enabled commands, the
// group list and the language and platform frames. Group and service commands that need a
// selection start disabled.
void MainForm::showModule() {
    WaitCursor wait;
    const QString name = engine::moduleName();
    const QString description = engine::moduleDescription();
    const int priority = OXAModulePriority();
    panelIds_->setText(name + " ");
    panelPriority_->setText(QString::number(priority) + " ");
    fileClose_->setEnabled(true);
    fileSaveAs_->setEnabled(true);
    fileSave_->setEnabled(true);
    editAddGroup_->setEnabled(true);
    toolsExtractDsp_->setEnabled(true);
    editNewService_->setEnabled(false);
    popGroupAdd_->setEnabled(true);
    popServiceAdd_->setEnabled(true);
    popGroupChange_->setEnabled(false);
    popGroupDelete_->setEnabled(false);
    enableServiceCommands(false);
    structural_->moduleName->setToolTip(oxaPath_);
    structural_->moduleName->setText(trimBlanks(name));
    structural_->moduleDescription->setText(trimBlanks(description));
    structural_->moduleName->setEnabled(true);
    structural_->moduleDescription->setEnabled(true);
    // Reset so that no earlier module's priority is carried over.
    oxaRelprioOld_ = -1;
    structural_->dependencyList->setEnabled(true);
    structural_->signalList->setEnabled(true);
    structural_->generalInfo->setEnabled(true);
    structural_->predefinitions->setEnabled(true);
    suspendEvents();
    structural_->services->clear();
    structural_->groups->clear();
    resumeEvents();
    structural_->fillGroups();
    structural_->groupsFrame->setEnabled(true);
    structural_->servicesFrame->setTitle(QStringLiteral("Services"));
    structural_->servicesFrame->setEnabled(false);
    structural_->design->hide();
    structural_->input->hide();
    structural_->output->hide();
    codification_->sectionsFrame->setEnabled(true);
    for (QPushButton* b :
         {codification_->globalData, codification_->globalCode, codification_->editStartup,
          codification_->editPreEnding, codification_->editPostEnding}) {
        b->setEnabled(true);
    }
    codification_->languageFrame->setEnabled(true);
    codification_->showModuleLanguage();
    nonPortable_->frame->setEnabled(true);
    // When no platform is chosen, the first platform button is ticked with events suspended before
    // the non-portable page is refreshed.
    if (nonPortable_->chosenPlatform() < 0 && !nonPortable_->platformButtons.empty()) {
        suspendEvents();
        nonPortable_->platformButtons.front()->setChecked(true);
        resumeEvents();
    }
    nonPortable_->refresh();
    codification_->serviceFrame->hide();
    implementation_->setEnabled(true);
    nonPortable_->setEnabled(true);
    pageVisibility();
    // languageRefresh marks the module modified, so clearModified must come after it or a freshly
    // shown module would show as changed.
    languageRefresh();
    clearModified();
}

// Disables every command that needs a module and empties the fields and lists, with events
// suspended while the lists are cleared.
void MainForm::moduleClosed() {
    for (QAction* a : {fileClose_, fileSaveAs_, fileSave_, editAddGroup_, editNewService_,
                       toolsExtractDsp_, popGroupAdd_, popGroupChange_, popGroupDelete_,
                       popServiceAdd_, popServiceChange_, popServiceEditCode_, popServiceDelete_}) {
        a->setEnabled(false);
    }
    panelIds_->setText(QString());
    panelPriority_->setText(QString());
    structural_->moduleName->setText(QString());
    structural_->moduleName->setToolTip(QString());
    structural_->moduleDescription->setText(QString());
    structural_->moduleName->setEnabled(false);
    structural_->moduleDescription->setEnabled(false);
    suspendEvents();
    structural_->groups->clear();
    structural_->services->clear();
    nonPortable_->components->clear();
    nonPortable_->componentChoice->clear();
    resumeEvents();
    hideServiceDesign();
    pageVisibility();
}

// ---- Module commands ------------------------------------------------------

bool MainForm::closeModuleAsking(bool checkDeportabilization) {
    if (!oxaPresent_) {
        return true;
    }
    if (oxaChanged_) {
        // The portability question comes only when the caller asks for it and the engine reports
        // the deportabilization empty (1).
        if (checkDeportabilization && IsDeportabilizationEmpty() == 1) {
            if (!routines_.askYes(
                    QStringLiteral("Deportabilization Empty"),
                    QStringLiteral("No deportabilization. Is the module completely portable?"))) {
                routines_.plain(
                    QStringLiteral("Non-portable Module Detected"),
                    QStringLiteral(
                        "Then, go to the non-portable design and deportabilize the codification"));
                return false;
            }
        }
        // Yes discards, No saves (to the module's own file when it has one)
        // and Cancel, or Escape, keeps the module open as it is; a save that
        // fails or is cancelled keeps it open too.
        switch (routines_.ask(QStringLiteral("Close module"),
                              QStringLiteral("Discard module's changes?"), Buttons::YesNoCancel)) {
            case Answer::Yes:
                break;
            case Answer::No:
                if (!saveModule()) {
                    return false;
                }
                break;
            default:
                return false;
        }
    }
    // The externals are checked, and may be reloaded, before the module is removed from the
    // engine.
    checkChangedExternals(0, QStringLiteral("Modified include/compile externals"));
    checkChangedExternals(1, QStringLiteral("Modified linking externals"));
    // A nonzero result from the engine means the module was deleted; only then is the form's
    // module state cleared.
    if (DeleteCurrentOXAModule() != 0) {
        oxaPresent_ = false;
        clearModified();
        oxaPath_.clear();
        updateView(ViewUpdate::ModuleClosed);
    } else {
        routines_.warning(QStringLiteral("Close Module"),
                          QStringLiteral("Impossible to close module"));
    }
    return true;
}

void MainForm::newModule() {
    if (!closeModuleAsking(true)) {
        return;
    }
    // Uses the same name and description limits as changeModuleIds.
    NameAndDescription ids = routines_.askNameAndDescription(QStringLiteral("New module"),
                                                             QString(), QString(), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    if (!engine::createModule(ids.name, ids.description)) {
        routines_.warning(QStringLiteral("Create new Module"),
                          QStringLiteral("Error creating new module"));
    }
    oxaPresent_ = true;
    oxaPath_.clear();
    clearModified();
    // A new module always starts with one default group for services that belong to no other
    // group.
    if (!engine::addGroup(
            QStringLiteral("<Default group>"),
            QStringLiteral("The services of the module that belong to no other group"))) {
        routines_.warning(QStringLiteral("Create new Module"),
                          QStringLiteral("Error creating default group of services"));
    }
    updateView(ViewUpdate::ModuleShown);
}

void MainForm::loadModule() {
    if (!closeModuleAsking(true)) {
        return;
    }
    const QString path = routines_.askFileName(QStringLiteral("Load Module"), FileMode::Open,
                                               QStringLiteral("*.oxa"));
    if (path.isEmpty()) {
        return;
    }
    loadModuleFromFile(path);
}

// ---- Recent modules -------------------------------------------------------

QStringList MainForm::recentModules() {
    // QSettings with no arguments uses the application's organization and name, so the list is
    // kept per user and per program.
    return QSettings().value(QStringLiteral("recentModules")).toStringList();
}

// Stores the absolute path at the front, removes any earlier copy and trims the list to
// kRecentModules. For example, remembering b in [a, b, c] gives [b, a, c].
void MainForm::rememberRecent(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList list = recentModules();
    list.removeAll(full);
    list.prepend(full);
    while (list.size() > kRecentModules) {
        list.removeLast();
    }
    QSettings().setValue(QStringLiteral("recentModules"), list);
    fillRecentMenu();
}

void MainForm::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList list = recentModules();
    QStringList names;
    for (const QString& path : list) {
        names.append(QFileInfo(path).fileName());
    }
    for (int i = 0; i < list.size(); ++i) {
        const QString path = list[i];
        // Files of the same name in different directories are told apart by
        // their directory.
        QString label = names[i];
        // For example, two files named robot.oxa in different directories are both shown with
        // their directories in parentheses.
        if (names.count(names[i]) > 1) {
            label += " (" + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + ")";
        }
        // The number after "&" is the entry's mnemonic, and the full path is shown as its tip.
        QAction* entry = recentMenu_->addAction("&" + QString::number(i + 1) + " " + label);
        entry->setObjectName("FileMenu_recent" + QString::number(i + 1));
        entry->setToolTip(path);
        entry->setStatusTip(path);
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    recentMenu_->setEnabled(!list.isEmpty());
}

void MainForm::openRecent(const QString& path) {
    // A missing file is dropped from the list before any question about the current module, which
    // therefore stays open as it is.
    if (!QFileInfo::exists(path)) {
        routines_.warning(QStringLiteral("Load Module"),
                          "The module file " + path + " is no longer there.");
        QStringList list = recentModules();
        list.removeAll(path);
        QSettings().setValue(QStringLiteral("recentModules"), list);
        fillRecentMenu();
        return;
    }
    if (!closeModuleAsking(true)) {
        return;
    }
    loadModuleFromFile(path);
}

// Shared by a normal load and a reload after transformation; only the normal load checks the
// externals.
void MainForm::loadSucceeded(const QString& path, bool checkExternals) {
    oxaPresent_ = true;
    clearModified();
    oxaPath_ = path;
    rememberRecent(path);
    updateView(ViewUpdate::ModuleShown);
    // The first group is selected, so its services are at hand.
    if (structural_->groups->count() > 0) {
        structural_->groups->setCurrentRow(0);
    }
    if (checkExternals) {
        checkChangedExternals(0, QStringLiteral("Modified include/compile externals"));
        checkChangedExternals(1, QStringLiteral("Modified linking externals"));
    }
}

void MainForm::loadModuleFromFile(const QString& path) {
    QString message;
    bool loaded;
    {
        // The wait cursor's scope ends before any message box appears.
        WaitCursor wait;
        loaded = engine::loadModule(path, message);
    }
    if (loaded) {
        loadSucceeded(path, true);
        return;
    }
    const QString text = trimBlanks(message);
    routines_.warning(QStringLiteral("Load Module"), "Error loading module - " + text);
    // The transformation is offered only for messages that begin with "invalid format"; 14 is that
    // phrase's length.
    if (text.left(14) != QLatin1String("invalid format")) {
        return;
    }
    if (!routines_.askYes(QStringLiteral("Transform Format"),
                          QStringLiteral("Want to transform to the newest format?"))) {
        return;
    }
    transformAndReload(path);
}

// Called from the application window; the main window is brought forward only when the current
// module was closed.
void MainForm::openModuleFile(const QString& path) {
    if (closeModuleAsking(true)) {
        loadModuleFromFile(path);
        raise();
        activateWindow();
    }
}

// Made on first use and then reused. The Window flag makes it a separate top-level window even
// though the form is its parent.
ApplicationWindow* MainForm::showApplicationWindow() {
    if (applicationWindow_ == nullptr) {
        applicationWindow_ = new ApplicationWindow(routines_.interaction(), this);
        applicationWindow_->setWindowFlag(Qt::Window);
        connect(applicationWindow_, &ApplicationWindow::openModuleRequested, this,
                &MainForm::openModuleFile);
    }
    applicationWindow_->show();
    applicationWindow_->raise();
    return applicationWindow_;
}

// Transforms the file in place, with the same path as source and target, into the last of the
// transformer's formats. The log, or the reason it could not start, is always shown; only a result
// of 2 leads to a reload, which skips the externals check.
void MainForm::transformAndReload(const QString& path) {
    const QByteArray enginePath = toEngine(path);
    std::unique_ptr<FormatTransformer> transformer = options_.transformer();
    QString log;
    int result = 0;
    {
        WaitCursor wait;
        // A nonzero answer from initialize means the transformer is ready; finalize is called only
        // in that case.
        if (transformer->initialize() != 0) {
            const int n = transformer->numberOfFormats();
            // The log is limited to the 16384 bytes of this buffer, and the same size is passed to
            // the transformer.
            EngineBuffer logBuffer(16384);
            result = transformer->transformFile(enginePath.constData(), enginePath.constData(),
                                                n - 1, logBuffer.data(), 16384);
            log = logBuffer.trimmed();
            transformer->finalize();
        } else {
            log = transformer->problem().isEmpty()
                      ? QStringLiteral("The format transformer could not be initialised.")
                      : transformer->problem();
        }
    }
    {
        ShowLogDialog viewer(this);
        viewer.setWindowTitle(QStringLiteral("Transformation Log"));
        viewer.setLabel(QStringLiteral("(You can copy text from this box to the clipboard)"));
        viewer.setLog(log);
        routines_.showModal(viewer);
    }
    if (result != 2) {
        routines_.warning(QStringLiteral("Transform File Format"),
                          QStringLiteral("Error transforming file"));
        return;
    }
    QString again;
    bool reloaded;
    {
        WaitCursor wait;
        reloaded = engine::loadModule(path, again);
    }
    if (reloaded) {
        loadSucceeded(path, false);
    } else {
        routines_.warning(QStringLiteral("Reload File"),
                          QStringLiteral("Error reloading transformed file"));
    }
}

// With no general info it returns true and the save goes ahead. An empty author offers to open the
// general info dialog and reads the info again, so the save continues only if an author was
// entered. Every path that reaches the end stamps the current date before returning.
bool MainForm::prepareGeneralInfoForSave() {
    std::optional<engine::GeneralInfo> info = engine::generalInfo();
    if (!info) {
        return true;
    }
    bool goOn = true;
    if (trimBlanks(info->author).isEmpty()) {
        // The way to the author is offered with the refusal.
        goOn = false;
        if (routines_.askOk(QStringLiteral("Saving Module"),
                            QStringLiteral("The author of the module must be filled in.\n\nIt "
                                           "is entered with \"General...\" on the Structural "
                                           "Design page. Open it now?"))) {
            structural_->showGeneralInfo();
            info = engine::generalInfo();
            goOn = info && !trimBlanks(info->author).isEmpty();
            // If the info can no longer be read after the dialog, the save is refused.
            if (!info) {
                return false;
            }
        }
    }
    const QString now =
        trimBlanks(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    info->date = now;
    if (!engine::setGeneralInfo(*info)) {
        routines_.warning(QStringLiteral("Saving Module"),
                          QStringLiteral("Error setting date in general info."));
    }
    return goOn;
}

bool MainForm::saveTo(const QString& path) {
    WaitCursor wait;
    return engine::saveModule(path);
}

// A module without a file goes through Save As. The result tells closeModuleAsking whether it may
// go on closing.
bool MainForm::saveModule() {
    if (oxaPath_.isEmpty()) {
        return saveModuleAs();
    }
    if (!prepareGeneralInfoForSave()) {
        return false;
    }
    if (!saveTo(oxaPath_)) {
        routines_.warning(QStringLiteral("Save Module"),
                          QStringLiteral("Error saving the module."));
        return false;
    }
    clearModified();
    updateView(ViewUpdate::ModulePath);
    return true;
}

// A module without a file is proposed under its name in the current directory; for a module named
// Arm, that is Arm.oxa there. With no name, nothing is proposed.
QString MainForm::proposedModuleFile() const {
    if (!oxaPath_.isEmpty()) {
        return oxaPath_;
    }
    const QString name = trimBlanks(engine::moduleName());
    return name.isEmpty() ? QString() : QDir::current().filePath(name + ".oxa");
}

bool MainForm::saveModuleAs() {
    // The general info is checked before the file dialog, so a refusal ends the command before any
    // file is asked for.
    if (!prepareGeneralInfoForSave()) {
        return false;
    }
    const QString path = routines_.askFileName(QStringLiteral("Save Module As"), FileMode::Save,
                                               QStringLiteral("*.oxa"), proposedModuleFile());
    if (path.isEmpty()) {
        return false;
    }
    if (!saveTo(path)) {
        routines_.warning(QStringLiteral("Save Module"),
                          QStringLiteral("Error saving the module."));
        return false;
    }
    oxaPath_ = path;
    clearModified();
    updateView(ViewUpdate::ModulePath);
    return true;
}

void MainForm::changeModuleIds() {
    NameAndDescription ids = routines_.askNameAndDescription(
        QStringLiteral("Change Module IDs"), trimBlanks(engine::moduleName()),
        trimBlanks(engine::moduleDescription()), 32, 2048);
    if (!ids.accepted) {
        return;
    }
    const QString newName = trimBlanks(ids.name);
    // The panel and the modified flag change only when the engine accepts the trimmed name and
    // description.
    if (engine::renameModule(newName, trimBlanks(ids.description))) {
        panelIds_->setText(newName + " ");
        setModified();
        updateView(ViewUpdate::ModuleIds);
    } else {
        routines_.plain(QStringLiteral("Change name and description"),
                        QStringLiteral("Error in name or description"));
    }
}

// A cancelled or blank answer leaves the priority unchanged. The number read from the text is
// clamped to 0..32767: 40000 becomes 32767 and -5 becomes 0, and values in between go through
// roundHalfEven.
void MainForm::changeModulePriority() {
    std::optional<QString> answer = routines_.interaction().inputText(
        QStringLiteral("Change Module Priority"), QStringLiteral("Enter new priority."),
        QString::number(OXAModulePriority()));
    if (!answer) {
        return;
    }
    const QString text = trimBlanks(*answer);
    if (text.isEmpty()) {
        return;
    }
    const double v = leadingNumber(text);
    long long value;
    if (v > 32767) {
        value = 32767;
    } else if (v < 0) {
        value = 0;
    } else {
        value = roundHalfEven(v);
    }
    ChangeOXAModulePriority(static_cast<int>(value));
    panelPriority_->setText(QString::number(value) + " ");
    setModified();
}

// Counts the entries of this kind that cannot be read or that CheckModificationsDataEntry reports
// with 0. If there is at least one, it asks whether to reload. The module is marked modified only
// when reloadChangedExternals is set and reports success.
void MainForm::checkChangedExternals(int kind, const QString& caption) {
    int changed = 0;
    const int n = NumberOfExternalDataEntries(kind);
    for (int j = 0; j < n; ++j) {
        if (!engine::externalEntry(kind, j)) {
            ++changed;  // an entry that cannot be read is listed as marked
        } else if (CheckModificationsDataEntry(kind, j) == 0) {
            ++changed;
        }
    }
    if (changed <= 0) {
        return;
    }
    if (!routines_.askYes(
            QStringLiteral("External Files Changed"),
            QStringLiteral("Some external entries have changed from last time. Want to reload?"))) {
        return;
    }
    // reloadChangedExternals is a callable member that may be left empty; then nothing is
    // reloaded.
    if (reloadChangedExternals && reloadChangedExternals(kind, caption)) {
        setModified();
    }
}

// Asks for the file and whether the current external code is to be cleared (OK replaces, Cancel
// adds). It then reads the file and reports how many entries were read, and sets the module's
// external code from them. If the count of kind-1 entries afterwards differs from the count read,
// for example 4 against 5, it warns instead of confirming.
void MainForm::extractExternalsFromDsp() {
    const QString path =
        routines_.askFileName(QStringLiteral(".DSP File"), FileMode::Open, QStringLiteral("*.dsp"));
    if (path.isEmpty()) {
        return;
    }
    const bool replace = routines_.askOk(QStringLiteral("Add to Current External Code"),
                                         QStringLiteral("Clear current external code?"));
    bool read;
    {
        WaitCursor wait;
        read = engine::readProjectExternals(path);
    }
    if (!read) {
        routines_.warning(QStringLiteral("ERROR"), QStringLiteral("Error reading external code."));
        return;
    }
    const int n = NumberOfExternalDataEntries(2);
    routines_.plain(QStringLiteral("DSP Interpreted"),
                    "Interpreted " + withSign(n) + " external compile entries");
    int set;
    {
        WaitCursor wait;
        set = SetExternalCodeFromReadExternals(replace ? 1 : 0);
    }
    if (set == 0) {
        routines_.warning(QStringLiteral("ERROR"),
                          QStringLiteral("Error changing external code of the module."));
        return;
    }
    const int m = NumberOfExternalDataEntries(1);
    if (m == n) {
        routines_.information(QStringLiteral("Done"), QStringLiteral("External code changed ok."));
    } else {
        routines_.warning(
            QStringLiteral("Retrieving Externals from DSP"),
            QStringLiteral("Some or all of the entries are not found in their paths"));
    }
    setModified();
}

void MainForm::interpretCompactedText() {
    // The dialog always opens with an empty text.
    CompactedDialog dialog(routines_, this);
    dialog.clearText();
    routines_.showModal(dialog);
}

// The dialog holds a reference to the transformer and is destroyed before it. The dialog is shown
// only if it loads.
void MainForm::transformFormats() {
    std::unique_ptr<FormatTransformer> transformer = options_.transformer();
    auto dialog = std::make_unique<TransformerDialog>(routines_, *transformer, this);
    if (dialog->load()) {
        routines_.showModal(*dialog);
    }
    dialog.reset();
}

void MainForm::showAbout() {
    AboutBox about(routines_, this);
    routines_.showModal(about);
}

}  // namespace orven::designer
