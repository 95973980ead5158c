// Exports of the current module's codification language and of its
// deportabilization (its selection of non-portable components).
#include "api/Boundary.h"
#include "api/EngineState.h"
#include "api/ExportScopes.h"
#include "catalogues/CodificationLanguage.h"
#include "catalogues/Deportabilization.h"
#include "orven.h"

using namespace orven;
using catalogues::CodificationLanguage;
using catalogues::Component;
using catalogues::Deportabilization;
using catalogues::PlatformCategory;
using model::OxaModule;

namespace {

// The platform at a position; none when out of range.
PlatformCategory platformAt(int position) {
    return PlatformCategory::atPosition(position);
}

// The component at a position of a platform's list of catalogue components.
Component componentAt(PlatformCategory platform, int position) {
    return engine().catalogue.componentOfCategoryAt(platform, position);
}

// The selected component at a position of a platform's selection, as its
// position in the platform's component list; -1 when there is none.
int selectedPosition(const Deportabilization& d, PlatformCategory platform, int position) {
    // The platform's selection is copied out, the caller's position picks one of its entries, and
    // the catalogue then gives that component's position in the platform's own list; for a
    // selection {A, B}, position 1 yields B's catalogue position.
    std::vector<Component> selected = d.SelectedOfCategory(platform);
    if (position < 0 || position >= static_cast<int>(selected.size()))
        return -1;
    return engine().catalogue.positionInCategory(selected[position]);
}

// Runs body(module, platform) with the current module and the general
// platform at a position; 0 without either.
template <class Body>
int withPlatform(int platformPosition, Body&& body) {
    // With no current module, withModule answers without running body; an unknown platform gives 0
    // without calling body either.
    return api::withModule([&](OxaModule& module) {
        PlatformCategory platform = platformAt(platformPosition);
        return platform.isNone() ? 0 : body(module, platform);
    });
}

}  // namespace

ORVEN_API GetOXAModuleCodificationLanguage(void) {
    // Answers with the language's position in the list of codification languages.
    return api::withModule([](OxaModule& m) { return m.codificationLanguage().position(); });
}

ORVEN_API SetOXAModuleCodificationLanguage(int position) {
    return api::withModule([&](OxaModule& m) {
        // An unknown position gives no language, so the module keeps its current language.
        CodificationLanguage language = CodificationLanguage::atPosition(position);
        if (language.isNone())
            return 0;
        m.setCodificationLanguage(language);
        return 1;
    });
}

ORVEN_API SelectNewComponent(int platformPosition, int componentPosition) {
    return withPlatform(platformPosition, [&](OxaModule& m, PlatformCategory platform) {
        Component c = componentAt(platform, componentPosition);
        if (c.isNone())
            return 0;
        // Select receives the catalogue, and it may still refuse the component, which gives 0.
        return m.deportabilization().Select(c, engine().catalogue) ? 1 : 0;
    });
}

ORVEN_API DeselectComponent(int platformPosition, int componentPosition) {
    return withPlatform(platformPosition, [&](OxaModule& m, PlatformCategory platform) {
        // A negative component position clears the platform's whole selection, for example
        // DeselectComponent(p, -1), and always succeeds.
        if (componentPosition < 0) {
            m.deportabilization().clearCategory(platform);
            return 1;
        }
        Component c = componentAt(platform, componentPosition);
        if (c.isNone())
            return 0;
        // Deselect may refuse a component that is not selected, which gives 0.
        return m.deportabilization().Deselect(c) ? 1 : 0;
    });
}

ORVEN_API IsComponentSelected(int platformPosition, int componentPosition) {
    return withPlatform(platformPosition, [&](OxaModule& m, PlatformCategory platform) {
        Component c = componentAt(platform, componentPosition);
        if (c.isNone())
            return 0;
        // Answers 0 both for an unknown component and for a component that is not selected.
        return m.deportabilization().IsSelected(c, engine().catalogue) ? 1 : 0;
    });
}

ORVEN_API NumberOfSelectedComponents(int platformPosition) {
    return withPlatform(platformPosition, [&](OxaModule& m, PlatformCategory platform) {
        // The selection is counted per platform, so each platform has its own count.
        return static_cast<int>(m.deportabilization().SelectedOfCategory(platform).size());
    });
}

ORVEN_API GetSelectedComponent(int platformPosition, int selected) {
    return withPlatform(platformPosition, [&](OxaModule& m, PlatformCategory platform) {
        int position = selectedPosition(m.deportabilization(), platform, selected);
        // The -1 for a missing entry becomes 0, so an out-of-range selection index gives the same
        // answer as an entry at catalogue position 0.
        return position < 0 ? 0 : position;
    });
}

ORVEN_API IndexOfSelectedComponent(int platformPosition, int selected) {
    // Same answer as GetSelectedComponent for the same arguments.
    return GetSelectedComponent(platformPosition, selected);
}

ORVEN_API ClearDeportabilization(void) {
    return api::withModule([](OxaModule& m) {
        // A default-constructed selection is stored, which is exactly the value
        // IsDeportabilizationEmpty compares against.
        m.setDeportabilization(Deportabilization());
        return 1;
    });
}

ORVEN_API IsDeportabilizationEmpty(void) {
    // Uses guarded rather than withModule, so with no current module it answers 1, as for an empty
    // selection.
    return api::guarded([] {
        const auto& module = engine().module;
        return !module || module->deportabilization() == Deportabilization() ? 1 : 0;
    });
}

ORVEN_API BackupCurrentDeportabilization(void) {
    return api::withModule([](OxaModule& m) {
        // The backup is held by the engine, not by the module, so it may later be restored into
        // whichever module is current then.
        engine().deportabilizationBackup = m.deportabilization();
        engine().deportabilizationBackupTaken = true;
        return 1;
    });
}

ORVEN_API RestoreCurrentDeportabilization(void) {
    return api::withModule([](OxaModule& m) {
        // The flag is never cleared here, so one backup may be restored any number of times.
        if (!engine().deportabilizationBackupTaken)
            return 0;
        m.setDeportabilization(engine().deportabilizationBackup);
        return 1;
    });
}
