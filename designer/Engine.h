// The engine as the designer's windows use it: the exports of orven.h that
// take or give texts, with QString in and out (Latin-1 across the
// boundary) and every buffer sized here, by the sizing of the front-end
// library (whole texts, whatever their length; a call that does work runs
// once with a buffer of a named size). Results keep the meaning of the
// exports. Exports of numbers only (NumberOfGroups(), ...) need no adapting
// and are called as they are.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orven::designer::engine {

// ---- Texts across the boundary ----------------------------------------------
// (toEngine and fromEngine of Texts.h pass one text.)

// The whole text of a getter: read(buffer, size) is asked with larger
// buffers until nothing is cut; its result goes to *result. expected is the
// length when it is known.
QString readText(const std::function<int(char*, int)>& read, int* result = nullptr,
                 int expected = 255);

// ---- The engine ---------------------------------------------------------------

// The version text ("03.800").
QString version();
// InitializeOrvenInterface; false with the engine's message.
bool start(const QString& externalsDirectory, QString& message);
bool isValidDescription(const QString& text);
// The modification time of a file as the engine writes it; empty when the
// file cannot be read.
QString dateOfFile(const QString& path);

// ---- The current module ------------------------------------------------------------

bool createModule(const QString& name, const QString& description);
// LoadOXAModule: false with the engine's message.
bool loadModule(const QString& path, QString& message);
bool saveModule(const QString& path);
QString moduleName();
QString moduleDescription();
bool renameModule(const QString& name, const QString& description);
// What ValidateDescriptionsOXAModule names as not valid ("Description of
// ..."); none when it finds every description valid.
std::optional<QString> invalidDescription();

struct GeneralInfo {
    QString version;
    QString date;
    QString author;
    QString otherDependencies;
    QString comments;
};
std::optional<GeneralInfo> generalInfo();
bool setGeneralInfo(const GeneralInfo& info);

// A code section of the module by selector: 0 public definitions, 2
// internal status, 3 startup, 4 pre-ending, 5 post-ending, 6 auxiliary
// logic.
QString moduleCode(int selector);
bool setModuleCode(int selector, const QString& code);

// ---- Groups of services -------------------------------------------------------------

std::optional<QString> groupName(int position);
bool groupExists(const QString& group);
bool addGroup(const QString& name, const QString& description);
bool renameGroup(const QString& group, const QString& name, const QString& description);
std::optional<QString> groupDescription(const QString& group);
// DeleteGroupOfServices: 1 deleted, 2 deleted with an undefined error, 0 not.
int deleteGroup(const QString& group);
int serviceCount(const QString& group);
std::optional<QString> serviceName(const QString& group, int position);

// ---- One service of the current module ----------------------------------------------

class Service {
  public:
    Service(const QString& group, const QString& name);

    bool exists() const;
    bool create(const QString& description);
    bool remove();
    bool rename(const QString& name, const QString& description);
    std::optional<QString> description() const;

    // 0 regular service, 1 beta-event handler, 2 notification handler; -1
    // when there is no such service.
    int type() const;
    bool setType(int type);
    // Six characters, "*" for each characteristic set.
    std::optional<QString> characteristics() const;
    bool setCharacteristics(const QString& characteristics);
    QString handlerCode() const;
    bool setHandlerCode(const QString& code);
    QString producerModule() const;
    bool setProducerModule(const QString& module);
    int relativePriority() const;
    bool setRelativePriority(int priority);
    // A code section by selector: 0 server code, 1 input data, 2 output
    // data.
    QString section(int selector) const;
    bool setSection(int selector, const QString& text);
    // The time restriction of the server code.
    bool timeRestriction(float* pair) const;
    bool setTimeRestriction(const float* pair);

  private:
    QByteArray group_;
    QByteArray name_;
};

// ---- Signals ------------------------------------------------------------------------

struct Signal {
    QString name;
    QString kind;  // "E" beta event, "N" notification
    QString code;
};
// A signal of the module, or (other) of the module file read by
// readOtherSignals.
std::optional<Signal> signal(int position, bool other = false);
bool addSignal(const QString& name, bool notification, const QString& code);
bool readOtherSignals(const QString& moduleFile);
QString otherSignalsModule();

// ---- Dependencies -------------------------------------------------------------------

struct Dependency {
    QString module;
    QString service;
    float time[2] = {0, -1};
};
// A dependency of the module, or (other) a service of the module loaded by
// loadOtherServices or loadOwnServices.
std::optional<Dependency> dependency(int position, bool other = false);
bool dependencyExists(const QString& module, const QString& service);
bool addDependency(const QString& module, const QString& service, const float* time);
bool loadOtherServices(const QString& moduleFile);
// A dependency on the whole module stored in the file.
std::optional<Dependency> wholeModuleDependency(const QString& moduleFile);

// ---- External entries ---------------------------------------------------------------

struct ExternalEntry {
    QString path;  // in the engine's form, "\" separators
    QString name;
    QString date;
};
std::optional<ExternalEntry> externalEntry(int kind, int position);
bool setExternalEntry(int kind, int position, const QString& path, const QString& name);
bool copyExternals(int kind, const QString& directory);
bool readProjectExternals(const QString& projectFile);

// ---- Catalogues ---------------------------------------------------------------------

std::optional<QString> languageName(int language);
std::optional<QString> assistantScriptFile(int language);
std::optional<QString> platformName(int platform);
std::optional<QString> componentName(int platform, int component);

// ---- The code assistant's macro script -------------------------------------------------

bool loadMacroScript(const QString& path);
int macroCount(const QString& zone);
std::optional<QString> macroName(const QString& zone, int position);
// The applicability letters of a zone (eight characters).
std::optional<QString> applicability(const QString& zone);
bool registerSubstitution(const QString& name, const QString& value);
// The zone expanded with the registered substitutions.
std::optional<QString> substitute(const QString& zone);
QString identifier(const QString& text);
// The text a compacted block stands for (empty when the block holds none);
// none when the engine fails to decode it.
std::optional<QString> decompact(const QString& block);

// ---- Generators and the build ---------------------------------------------------------

std::optional<QString> generatorName(int generator);
std::optional<QString> generatorCompiler(int generator);
std::optional<QString> generatorComponent(int generator, int platform, int component);
// GeneratorValidate with fixing: its result, the report in report.
int verify(int generator, QString& report);
bool generate(int generator, const QString& directory, const QString& options, QString& error);
bool build(const QString& directory);
std::optional<QString> buildError(int index);

}  // namespace orven::designer::engine
