/*
 * Turns module priorities and the relative priorities of services into absolute numbers, one
 * contiguous band per level of module priority. Calculate groups the modules of every unit into
 * levels by priority, then walks the levels in index order, each band starting right after the
 * previous one. priorityString prints a module's range and its services' numbers, shifted by an
 * offset.
 */
#include "applications/PriorityCalculator.h"

#include <algorithm>
#include <vector>

#include "applications/Application.h"
#include "applications/PriorityLevels.h"
#include "model/OxaModule.h"

namespace orven::applications {

namespace {

// Every service of a module, group by group, in name order.
std::vector<model::Service*> servicesOf(const model::OxaModule& module) {
    std::vector<model::Service*> services;
    module.forEachService([&](const model::ServiceVisit& v) {
        services.push_back(&v.service);
        return true;
    });
    return services;
}

// The int is read as its unsigned 32-bit pattern, so a negative priority such as -1 ranks as
// 4294967295 rather than below zero.
double unsignedValue(int value) {
    return static_cast<double>(static_cast<std::uint32_t>(value));
}

int asInt(std::uint32_t value) {
    return static_cast<int>(value);
}

}  // namespace

bool QuenorPriorityCalculator::Calculate(std::uint32_t& prioritiesUsed) {
    PriorityLevels<model::OxaModule*> modules;
    for (std::size_t u = 0; u < application_.unitCount(); ++u) {
        ConceptualUnit* unit = application_.unitAt(u);
        for (std::size_t m = 0; m < unit->moduleCount(); ++m) {
            model::OxaModule* module = unit->moduleAt(m);
            if (!modules.insert(module, unsignedValue(module->priority())))
                return false;
        }
    }
    const std::size_t levels = modules.levelCount();
    prioritiesUsed = 0;
    // Worked band for a level whose widest module has two relative ranks, from base 0: lowest
    // services get 1, relative ranks 2 and 3, highest services 4, the module range is 0..5 and the
    // next level starts at 6.
    std::uint32_t base = 0;
    for (std::size_t k = 0; k < levels; ++k) {
        const std::vector<model::OxaModule*> level = modules.itemsOfLevel(k);
        std::uint32_t widest = 0;
        for (model::OxaModule* module : level) {
            const std::vector<model::Service*> services = servicesOf(*module);
            PriorityLevels<model::Service*> ranks;
            for (model::Service* s : services) {
                if (s->priorityType() == model::kRelativePriority)
                    ranks.insert(s, unsignedValue(s->relativePriority()));
            }
            // The band's width comes from the module with the most distinct relative ranks, so
            // every module of the level shares one band.
            widest = std::max(widest, static_cast<std::uint32_t>(ranks.levelCount()));
            for (model::Service* s : services) {
                if (s->priorityType() == model::kLowestPriority) {
                    s->setRelativePriority(asInt(base + 1));
                } else if (s->priorityType() == model::kRelativePriority) {
                    s->setRelativePriority(
                        asInt(base + 2 + static_cast<std::uint32_t>(ranks.levelOf(s))));
                }
            }
        }
        // Highest-priority services are set in a second pass because next - 1 depends on the width
        // of the whole level; services of other types are left as they are.
        const std::uint32_t next = base + widest + 3;
        for (model::OxaModule* module : level) {
            for (model::Service* s : servicesOf(*module)) {
                if (s->priorityType() == model::kHighestPriority)
                    s->setRelativePriority(asInt(next - 1));
            }
            module->setPriorityRange(asInt(base), asInt(next));
        }
        // With no modules the loop never runs and prioritiesUsed stays 0.
        prioritiesUsed = next + 1;
        base = next + 1;
    }
    return true;
}

std::string priorityString(const model::OxaModule& module, std::int32_t offset) {
    // Unsigned addition wraps modulo 2^32, so a negative offset subtracts: value 5 with offset -2
    // gives 3.
    const auto add = [offset](int value) {
        return std::to_string(static_cast<std::uint32_t>(value) +
                              static_cast<std::uint32_t>(offset));
    };
    std::string out = "M" + add(module.lowestPriority()) + ":" + add(module.highestPriority());
    module.forEachService([&](const model::ServiceVisit& v) {
        out +=
            ",G" + std::to_string(v.groupPosition) + "S" + std::to_string(v.servicePosition) + ":";
        out += v.service.priorityType() == model::kNoPriority ? std::string("*")
                                                              : add(v.service.relativePriority());
        return true;
    });
    return out;
}

}  // namespace orven::applications
