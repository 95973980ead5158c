// Exports of applications: conceptual units of modules read from their
// files, and the calculation of absolute priorities over them.
#include <cstddef>
#include <memory>
#include <string>

#include "api/Boundary.h"
#include "api/EngineState.h"
#include "applications/Application.h"
#include "applications/PriorityCalculator.h"
#include "model/TextRules.h"
#include "model/persistence/ModuleFileReader.h"
#include "orven.h"
#include "platform/Platform.h"

using namespace orven;
using orven::api::guarded;
using orven::api::textIn;
using orven::api::textOut;
using orven::applications::ConceptualUnit;

namespace {

// A negative position is refused here, before the cast to size_t could turn it into a huge index,
// and so is any position while no application exists; larger positions are passed on to the
// application's own unitAt.
ConceptualUnit* unitAt(int position) {
    if (!engine().application || position < 0)
        return nullptr;
    return engine().application->unitAt(static_cast<std::size_t>(position));
}

// Gives null when the unit cannot be found or the module position is negative; otherwise the
// unit's moduleAt decides.
model::OxaModule* moduleAt(int unit, int module) {
    ConceptualUnit* u = unitAt(unit);
    if (u == nullptr || module < 0)
        return nullptr;
    return u->moduleAt(static_cast<std::size_t>(module));
}

// The priority calculator is built over the current application (see
// CalculatePrioritiesOfApplication), so it is released before the application and never outlives
// it.
void discardApplication() {
    engine().priorityCalculator.reset();
    engine().application.reset();
}

}  // namespace

ORVEN_API CreateNewApplication(const char* name, const char* description) {
    return guarded([&] {
        // The current application is discarded before the name is checked, so a call refused for
        // its name still leaves no application at all.
        discardApplication();
        std::string n = textIn(name);
        if (!model::isValidName(n))
            return 0;
        engine().application =
            std::make_unique<applications::OrvenApplication>(std::move(n), textIn(description));
        return 1;
    });
}

// Returns 1 even when no application existed.
ORVEN_API DeleteCurrentApplication(void) {
    return guarded([&] {
        discardApplication();
        return 1;
    });
}

ORVEN_API ExistsApplication(void) {
    return guarded([&] { return engine().application ? 1 : 0; });
}

// Only one calculator exists; index 0 is the only one NameOfPriorityCalculator and
// CalculatePrioritiesOfApplication accept.
ORVEN_API NumberOfPriorityCalculators(void) {
    return 1;
}

ORVEN_API NameOfPriorityCalculator(int calculatorIndex, char* buffer, int size) {
    return guarded([&] {
        if (calculatorIndex != 0)
            return 0;
        textOut(applications::QuenorPriorityCalculator::kName, buffer, size);
        return 1;
    });
}

ORVEN_API CalculatePrioritiesOfApplication(int calculatorIndex) {
    return guarded([&] {
        // The previous result is dropped first, so a refused or failed run leaves
        // NumberOfPrioritiesUsed at 0 and ReadPriorityStringOfModule refusing until a run
        // succeeds.
        engine().priorityCalculator.reset();
        if (!engine().application || calculatorIndex != 0)
            return 0;
        auto calculator =
            std::make_unique<applications::QuenorPriorityCalculator>(*engine().application);
        if (!calculator->run())
            return 0;
        // The calculator is kept only after run() succeeds; it is what later queries read the
        // priorities from.
        engine().priorityCalculator = std::move(calculator);
        return 1;
    });
}

// Gives 0 until a calculation has succeeded, and again after the application is recreated or
// deleted.
ORVEN_API NumberOfPrioritiesUsed(void) {
    return guarded([&] {
        const auto& c = engine().priorityCalculator;
        return c ? static_cast<int>(c->prioritiesUsed()) : 0;
    });
}

ORVEN_API ReadPriorityStringOfModule(int unitPosition, int modulePosition, int offset, char* buffer,
                                     int size) {
    return guarded([&] {
        // A negative size is refused here, but a size of 0 is let through and always reports 1.
        if (!engine().priorityCalculator || buffer == nullptr || size < 0)
            return 0;
        model::OxaModule* m = moduleAt(unitPosition, modulePosition);
        if (m == nullptr)
            return 0;
        const std::string text = applications::priorityString(*m, offset);
        textOut(text, buffer, size);
        // Returns 2 when the text is as long as the buffer or longer: with size 4, a 4-character
        // text gives 2 and a 3-character one gives 1.
        return size == 0 || text.size() < static_cast<std::size_t>(size) ? 1 : 2;
    });
}

ORVEN_API AddNewConceptualUnit(const char* name, const char* description) {
    return guarded([&] {
        // Units can only be added to an existing application; addUnit may also refuse the name or
        // description.
        if (!engine().application)
            return 0;
        return engine().application->addUnit(textIn(name), textIn(description)) ? 1 : 0;
    });
}

ORVEN_API NumberOfConceptualUnits(void) {
    return guarded([&] {
        return engine().application ? static_cast<int>(engine().application->unitCount()) : 0;
    });
}

ORVEN_API AddModuleToConceptualUnit(int unitPosition, const char* moduleFilePath, int messageSize,
                                    char* messageBuffer) {
    // The caller's buffer is cleared before anything else, so a successful call leaves it empty
    // rather than holding an older message.
    api::clearOut(messageBuffer, messageSize);
    std::string message;
    const int result = guarded([&] {
        if (!engine().application) {
            message = "No current application created.";
            return 0;
        }
        ConceptualUnit* unit = unitAt(unitPosition);
        if (unit == nullptr) {
            message = "Invalid Conceptual Unit index.";
            return 0;
        }
        const std::string path = textIn(moduleFilePath);
        // The file is opened for reading first so that an unreadable path gets its own message; a
        // later loading failure gets the message written by loadModuleFile itself.
        if (!platform::openForReading(path)) {
            message = "Could not open module file.";
            return 0;
        }
        std::unique_ptr<model::OxaModule> module;
        if (!model::persistence::loadModuleFile(path, engine().externalsDirectory,
                                                model::kTemporaryGroupName, engine().catalogue,
                                                module, message)) {
            return 0;
        }
        // The unit takes ownership of the loaded module; when it refuses, that module is dropped
        // with the lambda.
        if (!unit->include(std::move(module))) {
            message = "Could not insert module into its conceptual unit.";
            return 0;
        }
        return 1;
    });
    // The message is copied out only on failure.
    if (result == 0)
        textOut(message, messageBuffer, messageSize);
    return result;
}

ORVEN_API NumberOfModulesInConceptualUnit(int unitPosition) {
    return guarded([&] {
        ConceptualUnit* unit = unitAt(unitPosition);
        // A missing unit and an empty unit both give 0.
        return unit == nullptr ? 0 : static_cast<int>(unit->moduleCount());
    });
}

ORVEN_API ModuleInConceptualUnitByOXAFile(int unitPosition, const char* filePath) {
    // Gives the position of the first module whose path matches, or the module count when none
    // does, so a result equal to NumberOfModulesInConceptualUnit means no match; a missing unit
    // also gives 0, the same as a match at position 0.
    return guarded([&] {
        ConceptualUnit* unit = unitAt(unitPosition);
        if (unit == nullptr)
            return 0;
        // Modules keep their paths in the engine's form ("\"); the path
        // given is compared in the same form.
        const std::string path = platform::enginePath(textIn(filePath));
        for (std::size_t k = 0; k < unit->moduleCount(); ++k) {
            const std::string& own = unit->moduleAt(k)->filePath();
            if (own.empty())
                return 0;
            if (own == path)
                return static_cast<int>(k);
        }
        return static_cast<int>(unit->moduleCount());
    });
}

ORVEN_API SetModulePriorityIntoApplication(int unitPosition, int modulePosition, int priority) {
    return guarded([&] {
        model::OxaModule* m = moduleAt(unitPosition, modulePosition);
        if (m == nullptr)
            return 0;
        // The priority is stored as given; no range is checked here.
        m->setPriority(priority);
        return 1;
    });
}
