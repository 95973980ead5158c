/*
 * These functions wrap the engine's C entry points in Qt types. Each one encodes its QString
 * arguments with toEngine, calls the engine, and turns the int result and any filled buffers into
 * a bool, an int, a QString or a std::optional. Text comes back through readText, optionalText or
 * optionalTexts, which pass a lambda that the frontend helpers call with a buffer and its size.
 * Service encodes its group and name once, and every member passes those same bytes. Module and
 * service code sections are reached through small selector tables of read and write function
 * pointers. The "other" variants work on a second module the engine loaded from a file.
 */
#include "Engine.h"

#include <string>
#include <vector>

#include "EngineText.h"
#include "Texts.h"
#include "orven.h"

namespace orven::designer::engine {

namespace {

// Latin-1 is read with an explicit length, so no terminator is needed and embedded nulls are kept.
QString fromString(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A getter that either gives its text or fails.
std::optional<QString> optionalText(const std::function<int(char*, int)>& read) {
    // The engine's result decides: 0 gives no text, any other value gives the text that was read.
    int result = 0;
    QString text = readText(read, &result);
    if (result == 0) {
        return std::nullopt;
    }
    return text;
}

// The texts of a getter of several buffers; none when it fails.
std::optional<QStringList> optionalTexts(int count,
                                         const std::function<int(char* const*, int)>& read) {
    // The read gets an array of count buffers, all of the same size n. A zero result drops every
    // text.
    int result = 0;
    const std::vector<std::string> texts =
        frontend::readEngineTexts(static_cast<std::size_t>(count), read, &result);
    if (result == 0) {
        return std::nullopt;
    }
    QStringList out;
    for (const std::string& t : texts) {
        out << fromString(t);
    }
    return out;
}

// A call that does work, once, with a message buffer of bytes.
QString callOnce(std::size_t bytes, const std::function<int(char*, int)>& call, int* result) {
    // The engine's result is returned through result, and the message buffer is bytes long.
    return fromString(frontend::callOnce(bytes, call, result));
}

}  // namespace

// A negative expected length counts as 0. For example, -1 becomes a size hint of 0. result may be
// null, as in moduleCode.
QString readText(const std::function<int(char*, int)>& read, int* result, int expected) {
    return fromString(frontend::readEngineText(
        read, result, static_cast<std::size_t>(expected < 0 ? 0 : expected)));
}

// ---- The engine -------------------------------------------------------------------

QString version() {
    // The buffer is zeroed, so the terminator survives a 7-character version.
    char text[8] = {};
    ORVENVersion(text);
    return fromEngine(text, 7);
}

// The message is filled whether or not start-up succeeds. Success is any nonzero result.
bool start(const QString& externalsDirectory, QString& message) {
    const QByteArray dir = toEngine(externalsDirectory);
    int r = 0;
    message = callOnce(
        frontend::kMessageBytes,
        [&](char* b, int n) { return InitializeOrvenInterface(dir.constData(), "", b, n); }, &r);
    return r != 0;
}

bool isValidDescription(const QString& text) {
    return ValidateDescription(toEngine(text).constData()) != 0;
}

QString dateOfFile(const QString& path) {
    const QByteArray p = toEngine(path);
    return optionalText([&](char* b, int n) { return GetDateOfFile(p.constData(), b, n); })
        .value_or(QString());
}

// ---- The current module ----------------------------------------------------------------

bool createModule(const QString& name, const QString& description) {
    return CreateNewOXAModule(toEngine(name).constData(), toEngine(description).constData()) != 0;
}

// Only a result of exactly 1 counts as loaded. Note that this engine call takes the size before
// the buffer.
bool loadModule(const QString& path, QString& message) {
    const QByteArray p = toEngine(path);
    int r = 0;
    message = callOnce(
        frontend::kMessageBytes, [&](char* b, int n) { return LoadOXAModule(p.constData(), n, b); },
        &r);
    return r == 1;
}

bool saveModule(const QString& path) {
    return SaveOXAModule(toEngine(path).constData()) != 0;
}

QString moduleName() {
    return readText([](char* b, int n) { return NameOXAModule(b, n); });
}

QString moduleDescription() {
    return readText([](char* b, int n) { return DescriptionOXAModule(b, n); });
}

bool renameModule(const QString& name, const QString& description) {
    return ChangeNameDescriptionOXAModule(toEngine(name).constData(),
                                          toEngine(description).constData()) != 0;
}

// Inverted on purpose: text comes back only when the engine reports the descriptions invalid
// (result 0). nullopt means all of them are valid.
std::optional<QString> invalidDescription() {
    int valid = 0;
    QString text =
        readText([](char* b, int n) { return ValidateDescriptionsOXAModule(b, n); }, &valid);
    if (valid != 0) {
        return std::nullopt;
    }
    return text;
}

// Five buffers are filled in one call, and their texts go into GeneralInfo in that order.
std::optional<GeneralInfo> generalInfo() {
    const std::optional<QStringList> texts = optionalTexts(5, [](char* const* b, int n) {
        return GetOXAModuleGeneralInfo(n, b[0], n, b[1], n, b[2], n, b[3], n, b[4]);
    });
    if (!texts) {
        return std::nullopt;
    }
    return GeneralInfo{(*texts)[0], (*texts)[1], (*texts)[2], (*texts)[3], (*texts)[4]};
}

bool setGeneralInfo(const GeneralInfo& info) {
    return SetOXAModuleGeneralInfo(
               toEngine(info.version).constData(), toEngine(info.date).constData(),
               toEngine(info.author).constData(), toEngine(info.otherDependencies).constData(),
               toEngine(info.comments).constData()) != 0;
}

namespace {
// Module code sections by selector. 1 has no entry, so it and any selector outside the table give
// empty text or false.
struct ModuleSectionCalls {
    int selector;
    int (*read)(char*, int);
    int (*write)(const char*);
};
constexpr ModuleSectionCalls kModuleSections[] = {
    {0, RetrieveOXAModulePreDefinitions, ChangeOXAModulePreDefinitions},
    {2, RetrieveOXAModuleGlobalData, ChangeOXAModuleGlobalData},
    {3, RetrieveOXAModuleStartupCode, ChangeOXAModuleStartupCode},
    {4, RetrieveOXAModulePreEndingCode, ChangeOXAModulePreEndingCode},
    {5, RetrieveOXAModulePostEndingCode, ChangeOXAModulePostEndingCode},
    {6, RetrieveOXAModuleGlobalCode, ChangeOXAModuleGlobalCode},
};
// A linear search over six entries. Returns null for an unknown selector.
const ModuleSectionCalls* moduleSection(int selector) {
    for (const ModuleSectionCalls& s : kModuleSections) {
        if (s.selector == selector) {
            return &s;
        }
    }
    return nullptr;
}
}  // namespace

// The engine's stored length for the section serves as the expected size of the read. No result is
// collected.
QString moduleCode(int selector) {
    const ModuleSectionCalls* s = moduleSection(selector);
    return s == nullptr ? QString() : readText(s->read, nullptr, LengthOXAModuleData(selector));
}

bool setModuleCode(int selector, const QString& code) {
    const ModuleSectionCalls* s = moduleSection(selector);
    return s != nullptr && s->write(toEngine(code).constData()) != 0;
}

// ---- Groups of services -----------------------------------------------------------------

std::optional<QString> groupName(int position) {
    return optionalText([&](char* b, int n) { return GetNameOfGroupByPos(position, n, b); });
}

bool groupExists(const QString& group) {
    // Only a result of exactly 1 means the group exists.
    return ExistGroupOfServices(toEngine(group).constData()) == 1;
}

bool addGroup(const QString& name, const QString& description) {
    return AddNewGroupOfServices(toEngine(name).constData(), toEngine(description).constData()) !=
           0;
}

bool renameGroup(const QString& group, const QString& name, const QString& description) {
    return ChangeNameDescriptionGroup(toEngine(group).constData(), toEngine(name).constData(),
                                      toEngine(description).constData()) != 0;
}

std::optional<QString> groupDescription(const QString& group) {
    const QByteArray g = toEngine(group);
    return optionalText(
        [&](char* b, int n) { return DescriptionGroupOfServices(g.constData(), b, n); });
}

// Returns the engine's raw code, not a bool.
int deleteGroup(const QString& group) {
    return DeleteGroupOfServices(toEngine(group).constData());
}

// Returns the engine's raw count for the group.
int serviceCount(const QString& group) {
    return NumberOfServices(toEngine(group).constData());
}

std::optional<QString> serviceName(const QString& group, int position) {
    const QByteArray g = toEngine(group);
    return optionalText(
        [&](char* b, int n) { return GetNameOfServiceByPos(g.constData(), position, n, b); });
}

// ---- One service -------------------------------------------------------------------

Service::Service(const QString& group, const QString& name)
    : group_(toEngine(group)), name_(toEngine(name)) {}

// Only a result of exactly 1 means the service exists.
bool Service::exists() const {
    return ExistOXAService(group_.constData(), name_.constData()) == 1;
}

bool Service::create(const QString& description) {
    return CreateOXAService(group_.constData(), name_.constData(),
                            toEngine(description).constData()) != 0;
}

bool Service::remove() {
    return DeleteOXAService(group_.constData(), name_.constData()) != 0;
}

bool Service::rename(const QString& name, const QString& description) {
    return ChangeOXAServiceIDs(group_.constData(), name_.constData(), toEngine(name).constData(),
                               toEngine(description).constData()) != 0;
}

std::optional<QString> Service::description() const {
    return optionalText([&](char* b, int n) {
        return DescriptionOXAService(group_.constData(), name_.constData(), b, n);
    });
}

int Service::type() const {
    return OXAServiceType(group_.constData(), name_.constData());
}

bool Service::setType(int type) {
    return ChangeOXAServiceType(group_.constData(), name_.constData(), type) != 0;
}

// The buffer holds six blanks plus a terminator for the engine to overwrite. Exactly six
// characters are returned.
std::optional<QString> Service::characteristics() const {
    char flags[7] = "      ";
    if (OXAServiceCharacteristics(group_.constData(), name_.constData(), flags) == 0) {
        return std::nullopt;
    }
    return QString::fromLatin1(flags, 6);
}

bool Service::setCharacteristics(const QString& characteristics) {
    return ChangeOXAServiceChars(group_.constData(), name_.constData(),
                                 toEngine(characteristics).constData()) != 0;
}

QString Service::handlerCode() const {
    return readText([&](char* b, int n) {
        return OXAServiceEventHandlerCode(group_.constData(), name_.constData(), b, n);
    });
}

bool Service::setHandlerCode(const QString& code) {
    return SetOXAServiceEventHandlerCode(group_.constData(), name_.constData(),
                                         toEngine(code).constData()) != 0;
}

QString Service::producerModule() const {
    return readText([&](char* b, int n) {
        return OXAServiceEventGeneratorModule(group_.constData(), name_.constData(), b, n);
    });
}

bool Service::setProducerModule(const QString& module) {
    return SetOXAServiceEventGeneratorModule(group_.constData(), name_.constData(),
                                             toEngine(module).constData()) != 0;
}

int Service::relativePriority() const {
    return OXAServiceRelPriority(group_.constData(), name_.constData());
}

bool Service::setRelativePriority(int priority) {
    return ChangeOXAServiceRelPrio(group_.constData(), name_.constData(), priority) != 0;
}

namespace {
// Read and write entry points of one service section, both keyed by group and service name.
struct ServiceSectionCalls {
    int (*read)(const char*, const char*, char*, int);
    int (*write)(const char*, const char*, const char*);
};
// By selector: 0 server code, 1 input data, 2 output data.
constexpr ServiceSectionCalls kServiceSections[] = {
    {RetrieveOXAServiceServerCode, ChangeOXAServiceServerCode},
    {RetrieveOXAServiceInputData, ChangeOXAServiceInputData},
    {RetrieveOXAServiceOutputData, ChangeOXAServiceOutputData},
};
// Selectors 0 to 2 index the table directly. Anything else gives null.
const ServiceSectionCalls* serviceSection(int selector) {
    return selector >= 0 && selector < 3 ? &kServiceSections[selector] : nullptr;
}
}  // namespace

// The expected size is the engine's stored length for that section of this service.
QString Service::section(int selector) const {
    const ServiceSectionCalls* calls = serviceSection(selector);
    if (calls == nullptr) {
        return QString();
    }
    const char* g = group_.constData();
    const char* s = name_.constData();
    return readText([&](char* b, int n) { return calls->read(g, s, b, n); }, nullptr,
                    LengthOXAServiceData(selector, g, s));
}

bool Service::setSection(int selector, const QString& text) {
    const ServiceSectionCalls* calls = serviceSection(selector);
    return calls != nullptr &&
           calls->write(group_.constData(), name_.constData(), toEngine(text).constData()) != 0;
}

// pair must hold two floats, which the engine writes. The leading 0 is passed to the engine as
// given.
bool Service::timeRestriction(float* pair) const {
    return RetrieveTimeRestrictionService(0, group_.constData(), name_.constData(), pair) != 0;
}

bool Service::setTimeRestriction(const float* pair) {
    return SetTimeRestrictionService(0, group_.constData(), name_.constData(), pair) != 0;
}

// ---- Signals -----------------------------------------------------------------------

std::optional<Signal> signal(int position, bool other) {
    // The engine writes the signal's kind as one character into kind, beside the two text buffers.
    // It is returned as a one-letter string between the two texts.
    char kind = ' ';
    const std::optional<QStringList> texts = optionalTexts(2, [&](char* const* b, int n) {
        return other ? ReadOtherDefinedSignal(position, b[0], n, &kind, b[1], n)
                     : ReadDefinedSignal(position, b[0], n, &kind, b[1], n);
    });
    if (!texts) {
        return std::nullopt;
    }
    return Signal{(*texts)[0], QString(QLatin1Char(kind)), (*texts)[1]};
}

bool addSignal(const QString& name, bool notification, const QString& code) {
    // A notification is stored as "N", anything else as "E".
    return AddNewDefinedSignal(toEngine(name).constData(), notification ? "N" : "E",
                               toEngine(code).constData()) != 0;
}

bool readOtherSignals(const QString& moduleFile) {
    return ReadOtherModuleDefinedSignals(toEngine(moduleFile).constData()) != 0;
}

QString otherSignalsModule() {
    return readText([](char* b, int n) { return OtherDefinedSignalsModuleName(b, n); });
}

// ---- Dependencies ---------------------------------------------------------------------

std::optional<Dependency> dependency(int position, bool other) {
    // The engine writes the time pair straight into d.time through the lambda's reference to d.
    Dependency d;
    const std::optional<QStringList> texts = optionalTexts(2, [&](char* const* b, int n) {
        return other ? ReadOtherModuleDependency(position, b[0], b[1], n, n, d.time)
                     : ReadModuleDependency(position, b[0], b[1], n, n, d.time);
    });
    if (!texts) {
        return std::nullopt;
    }
    d.module = (*texts)[0];
    d.service = (*texts)[1];
    return d;
}

bool dependencyExists(const QString& module, const QString& service) {
    return ExistsModuleDependency(toEngine(module).constData(), toEngine(service).constData()) != 0;
}

bool addDependency(const QString& module, const QString& service, const float* time) {
    return AddModuleDependency(toEngine(module).constData(), toEngine(service).constData(), time) !=
           0;
}

bool loadOtherServices(const QString& moduleFile) {
    return LoadOtherModuleAsDependencies(toEngine(moduleFile).constData()) != 0;
}

// The upper time is preset to 0 before the engine fills the pair from the module file.
std::optional<Dependency> wholeModuleDependency(const QString& moduleFile) {
    const QByteArray file = toEngine(moduleFile);
    Dependency d;
    d.time[1] = 0;
    const std::optional<QStringList> texts = optionalTexts(2, [&](char* const* b, int n) {
        return ReadOtherModuleAsWholeDependency(file.constData(), b[0], b[1], n, n, d.time);
    });
    if (!texts) {
        return std::nullopt;
    }
    d.module = (*texts)[0];
    d.service = (*texts)[1];
    return d;
}

// ---- External entries -------------------------------------------------------------------

std::optional<ExternalEntry> externalEntry(int kind, int position) {
    // The frontend helper reads the entry. Its three texts are converted from Latin-1.
    frontend::ExternalEntry entry;
    if (!frontend::readExternalEntry(kind, position, entry)) {
        return std::nullopt;
    }
    return ExternalEntry{fromString(entry.path), fromString(entry.name), fromString(entry.date)};
}

bool setExternalEntry(int kind, int position, const QString& path, const QString& name) {
    return ChangeExternalDataEntry(kind, position, toEngine(path).constData(),
                                   toEngine(name).constData()) != 0;
}

bool copyExternals(int kind, const QString& directory) {
    return CopyExternalsIntoFiles(kind, toEngine(directory).constData()) != 0;
}

bool readProjectExternals(const QString& projectFile) {
    return ReadExternalCodeFromDSP(toEngine(projectFile).constData()) != 0;
}

// ---- Catalogues -------------------------------------------------------------------------

std::optional<QString> languageName(int language) {
    return optionalText(
        [&](char* b, int n) { return GetCodificationLanguageName(language, b, n); });
}

std::optional<QString> assistantScriptFile(int language) {
    return optionalText(
        [&](char* b, int n) { return GetAssistantMacroScriptFile(language, b, n); });
}

std::optional<QString> platformName(int platform) {
    return optionalText([&](char* b, int n) { return NameOfGeneralPlatform(platform, b, n); });
}

std::optional<QString> componentName(int platform, int component) {
    return optionalText([&](char* b, int n) { return NameOfComponent(platform, component, b, n); });
}

// ---- The code assistant's macro script ----------------------------------------------------

bool loadMacroScript(const QString& path) {
    return LoadMacroScript(toEngine(path).constData()) != 0;
}

int macroCount(const QString& zone) {
    return NumberOfMacrosFromMacroScript(toEngine(zone).constData());
}

std::optional<QString> macroName(const QString& zone, int position) {
    const QByteArray z = toEngine(zone);
    return optionalText(
        [&](char* b, int n) { return GetMacroNameFromMacroScript(position, z.constData(), b, n); });
}

std::optional<QString> applicability(const QString& zone) {
    char letters[9] = "        ";
    // Eight blanks plus a terminator. Only a result of exactly 1 gives the letters.
    if (ApplicabilityOfMacroScriptZone(toEngine(zone).constData(), letters) != 1) {
        return std::nullopt;
    }
    return fromEngine(letters, 8);
}

bool registerSubstitution(const QString& name, const QString& value) {
    return RegisterMacroSubstitution(toEngine(name).constData(), toEngine(value).constData()) != 0;
}

std::optional<QString> substitute(const QString& zone) {
    const QByteArray z = toEngine(zone);
    int result = 0;
    // Only a result of exactly 1 gives the substituted text.
    QString text = readText(
        [&](char* b, int n) { return MakeMacroSubstitutions(z.constData(), b, n, 0, " "); },
        &result);
    if (result != 1) {
        return std::nullopt;
    }
    return text;
}

QString identifier(const QString& text) {
    const QByteArray t = toEngine(text);
    return readText([&](char* b, int n) { return ConvertToIdentifier(t.constData(), b, n); });
}

std::optional<QString> decompact(const QString& block) {
    const QByteArray t = toEngine(block);
    // A decoded block is never longer than its encoding.
    int result = 0;
    // The encoded block's length is passed as the expected size of the output.
    QString text = readText([&](char* b, int n) { return DecompactText(t.constData(), b, n); },
                            &result, static_cast<int>(t.size()));
    if (result == 0) {
        return std::nullopt;
    }
    return text;
}

// ---- Generators and the build -------------------------------------------------------------

std::optional<QString> generatorName(int generator) {
    return optionalText(
        [&](char* b, int n) { return NameOfNthExistingGenerator(generator, b, n); });
}

std::optional<QString> generatorCompiler(int generator) {
    return optionalText(
        [&](char* b, int n) { return CompilerSupportedByNthGenerator(generator, b, n); });
}

std::optional<QString> generatorComponent(int generator, int platform, int component) {
    return optionalText([&](char* b, int n) {
        return NameOfMthPlatformSupportedByNthGenerator(generator, platform, component, b, n);
    });
}

// Returns the engine's raw result. The report fills a buffer of kReportBytes.
int verify(int generator, QString& report) {
    int r = 0;
    // With fixing a second verification would find nothing to fix: one call.
    report = callOnce(
        frontend::kReportBytes,
        [&](char* b, int n) { return GeneratorValidate(generator, 1, b, n); }, &r);
    return r;
}

// The options are passed after the buffer. Success is any nonzero result, and error holds the
// engine's message either way.
bool generate(int generator, const QString& directory, const QString& options, QString& error) {
    const QByteArray dir = toEngine(directory);
    const QByteArray o = toEngine(options);
    int r = 0;
    error = callOnce(
        frontend::kMessageBytes,
        [&](char* b, int n) { return Generate(generator, dir.constData(), n, b, o.constData()); },
        &r);
    return r != 0;
}

// Compiles and links in directory. Success is any nonzero result.
bool build(const QString& directory) {
    return CompileLinkAutomatically(toEngine(directory).constData()) != 0;
}

// Reads the build error at index. A zero result gives nullopt.
std::optional<QString> buildError(int index) {
    return optionalText([&](char* b, int n) { return ReadError(index, b, n); });
}

}  // namespace orven::designer::engine
