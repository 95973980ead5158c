/*
 * Stores simple macros and repetition values in hash maps that are looked up by string views
 * without building keys. Every change to the simple macros moves a generation counter. Repetition
 * values go through seriesFor, which caches the series of the current zone and area and falls back
 * to the map keyed by zone, area and macro; registerRepetition also raises the area's count,
 * caching its map entry alongside. The cache holds pointers into the maps, so clear() resets it
 * with them.
 */
#include "macroscript/MacroEnvironment.h"

namespace orven::macroscript {

bool MacroEnvironment::registerMacro(std::string_view name, std::string_view value) {
    if (name.empty())
        return false;
    // The generation moves even when the same value is set again.
    ++generation_;
    auto it = macros_.find(name);
    if (it != macros_.end()) {
        // An existing entry is overwritten in place, keeping its key.
        it->second.assign(value);
    } else {
        macros_.emplace(std::string(name), std::string(value));
    }
    return true;
}

const std::string* MacroEnvironment::findMacro(std::string_view name) const {
    auto it = macros_.find(name);
    return it != macros_.end() ? &it->second : nullptr;
}

void MacroEnvironment::eraseMacro(std::string_view name) {
    auto it = macros_.find(name);
    if (it != macros_.end()) {
        macros_.erase(it);
        // Only a removal that took place changes the generation.
        ++generation_;
    }
}

std::size_t MacroEnvironment::KeyHash::operator()(const KeyView& k) const {
    std::hash<std::string_view> h;
    std::size_t seed = h(k.zone);
    // Each further hash is mixed into the seed with shifts and an added constant, so swapping
    // zone, area and macro generally changes the result; KeyEqual compares all three.
    auto mix = [&seed](std::size_t v) {
        seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(h(k.area));
    mix(h(k.macro));
    return seed;
}

const std::string* MacroEnvironment::Series::find(std::uint32_t index) const {
    if (index < dense.size() && dense[index].present)
        return &dense[index].value;
    // With no far-off indexes the map is empty, so it is not hashed into.
    if (sparse.empty())
        return nullptr;
    auto it = sparse.find(index);
    return it != sparse.end() ? &it->second : nullptr;
}

void MacroEnvironment::Series::add(std::uint32_t index, std::string_view value) {
    // The first value registered for an index stays.
    if (find(index) != nullptr)
        return;
    constexpr std::size_t kGap = 1024;
    // An index up to kGap past the dense end grows the vector, the skipped slots staying absent;
    // e.g. with 10 slots, index 500 makes 501 slots while index 2000 goes to the map.
    if (index < dense.size() + kGap) {
        if (index >= dense.size())
            dense.resize(static_cast<std::size_t>(index) + 1);
        dense[index].value.assign(value);
        dense[index].present = true;
    } else {
        sparse.emplace(index, std::string(value));
    }
}

MacroEnvironment::Series& MacroEnvironment::seriesFor(std::string_view zone, std::string_view area,
                                                      std::string_view macro) {
    RecentArea& r = recent_;
    // A new zone or area drops the cached series and the cached area count, which belong to the
    // old pair.
    if (!r.valid || r.area != area || r.zone != zone) {
        r.zone.assign(zone);
        r.area.assign(area);
        r.valid = true;
        r.count = nullptr;
        r.series.clear();
        r.next = 0;
    }
    const std::size_t known = r.series.size();
    // The search starts at next and wraps, so for rows that repeat one order of macros the first
    // comparison hits; e.g. with A, B, C cached and next 1, B is found at once and next moves to
    // 2.
    for (std::size_t k = 0; k < known; ++k) {
        const std::size_t at = r.next + k < known ? r.next + k : r.next + k - known;
        if (r.series[at].first == macro) {
            r.next = at + 1 < known ? at + 1 : 0;
            return *r.series[at].second;
        }
    }
    KeyView view{zone, area, macro};
    // Heterogeneous lookup with the views; a full Key is built only for a new series.
    auto it = repetitions_.find(view);
    if (it == repetitions_.end()) {
        it = repetitions_
                 .emplace(Key{std::string(zone), std::string(area), std::string(macro)}, Series{})
                 .first;
    }
    // A zone and area with very many macros keeps looking the rest up.
    constexpr std::size_t kRecentMacros = 64;
    // A newly cached macro sets next to 0: a row's new last macro is most likely followed by the
    // row's first.
    if (known < kRecentMacros) {
        r.series.emplace_back(std::string(macro), &it->second);
        r.next = 0;
    }
    return it->second;
}

void MacroEnvironment::registerRepetition(std::string_view zone, std::string_view area,
                                          std::string_view macro, std::uint32_t index,
                                          std::string_view value) {
    ++registrations_;
    // seriesFor runs first because it may clear recent_.count when the area changes; reading the
    // count before would update the previous area's count.
    seriesFor(zone, area, macro).add(index, value);
    // Widened before adding one, so index 4294967295 gives a count of 4294967296 instead of
    // wrapping to 0.
    std::uint64_t count = static_cast<std::uint64_t>(index) + 1;
    if (recent_.count == nullptr) {
        auto it = areaCounts_.find(area);
        if (it == areaCounts_.end())
            it = areaCounts_.emplace(std::string(area), 0).first;
        recent_.count = &it->second;
    }
    // The count only grows: it is the largest index plus one over all zones and macros of the
    // area.
    if (*recent_.count < count)
        *recent_.count = count;
}

const MacroEnvironment::Series* MacroEnvironment::findSeries(std::string_view zone,
                                                             std::string_view area,
                                                             std::string_view macro) const {
    auto it = repetitions_.find(KeyView{zone, area, macro});
    return it != repetitions_.end() ? &it->second : nullptr;
}

const std::string* MacroEnvironment::findRepetition(std::string_view zone, std::string_view area,
                                                    std::string_view macro,
                                                    std::uint32_t index) const {
    auto it = repetitions_.find(KeyView{zone, area, macro});
    return it != repetitions_.end() ? it->second.find(index) : nullptr;
}

std::uint64_t MacroEnvironment::repetitionCount(std::string_view area) const {
    auto it = areaCounts_.find(area);
    return it != areaCounts_.end() ? it->second : 0;
}

void MacroEnvironment::clear() {
    ++generation_;
    macros_.clear();
    repetitions_.clear();
    areaCounts_.clear();
    // recent_ points into the maps just cleared, so it is reset too.
    recent_ = RecentArea{};
    registrations_ = 0;
}

}  // namespace orven::macroscript
