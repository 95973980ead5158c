// Any sequence of appends, replacements and deletions of external entries
// in the three lists of a module, with the same names standing in several
// lists: every call gives the result the rules give, every entry keeps its
// own stored copy (the content of the file it was last stored from, whatever
// the other lists do), the store holds nothing else, and a module saved and
// loaded again has the same lists and copies.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/ComponentCatalogue.h"
#include "model/OxaModule.h"
#include "model/persistence/ModuleFileReader.h"
#include "model/persistence/ModuleFileWriter.h"
#include "platform/Platform.h"

namespace {

using namespace orven;

void require(bool condition) {
    if (!condition)
        std::abort();
}

const char* const kNames[] = {"a.h", "b.h", "@c.cpp"};
const int kKinds[] = {model::kExternalData, model::kExternalCode, model::kExternalPassive};

struct Setup {
    std::string dir;
    std::string externals;
    std::string sources[3];
    catalogues::ComponentCatalogue catalogue;

    Setup() {
        char pattern[] = "/tmp/orven-fuzz-externals-XXXXXX";
        require(::mkdtemp(pattern) != nullptr);
        dir = pattern;
        externals = dir + "/externals";
        require(platform::makeDirectory(externals));
        for (int d = 0; d < 3; ++d) {
            sources[d] = dir + "/src" + std::to_string(d);
            require(platform::makeDirectory(sources[d]));
            for (const char* n : kNames)
                require(platform::replaceFileAtomically(sources[d] + "/" + n, content(d, n)));
        }
    }
    static std::string content(int d, const std::string& name) {
        return "source " + std::to_string(d) + " of " + name;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// What a list should hold: each entry's name and the source it came from.
using Expected = std::vector<std::pair<std::string, int>>;

std::string stored(const model::OxaModule& m, int kind, const std::string& name) {
    const model::TemporaryExternals* store = m.externals().store();
    int at = store->indexOf(name, kind);
    if (at < 0)
        return "<none>";
    std::string text;
    require(platform::readWholeFile(store->records()[static_cast<std::size_t>(at)].temporaryPath,
                                    text));
    return text;
}

void check(const model::OxaModule& m, const Expected (&expected)[3]) {
    std::size_t total = 0;
    for (int k = 0; k < 3; ++k) {
        const model::ExternalList& list = m.externals().list(kKinds[k]);
        require(list.size() == expected[k].size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            require(list[i].name() == expected[k][i].first);
            require(stored(m, kKinds[k], list[i].name()) ==
                    Setup::content(expected[k][i].second, list[i].name()));
        }
        total += list.size();
    }
    require(m.externals().store()->size() == total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup& s = setup();
    {
        auto m =
            std::make_unique<model::OxaModule>("M", "d", s.externals, model::kTemporaryGroupName);
        Expected expected[3];
        for (std::size_t i = 0; i + 1 < size && i < 64; i += 2) {
            const int op = data[i] & 3;
            const int k = (data[i] >> 2) % 3;
            const std::string name = kNames[data[i + 1] % 3];
            const int source = (data[i + 1] >> 2) % 3;
            const std::size_t position = (data[i + 1] >> 4) % 4;
            Expected& list = expected[k];
            auto hasName = [&](std::size_t except) {
                for (std::size_t j = 0; j < list.size(); ++j) {
                    if (j != except && list[j].first == name)
                        return true;
                }
                return false;
            };
            bool want = true;
            bool got = false;
            if (op == 0 || (op == 1 && position >= list.size())) {  // append
                want = !hasName(list.size());
                got = m->externals().changeEntry(kKinds[k], list.size() + position,
                                                 s.sources[source], name);
                if (want)
                    list.emplace_back(name, source);
            } else if (op == 1) {  // replace
                want = !hasName(position);
                got = m->externals().changeEntry(kKinds[k], position, s.sources[source], name);
                if (want)
                    list[position] = {name, source};
            } else if (op == 2 && position < list.size()) {  // delete one
                got = m->externals().deleteEntry(kKinds[k], position);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
            } else {  // delete all
                got = m->externals().deleteEntry(kKinds[k], list.size() + position);
                list.clear();
            }
            require(got == want);
            check(*m, expected);
        }
        // Saved and loaded again: the same lists, each entry with its copy.
        const std::string file = s.dir + "/m.oxa";
        require(model::persistence::saveModuleFile(*m, file, s.catalogue));
        std::unique_ptr<model::OxaModule> again;
        std::string message;
        require(model::persistence::loadModuleFile(file, s.externals, model::kTemporaryGroupName,
                                                   s.catalogue, again, message));
        check(*again, expected);
    }
    // The modules took their copies with them.
    std::vector<std::string> names;
    require(platform::listDirectory(s.externals, names) && names.empty());
    return 0;
}
