#include "macroscript/ZoneLibrary.h"

#include "macroscript/Lexer.h"

namespace orven::macroscript {

namespace {
constexpr std::size_t npos = std::string_view::npos;
// Beyond these a library is not indexed: every lookup is then Undecided and
// goes through the joined text, as without a library.
constexpr std::size_t kLongestNamingPart = 4096;
constexpr std::size_t kMostNamesPerZone = 64;
}  // namespace

ZoneLibrary::ZoneLibrary(std::string text) : text_(std::move(text)) {
    // A ZONE directive counts for every name that stands in it between "("
    // and "," or ")" before the next "#" (see FindNextDirective); the text
    // after the library starts with "#", so the library's end is one too.
    // The first directive that names a zone is the one it finds.
    constexpr std::string_view kZoneKeyword = "#TPX-ZONE";
    const std::string_view t = text_;
    std::size_t p = 0;
    while ((p = t.find(kZoneKeyword, p)) != npos) {
        std::size_t hash = t.find('#', p + 1);
        if (hash == npos)
            hash = t.size();
        if (hash - p > kLongestNamingPart) {
            indexed_ = false;
            zones_.clear();
            return;
        }
        std::size_t names = 0;
        for (std::size_t q = t.find('(', p); q < hash; q = t.find('(', q + 1)) {
            for (std::size_t r = q + 2; r < hash; ++r) {
                if (t[r] != ',' && t[r] != ')')
                    continue;
                if (++names > kMostNamesPerZone) {
                    indexed_ = false;
                    zones_.clear();
                    return;
                }
                Zone zone;
                zone.start = p;
                zones_.try_emplace(std::string(t.substr(q + 1, r - q - 1)), std::move(zone));
            }
        }
        // The next ZONE directive starts at a "#".
        p = hash;
    }
}

ZoneLibrary::Answer ZoneLibrary::find(std::string_view name, std::string_view& body,
                                      std::vector<std::string>& names) const {
    if (!indexed_)
        return Answer::Undecided;
    auto it = zones_.find(name);
    if (it == zones_.end())
        return Answer::NotHere;
    Zone& zone = it->second;
    if (!zone.parsed) {
        zone.parsed = true;
        // A directive parsed whole within the library is parsed the same
        // whatever follows; one that reaches past it is not decided here.
        Lexer lexer(text_);
        DirectiveView view;
        if (lexer.parse(zone.start, view) && view.end < text_.size()) {
            zone.whole = true;
            zone.body = view.thenPart;
            zone.names.assign(view.arguments.begin() + 1, view.arguments.end());
        }
    }
    if (!zone.whole)
        return Answer::Undecided;
    body = zone.body;
    names = zone.names;
    return Answer::Found;
}

}  // namespace orven::macroscript
