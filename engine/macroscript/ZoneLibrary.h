// A script text whose zones many small scripts use, as if it stood before
// each of their texts (the atom library before the code of every service):
// read once, with its zones found by name once, instead of joined to and
// searched with every text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orven::macroscript {

class ZoneLibrary {
  public:
    // The library text. The texts that follow it start with "#".
    explicit ZoneLibrary(std::string text);
    ZoneLibrary(const ZoneLibrary&) = delete;
    ZoneLibrary& operator=(const ZoneLibrary&) = delete;

    const std::string& text() const { return text_; }

    enum class Answer {
        Found,      // the zone of the library that counts for the name
        NotHere,    // no zone of the library counts: the text after it decides
        Undecided,  // what follows the library decides (an odd library)
    };
    // The zone that the library followed by a text would find first for
    // the name (as MacroScript finds zones), as far as the library decides
    // it. On Found, body is a view into the library and names holds the
    // zone's declared macro names.
    Answer find(std::string_view name, std::string_view& body,
                std::vector<std::string>& names) const;

  private:
    struct Zone {
        std::size_t start = 0;  // of its "#TPX-ZONE"
        bool parsed = false;
        bool whole = false;  // parsed within the library alone
        std::string_view body;
        std::vector<std::string> names;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    std::string text_;
    // Where the first zone that each name finds starts; empty when the
    // library names zones in too many ways to list them (then everything
    // is Undecided).
    mutable std::unordered_map<std::string, Zone, Hash, std::equal_to<>> zones_;
    bool indexed_ = true;
};

}  // namespace orven::macroscript
