// The labels and letters of module files in one place: the writer puts
// them into the file and the reader recognises lines by them, so the two
// cannot drift apart. Each label is written as it stands here, followed by
// its value (after a blank where the writer puts one).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/GeneralInfo.h"
#include "model/ModuleExternals.h"
#include "model/OxaModule.h"
#include "model/Service.h"

namespace orven::model::persistence::format {

// The first line: "Format info: [" + the format + "]".
inline constexpr std::string_view kFormatInfo = "Format info:";

// The lines every object has.
inline constexpr std::string_view kDescription = "Description:";
inline constexpr std::string_view kLinkedTo = "Linked to the object:";
// "Includes (" count ") objects." and per object "Included object #" k
// " (" tag ") :".
inline constexpr std::string_view kIncludes = "Includes";
inline constexpr std::string_view kIncludesEnd = "objects.";
inline constexpr std::string_view kIncludedObject = "Included object";

// The lines of a service, in file order.
inline constexpr std::string_view kType = "Type:";
inline constexpr std::string_view kEventHandlerCode = "Event Handler Code:";
inline constexpr std::string_view kEventGeneratorModule = "Event Generator Module:";
inline constexpr std::string_view kCharacteristics = "Characteristics:";
inline constexpr std::string_view kRelativePriority = "Relative priority:";

// The code sections of a service, in file order.
struct ServiceSectionLabel {
    std::string_view label;
    ServiceSection which;
};
inline constexpr ServiceSectionLabel kServiceSections[] = {
    {"Input data definition:", ServiceSection::InputData},
    {"Output data definition:", ServiceSection::OutputData},
    {"Server code:", ServiceSection::ServerCode},
};

// The characteristic letters of a service, in file order.
struct CharacteristicLetter {
    std::uint32_t flag;
    char letter;
};
inline constexpr CharacteristicLetter kCharacteristicLetters[] = {
    {kReentrant, 'R'}, {kMonitor, 'M'},       {kModifier, 'D'},
    {kPermanent, 'P'}, {kUnprioritized, 'U'}, {kPrioritized, 'Z'},
};

// The lines of a module after its included objects, in file order, with
// what the loader says when one is missing.
struct ExternalListLabel {
    std::string_view label;
    int kind;
    const char* missing;
};
inline constexpr ExternalListLabel kExternalLists[] = {
    {"External data:", kExternalData, "No external data"},
    {"External code:", kExternalCode, "No external code"},
    {"External passive:", kExternalPassive, "No external passive"},
};

struct ModuleSectionLabel {
    std::string_view label;
    ModuleSection which;
    const char* missing;
};
inline constexpr ModuleSectionLabel kModuleSections[] = {
    {"Global data:", ModuleSection::GlobalData, "No global data"},
    {"Global code:", ModuleSection::GlobalCode, "No global code"},
    {"Pre-definitions:", ModuleSection::PreDefinitions, "No pre-definitions"},
    {"Startup code:", ModuleSection::StartupCode, "No startup code"},
    {"Pre-ending code:", ModuleSection::PreEndingCode, "No pre-ending code"},
    {"Post-ending code:", ModuleSection::PostEndingCode, "No post-ending code"},
};

inline constexpr std::string_view kCodificationLanguage = "Codification language:";
inline constexpr std::string_view kDeportabilization = "Deportabilization:";
inline constexpr std::string_view kDependencies = "Dependencies:";
inline constexpr std::string_view kDefinedSignals = "Defined signals:";
// The five texts of the general information follow as compact blocks, in
// this order.
inline constexpr std::string_view kGeneralInformation = "General information:";
inline constexpr std::string GeneralInfo::*kGeneralInfoTexts[] = {
    &GeneralInfo::version,           &GeneralInfo::date,     &GeneralInfo::author,
    &GeneralInfo::otherDependencies, &GeneralInfo::comments,
};

// The end of the text part of a module file; the appendix follows it.
inline constexpr char kEndOfText = '$';

}  // namespace orven::model::persistence::format
