/*
 * Four assistant dialogs gather what the caller needs to write a synchronous request, a dynamic
 * request, a beta event send or a notification send. Each is a FlagDialog whose getters return
 * trimmed field text for the caller to read after it closes. The buttons at the top fill the
 * fields from list dialogs or from services loaded out of an .oxa file, parse the chosen entry,
 * and set the hidden fields the user does not type. When a list dialog reports flag 1, the
 * moduleChanged callback, if set, runs so the caller can react to the edited lists.
 */
#include "Wizards.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "CodeEditor.h"
#include "DependencyDialogs.h"
#include "Engine.h"
#include "Routines.h"
#include "SignalDialogs.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer {

namespace {

QLineEdit* field(QWidget* parent, const char* name) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QLabel* label(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The engine's identifier for a text, trimmed.
QString identifierOf(const QString& text) {
    return trimBlanks(engine::identifier(text));
}

QString thisModuleName() {
    return trimBlanks(engine::moduleName());
}

// The time-interval frame of the request wizards.
QGroupBox* timingFrame(QWidget* parent, QLineEdit*& minimum, QLineEdit*& maximum) {
    auto* frame =
        new QGroupBox(QStringLiteral("Time interval that the request should take"), parent);
    frame->setObjectName(QStringLiteral("Frame_timing"));
    auto* grid = new QGridLayout(frame);
    minimum = field(frame, "Text_mint");
    maximum = field(frame, "Text_maxt");
    minimum->setText(QStringLiteral("0"));
    maximum->setText(QStringLiteral("INF"));
    grid->addWidget(label(frame, "Label_mint", "Minimum Time:"), 0, 0);
    grid->addWidget(minimum, 0, 1);
    grid->addWidget(label(frame, "Label_maxt", "Maximum Time:"), 1, 0);
    grid->addWidget(maximum, 1, 1);
    return frame;
}

}  // namespace

// ---- Wizard_ASS_requestservsynchbloc ----------------------------------------------

RequestWizard::RequestWizard(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Wizard_ASS_requestservsynchbloc"),
                 QStringLiteral("Assistant Wizard - request-synchronous&blocking"),
                 QStringLiteral("ok")) {
    auto* layout = new QVBoxLayout(this);
    auto* frame1 = new QGroupBox(QStringLiteral("Wizards"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* sources = new QVBoxLayout(frame1);
    QPushButton* own = button(QStringLiteral("Command_fromown"),
                              QStringLiteral("Get service from this very module"));
    QPushButton* deps = button(QStringLiteral("Command_fromdeps"),
                               QStringLiteral("Get service from current dependencies"));
    QPushButton* file =
        button(QStringLiteral("Command_fromfile"), QStringLiteral("Get service from .OXA file"));
    // Buttons made by FlagDialog::button are moved into the frame so they lay out there.
    for (QPushButton* b : {own, deps, file}) {
        b->setParent(frame1);
        sources->addWidget(b);
    }
    layout->addWidget(frame1);

    auto* grid = new QGridLayout;
    // Text2 holds the service and Text1 the server module; the service row comes first.
    text2_ = field(this, "Text2");
    text1_ = field(this, "Text1");
    grid->addWidget(label(this, "Label2", "Service Name:"), 0, 0);
    grid->addWidget(text2_, 0, 1);
    grid->addWidget(label(this, "Label1", "Server Module Name:"), 1, 0);
    grid->addWidget(text1_, 1, 1);
    textArguments_ = field(this, "Text_arguments");
    textArguments_->setToolTip(
        QStringLiteral("The arguments of the request, in the order of the service's input and "
                       "output data definitions"));
    grid->addWidget(label(this, "Label_arguments", "Arguments:"), 2, 0);
    grid->addWidget(textArguments_, 2, 1);
    layout->addLayout(grid);
    // Must run before the TimeFields line, which is handed textMin_ and textMax_.
    layout->addWidget(timingFrame(this, textMin_, textMax_));
    // Hidden fields set by setTarget and fromOwn, and read by targetMinimum, targetMaximum and
    // ownService.
    textTrMin_ = field(this, "Text_trmin");
    textTrMax_ = field(this, "Text_trmax");
    textTrMin_->hide();
    textTrMax_->hide();
    checkOwn_ = new QCheckBox(this);
    checkOwn_->setObjectName(QStringLiteral("Check_own"));
    checkOwn_->hide();
    checkAddDep_ = new QCheckBox(QStringLiteral("Add to \"client of\" list"), this);
    checkAddDep_->setObjectName(QStringLiteral("Check_adddep"));
    layout->addWidget(checkAddDep_);
    layout->addLayout(wizardButtons());
    // Handed both timing fields; its pointer is not kept.
    new TimeFields(this, textMin_, textMax_);

    connect(own, &QPushButton::clicked, this, &RequestWizard::fromOwn);
    connect(deps, &QPushButton::clicked, this, &RequestWizard::fromDependencies);
    connect(file, &QPushButton::clicked, this, &RequestWizard::fromFile);
}

QString RequestWizard::serviceName() const {
    return trimBlanks(text2_->text());
}
QString RequestWizard::moduleName() const {
    return trimBlanks(text1_->text());
}
QString RequestWizard::minimumText() const {
    return trimBlanks(textMin_->text());
}
QString RequestWizard::maximumText() const {
    return trimBlanks(textMax_->text());
}
float RequestWizard::targetMinimum() const {
    return timeValue(textTrMin_->text());
}
float RequestWizard::targetMaximum() const {
    return timeValue(textTrMax_->text());
}
bool RequestWizard::ownService() const {
    return checkOwn_->isChecked();
}
bool RequestWizard::addDependency() const {
    return checkAddDep_->isChecked();
}
QString RequestWizard::argumentsText() const {
    return trimBlanks(textArguments_->text());
}

void RequestWizard::setArguments(const ServiceData& data) {
    // A service whose definitions cannot be read keeps what the user wrote.
    if (data.found) {
        // argumentList builds the argument text from the service's definitions.
        textArguments_->setText(argumentList(data));
    }
}

// Stores the times as text, so targetMinimum and targetMaximum read them back through timeValue.
void RequestWizard::setTarget(float minimum, float maximum) {
    textTrMin_->setText(TimeFields::textOf(minimum));
    textTrMax_->setText(TimeFields::textOf(maximum));
}

void RequestWizard::fromDependencies() {
    QString text;
    {
        auto list = std::make_unique<ClientListDialog>(routines_, this);
        list->load();
        routines_.showModal(*list);
        if (list->flag() == 1 && moduleChanged) {
            moduleChanged();  // dependencies were added or removed in the list
        }
        if (list->selectedIndex() >= 0) {
            auto* items = list->findChild<QListWidget*>(QStringLiteral("List_Clients"));
            text = Routines::selectedListText(items);
        }
    }
    if (!text.isEmpty()) {
        const ServiceReference ref = parseServiceReference(text);
        text1_->setText(ref.module);
        text2_->setText(ref.service);
        setTarget(ref.minimum, ref.maximum);
        // The module's file is looked up in the directory of moduleFile_. Arguments are filled
        // only when moduleFile_ is known, the file is found and a service was parsed.
        const QString file = moduleFileOf(ref.module, QFileInfo(moduleFile_).absolutePath());
        if (!moduleFile_.isEmpty() && !file.isEmpty() && !ref.service.isEmpty()) {
            setArguments(otherServiceData(file, ref.service));
        }
    }
    // Adding to the client list is turned off even when nothing was picked.
    checkAddDep_->setChecked(false);
    checkAddDep_->setEnabled(false);
}

// The position of the first '*' in selected() is used as the index of the chosen item. The
// out-parameters change only when an entry is taken. ClearOtherModuleDependencies runs after the
// dialog is gone, whether or not anything was picked.
bool RequestWizard::pickOtherService(QString& module, QString& service, float& minimum,
                                     float& maximum) {
    bool taken = false;
    {
        auto dialog = std::make_unique<OtherServicesDialog>(routines_, this);
        dialog->load();
        routines_.showModal(*dialog);
        if (dialog->flag() == 1) {
            const qsizetype k = dialog->selected().indexOf(QLatin1Char('*'));
            if (k >= 0) {
                const ServiceReference ref = parseServiceReference(dialog->itemText(int(k)));
                module = ref.module;
                service = ref.service;
                minimum = ref.minimum;
                maximum = ref.maximum;
                taken = true;
            }
        }
    }
    ClearOtherModuleDependencies();
    return taken;
}

// Loads this module's own services into the dependency list so the shared picker can show them.
void RequestWizard::fromOwn() {
    if (LoadThisModuleAsDependencies() == 0) {
        routines_.warning(QString(), QStringLiteral("Error reading services from this module"));
        return;
    }
    QString module, service;
    // Defaults 0 and -1 stay in place when nothing is picked.
    float minimum = 0, maximum = -1;
    if (!pickOtherService(module, service, minimum, maximum)) {
        return;
    }
    text2_->setText(service);
    // The module field shows "<this very module>", and Check_own marks the request as local for
    // ownService.
    text1_->setText(QStringLiteral("<this very module>"));
    setTarget(minimum, maximum);
    setArguments(ownServiceData(service));
    checkOwn_->setChecked(true);
    checkAddDep_->setChecked(false);
    checkAddDep_->setEnabled(false);
}

void RequestWizard::fromFile() {
    const QString path = routines_.askFileName(QStringLiteral("Server Module"), FileMode::Open,
                                               QStringLiteral("*.oxa"));
    if (path.isEmpty()) {
        return;
    }
    // Fills the picker with the services of the chosen file.
    if (!engine::loadOtherServices(path)) {
        routines_.warning(QString(), QStringLiteral("Error reading services from module"));
        return;
    }
    QString module, service;
    float minimum = 0, maximum = -1;
    if (!pickOtherService(module, service, minimum, maximum)) {
        return;
    }
    text1_->setText(module);
    text2_->setText(service);
    setTarget(minimum, maximum);
    setArguments(otherServiceData(path, service));
    // Adding the file's module to the client list is enabled and checked by default.
    checkAddDep_->setEnabled(true);
    checkAddDep_->setChecked(true);
}

// ---- Wizard_ASS_dynrequestservsynchbloc -------------------------------------------

DynamicRequestWizard::DynamicRequestWizard(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Wizard_ASS_dynrequestservsynchbloc"),
                 QStringLiteral("Assistant Wizard - dynamic-request-synchronous&blocking"),
                 QStringLiteral("ok")) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    textService_ = field(this, "Text_service");
    textModule_ = field(this, "Text_module");
    checkFromOwn_ = new QCheckBox(QStringLiteral("From this module"), this);
    checkFromOwn_->setObjectName(QStringLiteral("Check_fromown"));
    grid->addWidget(label(this, "Label2", "Requested Service:"), 0, 0);
    grid->addWidget(textService_, 0, 1);
    grid->addWidget(label(this, "Label1", "From module:"), 1, 0);
    grid->addWidget(textModule_, 1, 1);
    grid->addWidget(checkFromOwn_, 1, 2);
    layout->addLayout(grid);
    auto* frame1 = new QGroupBox(QStringLiteral("Parameters (all must be variables)"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* parms = new QGridLayout(frame1);
    // One row per parameter: a text field and an Output check box, stored at the same index in
    // parms_ and inout_. parameter(i) and output(i) expect i from 0 to kParameters - 1.
    for (int i = 0; i < kParameters; ++i) {
        auto* p = new QLineEdit(frame1);
        p->setObjectName("Text_parms" + QString::number(i));
        auto* io = new QCheckBox(QStringLiteral("Output"), frame1);
        io->setObjectName("inout" + QString::number(i));
        parms->addWidget(p, i, 0);
        parms->addWidget(io, i, 1);
        parms_[static_cast<std::size_t>(i)] = p;
        inout_[static_cast<std::size_t>(i)] = io;
    }
    layout->addWidget(frame1);
    layout->addWidget(timingFrame(this, textMin_, textMax_));
    // Hidden and not stored; only its object name is set.
    auto* own = new QCheckBox(this);
    own->setObjectName(QStringLiteral("Check_own"));
    own->hide();
    auto* notes = new QLabel(
        QStringLiteral("NOTES:\n-Output parameter variables must be of simple types.\n"
                       "-String constants must be written with their enclosing double-quote "
                       "character.\n-Remember to add any module used to the \"Deps\" list."),
        this);
    notes->setObjectName(QStringLiteral("Label_notes"));
    layout->addWidget(notes);
    layout->addLayout(wizardButtons());
    new TimeFields(this, textMin_, textMax_);
    // Hides the module field while "From this module" is checked; moduleName still returns
    // whatever the hidden field holds.
    connect(checkFromOwn_, &QCheckBox::toggled, textModule_,
            [this](bool on) { textModule_->setVisible(!on); });
}

bool DynamicRequestWizard::fromThisModule() const {
    return checkFromOwn_->isChecked();
}
QString DynamicRequestWizard::serviceName() const {
    return trimBlanks(textService_->text());
}
QString DynamicRequestWizard::moduleName() const {
    return trimBlanks(textModule_->text());
}
QString DynamicRequestWizard::parameter(int i) const {
    return trimBlanks(parms_[static_cast<std::size_t>(i)]->text());
}
bool DynamicRequestWizard::output(int i) const {
    return inout_[static_cast<std::size_t>(i)]->isChecked();
}
QString DynamicRequestWizard::minimumText() const {
    return trimBlanks(textMin_->text());
}
QString DynamicRequestWizard::maximumText() const {
    return trimBlanks(textMax_->text());
}

// ---- Wizard_ASS_sendbetaevent ---------------------------------------------------

SendBetaEventWizard::SendBetaEventWizard(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Wizard_ASS_sendbetaevent"),
                 QStringLiteral("Assistant Wizard - Send Beta Event")) {
    auto* layout = new QVBoxLayout(this);
    auto* frame1 = new QGroupBox(QStringLiteral("Wizards"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* sources = new QHBoxLayout(frame1);
    QPushButton* own =
        button(QStringLiteral("Command_fromown"), QStringLiteral("Event from this module"));
    QPushButton* other =
        button(QStringLiteral("Command_fromother"), QStringLiteral("Event from .oxa file"));
    for (QPushButton* b : {own, other}) {
        b->setParent(frame1);
        sources->addWidget(b);
    }
    layout->addWidget(frame1);
    auto* grid = new QGridLayout;
    eventName_ = field(this, "Text_eventname");
    eventCode_ = field(this, "Text_eventcode");
    eventModule_ = field(this, "Text_eventmodule");
    moduleText_ = field(this, "Text_moduletext");
    grid->addWidget(label(this, "Label_eventname", "Name of the Event (an identifier):"), 0, 0);
    grid->addWidget(eventName_, 0, 1);
    grid->addWidget(label(this, "Label_eventcode", "Code of the Event:"), 1, 0);
    grid->addWidget(eventCode_, 1, 1);
    grid->addWidget(label(this, "Label1", "Module that defines the Event (an identifier):"), 2, 0);
    grid->addWidget(eventModule_, 2, 1);
    grid->addWidget(label(this, "Label2", "Module that defines the Event (text):"), 3, 0);
    grid->addWidget(moduleText_, 3, 1);
    layout->addLayout(grid);
    checkAddDep_ = new QCheckBox(QStringLiteral("Add to \"client of\" list"), this);
    checkAddDep_->setObjectName(QStringLiteral("Check_adddep"));
    layout->addWidget(checkAddDep_);
    layout->addLayout(wizardButtons());
    connect(own, &QPushButton::clicked, this, &SendBetaEventWizard::fromOwn);
    connect(other, &QPushButton::clicked, this, &SendBetaEventWizard::fromOther);
}

QString SendBetaEventWizard::eventName() const {
    return trimBlanks(eventName_->text());
}
QString SendBetaEventWizard::eventModule() const {
    return trimBlanks(eventModule_->text());
}
QString SendBetaEventWizard::moduleText() const {
    return trimBlanks(moduleText_->text());
}
bool SendBetaEventWizard::addDependency() const {
    return checkAddDep_->isChecked();
}

// Picks one of this module's own signals. An entry of kind "N" is refused because this wizard
// sends beta events.
void SendBetaEventWizard::fromOwn() {
    int index;
    {
        auto list = std::make_unique<BetaEventListDialog>(routines_, this);
        list->load();
        routines_.showModal(*list);
        if (list->flag() == 1 && moduleChanged) {
            moduleChanged();  // signals were added or removed in the list
        }
        // Read before the list dialog is destroyed at the end of the block.
        index = list->selectedIndex();
    }
    if (index < 0) {
        return;
    }
    const QString title = QStringLiteral("Send Beta Event Wizard");
    QString name, kind, code;
    // false selects this module's signal list; fromOther passes true for the other module's list.
    if (!readSignal(false, index, name, kind, code)) {
        routines_.plain(title, QStringLiteral("Error reading signal from list of defined signals"));
        return;
    }
    if (kind == QLatin1String("N")) {
        routines_.warning(title,
                          QStringLiteral("This quenor atom is not for sending notifications"));
        return;
    }
    eventName_->setText(trimBlanks(name));
    eventCode_->setText(trimBlanks(code));
    // The module fields describe this module, and add-dependency is unchecked.
    moduleText_->setText(thisModuleName());
    eventModule_->setText(identifierOf(moduleText_->text()));
    checkAddDep_->setChecked(false);
}

// Takes a signal of another module chosen with chooseOtherModuleSignal. The module text comes from
// the engine's record of that module, and the add-dependency box is left as it was.
void SendBetaEventWizard::fromOther() {
    const int index = chooseOtherModuleSignal(routines_, this);
    if (index < 0) {
        return;
    }
    const QString title = QStringLiteral("Send Beta Event Wizard");
    QString name, kind, code;
    if (!readSignal(true, index, name, kind, code)) {
        routines_.plain(title, QStringLiteral("Error reading beta event information"));
        return;
    }
    if (kind == QLatin1String("N")) {
        routines_.warning(title,
                          QStringLiteral("This quenor atom is not for sending notifications"));
        return;
    }
    eventName_->setText(trimBlanks(name));
    eventCode_->setText(trimBlanks(code));
    moduleText_->setText(trimBlanks(engine::otherSignalsModule()));
    eventModule_->setText(identifierOf(moduleText_->text()));
}

// ---- Wizard_ASS_sendnotification -------------------------------------------------

SendNotificationWizard::SendNotificationWizard(Routines& routines, QWidget* parent)
    : FlagDialog(routines, parent, QStringLiteral("Wizard_ASS_sendnotification"),
                 QStringLiteral("Assistant Wizard - Send Notification")) {
    auto* layout = new QVBoxLayout(this);
    auto* frame1 = new QGroupBox(QStringLiteral("Wizards"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* sources = new QHBoxLayout(frame1);
    QPushButton* own =
        button(QStringLiteral("Command_fromown"), QStringLiteral("Get from the module"));
    own->setParent(frame1);
    sources->addWidget(own);
    layout->addWidget(frame1);
    auto* grid = new QGridLayout;
    eventName_ = field(this, "Text_eventname");
    eventCode_ = field(this, "Text_eventcode");
    grid->addWidget(label(this, "Label_eventname", "Name of the Notification (an identifier):"), 0,
                    0);
    grid->addWidget(eventName_, 0, 1);
    grid->addWidget(label(this, "Label_eventcode", "Code of the Notification:"), 1, 0);
    grid->addWidget(eventCode_, 1, 1);
    layout->addLayout(grid);
    layout->addLayout(wizardButtons());
    connect(own, &QPushButton::clicked, this, &SendNotificationWizard::fromOwn);
}

QString SendNotificationWizard::notificationName() const {
    return trimBlanks(eventName_->text());
}

// The same pick as SendBetaEventWizard::fromOwn, reversed: only entries of kind "N" are accepted.
void SendNotificationWizard::fromOwn() {
    int index;
    {
        auto list = std::make_unique<BetaEventListDialog>(routines_, this);
        list->load();
        routines_.showModal(*list);
        if (list->flag() == 1 && moduleChanged) {
            moduleChanged();
        }
        index = list->selectedIndex();
    }
    if (index < 0) {
        return;
    }
    const QString title = QStringLiteral("Send Notification Wizard");
    QString name, kind, code;
    if (!readSignal(false, index, name, kind, code)) {
        routines_.plain(title, QStringLiteral("Error reading signal from list of defined signals"));
        return;
    }
    if (kind != QLatin1String("N")) {
        routines_.warning(title,
                          QStringLiteral("This quenor atom is only for sending notifications"));
        return;
    }
    eventName_->setText(trimBlanks(name));
    eventCode_->setText(trimBlanks(code));
}

}  // namespace orven::designer
