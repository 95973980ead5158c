// Module files compared with what an earlier build of the engine made of
// them: the text written for random modules (free texts of every byte value,
// long and empty ones, every member set), the outcome of loading damaged
// copies of those texts from memory and from a file (changed, removed and
// doubled bytes, lines joined, over-long lines, cut files), and compact
// blocks decoded on their own and through DecompactText.
// recorded/module_files.txt holds a digest of each; ORVEN_RECORD=FILE writes
// the digests of this build instead of comparing.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "api/EngineState.h"
#include "model/OxaModule.h"
#include "model/TemporaryExternals.h"
#include "model/persistence/CompactText.h"
#include "model/persistence/ModuleFileReader.h"
#include "model/persistence/ModuleFileWriter.h"
#include "orven.h"

using orven::engine;
using orven::test::Digest;
namespace model = orven::model;
namespace persistence = orven::model::persistence;
namespace cat = orven::catalogues;

namespace {

// Every instance is seeded with a fixed number, so each run builds the same modules and damages,
// which the comparison of digests with recorded ones needs.
class Random {
  public:
    explicit Random(std::uint32_t seed) : rng_(seed) {}
    std::uint32_t operator()() { return rng_(); }
    // below(0) gives 0 instead of dividing by zero.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

    // A free text: any byte value, or mostly text with line ends, tabs and
    // bytes above 127; sometimes empty.
    std::string text(std::size_t maxLength) {
        // One text in four is empty. The rest are 0 to maxLength bytes long.
        std::size_t n = below(4) == 0 ? 0 : below(maxLength + 1);
        std::string s;
        // One text in three is made of random bytes; the others draw from the list below.
        const bool binary = below(3) == 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (binary) {
                s.push_back(static_cast<char>(rng_() & 0xff));
                continue;
            }
            // sizeof kText - 1 leaves out the terminating NUL, so it is never drawn.
            static const char kText[] = "abc xyz 0123 ();{}=+*\n\n\t\r\\\"'#$[]";
            // About one byte in sixteen is above 127.
            s.push_back(below(16) == 0 ? static_cast<char>(128 + below(128))
                                       : kText[below(sizeof kText - 1)]);
        }
        return s;
    }
    // A raw text without the characters the model refuses in it.
    std::string raw(std::size_t maxLength, const std::string& banned) {
        std::string s;
        // The length is 1 to maxLength, so a raw text is never empty. Banned characters are
        // skipped and drawn again until the length is reached.
        std::size_t n = 1 + below(maxLength);
        while (s.size() < n) {
            // Bytes come from the printable range 32 to 126 or from 128 to 255, so no control
            // character appears.
            char c = static_cast<char>(below(2) ? 32 + below(95) : 128 + below(128));
            if (banned.find(c) == std::string::npos)
                s.push_back(c);
        }
        return s;
    }
    model::TimeRestriction restriction() {
        // The three shapes are unset, a minimum with no maximum, and a pair whose maximum is at
        // least its minimum, which set accepts. For example, draws of 700 and 30 give (100, 110).
        switch (below(3)) {
            case 0:
                return {};
            case 1:
                return model::TimeRestriction(static_cast<float>(below(1000)) / 8.0f, -1.0f);
            default: {
                float a = static_cast<float>(below(100000)) / 7.0f;
                return model::TimeRestriction(a, a + static_cast<float>(below(1000)) / 3.0f);
            }
        }
    }
    model::CodeSection section(std::size_t maxLength) {
        return model::CodeSection(text(maxLength), restriction());
    }

  private:
    std::mt19937 rng_;
};

std::unique_ptr<model::OxaModule> randomModule(Random& r, int index) {
    // A few modules with long texts, so that the file is read in many pieces.
    const std::size_t scale = index % 8 == 7 ? 40000 : 600;
    // Brackets are banned from the random part because names refuse them.
    auto module = std::make_unique<model::OxaModule>(
        "Module " + std::to_string(index) + r.raw(12, "[]"), r.text(200),
        engine().externalsDirectory, model::kTemporaryGroupName);
    const std::size_t groups = r.below(4);
    for (std::size_t g = 0; g < groups; ++g) {
        model::GroupOfServices* group =
            module->addGroup(r.raw(20, "[]") + std::to_string(g), r.text(100));
        // addGroup still returns null when a name is refused, and then no services are added to
        // that group.
        const std::size_t services = r.below(5);
        for (std::size_t s = 0; group != nullptr && s < services; ++s) {
            model::Service* svc =
                group->addService(r.raw(24, "[]") + std::to_string(s), r.text(80));
            // A refused service name simply leaves that service out.
            if (svc == nullptr)
                continue;
            const int type = static_cast<int>(r.below(3));
            svc->setType(type);
            // These are flag sets for regular services and for handlers; those the chosen type
            // refuses leave the service's flags at their default.
            static const std::uint32_t kRegularFlags[] = {0, 1,      2,      4,
                                                          8, 2 | 16, 2 | 32, 1 | 2 | 4 | 8 | 32};
            static const std::uint32_t kHandlerFlags[] = {0, 1, 4, 16, 32, 1 | 4 | 16};
            svc->setCharacteristics(type == 0 ? kRegularFlags[r.below(8)]
                                              : kHandlerFlags[r.below(6)]);
            // The priority is drawn from -100000 to 99999. It is refused, and stays 0, where the
            // flags allow no relative priority.
            svc->setRelativePriority(static_cast<int>(r.below(200000)) - 100000);
            // Only handler types get a handler code, and only type 1 gets a generator module; both
            // avoid the characters those setters refuse.
            if (type != 0)
                svc->setEventHandlerCode(r.raw(12, "()[]{}"));
            if (type == 1)
                svc->setEventGeneratorModule(r.raw(16, "()[]"));
            svc->setInputData(r.section(scale / 4));
            svc->setOutputData(r.section(scale / 4));
            // The server code gets the full scale, and the data sections a quarter of it.
            svc->setServerCode(r.section(scale));
        }
    }
    module->setPriority(static_cast<int>(r.below(100000)) - 50000);
    for (auto which : {model::ModuleSection::PreDefinitions, model::ModuleSection::GlobalData,
                       model::ModuleSection::StartupCode, model::ModuleSection::PreEndingCode,
                       model::ModuleSection::PostEndingCode, model::ModuleSection::GlobalCode}) {
        module->setSection(which, r.section(scale));
    }
    module->setCodificationLanguage(cat::CodificationLanguage(
        r.below(2) ? cat::CodificationLanguage::kCpp : cat::CodificationLanguage::kJava));
    cat::Deportabilization d;
    const cat::ComponentCatalogue& catalogue = engine().catalogue;
    // Components are selected every fourth one, starting at a random 0, 1 or 2.
    for (int i = static_cast<int>(r.below(3)); i < catalogue.size(); i += 4)
        d.Select(cat::Component(i, catalogue), catalogue);
    module->setDeportabilization(d);
    model::DependencyList deps;
    // Zero to four dependencies are made; one in four has an empty service name.
    for (std::size_t i = r.below(5); i > 0; --i) {
        deps.add(model::ModuleDependency(r.raw(10, "[]") + std::to_string(i),
                                         r.below(4) == 0 ? "" : r.raw(10, "[]"), r.restriction()));
    }
    module->setDependencies(deps);
    for (std::size_t i = r.below(5); i > 0; --i) {
        // The kind is 0 or 1, and parentheses are banned from the name and code, which the signal
        // rules refuse.
        module->addSignal(r.raw(12, "()") + std::to_string(i), static_cast<int>(r.below(2)),
                          "c" + std::to_string(i) + r.raw(6, "()"));
    }
    // The last of the five texts takes the full scale, so the long modules also carry a long
    // general text.
    module->setGeneralInfo({r.text(16), r.text(30), r.text(48), r.text(200), r.text(scale)});
    return module;
}

// A damaged copy of a module text.
std::string damaged(Random& r, std::string text) {
    // One to three changes are made, and the loop stops early if the text becomes empty.
    const std::size_t changes = 1 + r.below(3);
    for (std::size_t c = 0; c < changes && !text.empty(); ++c) {
        const std::size_t at = r.below(text.size());
        // Mostly single bytes, which leave most files loadable.
        static const int kKinds[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 6};
        switch (kKinds[r.below(20)]) {
            case 0: {
                static const char kBytes[] = "*G0f9aF\n\r\t ()[]{}<>$#:,@E";
                // One byte in five is fully random; the others come from a list.
                text[at] = r.below(5) == 0 ? static_cast<char>(r() & 0xff)
                                           : kBytes[r.below(sizeof kBytes - 1)];
                break;
            }
            case 1:
                // std::string::erase clamps the count at the end of the text, so a stretch near
                // the end just shortens the text.
                text.erase(at, 1 + r.below(50));
                break;
            case 2:
                // substr clamps in the same way, so near the end fewer bytes are doubled.
                text.insert(at, text.substr(at, 1 + r.below(200)));
                break;
            case 3:
                // Lines joined: the line feeds of a stretch removed.
                for (std::size_t i = at; i < text.size() && i < at + 2000; ++i) {
                    if (text[i] == '\n')
                        text[i] = ' ';
                }
                break;
            case 4:
                // An over-long line (longer than a read of the file).
                text.insert(at, std::string(70000 + r.below(70000), r.below(2) ? 'a' : '7'));
                break;
            case 5:
                // The text is cut at the chosen position, which may even leave it empty.
                text.resize(at);
                break;
            default:
                // Carriage returns of a stretch dropped, or doubled.
                for (std::size_t i = at; i < text.size() && i < at + 500; ++i) {
                    // Each carriage return in a stretch of up to 500 bytes becomes a line feed or
                    // stays, by chance, and then one more carriage return is inserted at the start
                    // of the stretch.
                    if (text[i] == '\r')
                        text[i] = r.below(2) ? '\n' : '\r';
                }
                text.insert(at, "\r");
                break;
        }
    }
    return text;
}

void addOutcome(Digest& d, bool ok, const std::string& message,
                const std::unique_ptr<model::OxaModule>& module) {
    // The digest holds the success flag and the message. After a successful load it also holds the
    // text written for the loaded module, so a load that differs in content changes the digest
    // too.
    d.add(ok ? 1 : 0);
    d.add(message);
    if (ok && module != nullptr)
        d.add(persistence::moduleFileText(*module, engine().catalogue));
}

// A compact block, well formed or damaged.
std::string randomBlock(Random& r) {
    // Without the leading line end, as a caller passes a block.
    std::string block =
        persistence::writeCompactText(r.text(300), static_cast<int>(r.below(3))).substr(1);
    // One block in three is returned as written.
    if (r.below(3) == 0)
        return block;
    // One or two bytes are replaced from a list.
    for (std::size_t k = 1 + r.below(2); k > 0 && !block.empty(); --k) {
        static const char kBytes[] = "*G0f9aF\n\r\t (ECompactStr)";
        block[r.below(block.size())] = kBytes[r.below(sizeof kBytes - 1)];
    }
    // One damaged block in eight also goes through damaged().
    return r.below(8) == 0 ? damaged(r, block) : block;
}

class RecordedModuleFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter is reset before each test, so everything it numbers comes out the same in
        // every run and the digests stay comparable.
        model::TemporaryExternals::resetCounterForTests();
        FinalizeOrvenInterface();
        ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, nullptr, 0), 1);
    }
    void TearDown() override { FinalizeOrvenInterface(); }

    orven::test::EngineWorkDir work;
};

}  // namespace

TEST_F(RecordedModuleFiles, TextsAndLoadsAsBefore) {
    std::ostringstream now;
    const std::string path = work.file("case.oxa");
    for (int m = 0; m < 24; ++m) {
        // Each module has its own seed, so any one case builds the same module whatever the others
        // do.
        Random r(7000 + static_cast<std::uint32_t>(m));
        std::unique_ptr<model::OxaModule> module = randomModule(r, m);
        const std::string text = persistence::moduleFileText(*module, engine().catalogue);
        {
            Digest d;
            d.add(text);
            // The saved file: the same text, then the appendix.
            ASSERT_TRUE(persistence::saveModuleFile(*module, path, engine().catalogue));
            d.add(orven::test::readFile(path));
            now << "module " << m << " " << d.hex() << "\n";
        }
        // What is written reads back into the same text.
        std::unique_ptr<model::OxaModule> loaded;
        std::string message;
        // Reading the written text and writing it again must give the same text, before any damage
        // is tested.
        ASSERT_TRUE(persistence::readModuleText(text, engine().catalogue, loaded, message))
            << message;
        ASSERT_EQ(persistence::moduleFileText(*loaded, engine().catalogue), text);

        // The long modules get fewer damaged copies than the others.
        const int copies = m % 8 == 7 ? 4 : 10;
        for (int k = 0; k < copies; ++k) {
            const std::string bytes = damaged(r, text);
            Digest d;
            // The same damaged bytes are read from memory and from a file, and both outcomes go
            // into one digest.
            bool ok = persistence::readModuleText(bytes, engine().catalogue, loaded, message);
            addOutcome(d, ok, message, loaded);
            orven::test::writeFile(path, bytes);
            ok = persistence::loadModuleFile(path, engine().externalsDirectory,
                                             model::kTemporaryGroupName, engine().catalogue, loaded,
                                             message);
            addOutcome(d, ok, message, loaded);
            // The module from this copy is dropped before the next one.
            loaded.reset();
            now << "damaged " << m << "." << k << " " << d.hex() << "\n";
        }
    }
    Random r(99);
    std::vector<char> buffer(4096);
    for (int k = 0; k < 400; ++k) {
        const std::string block = randomBlock(r);
        Digest d;
        d.add(persistence::decodeCompactText(block));
        // Half the time the whole 4096-byte buffer is offered, and otherwise a size of 0 to 39, so
        // short buffers are tried too.
        const int size = static_cast<int>(r.below(2) ? buffer.size() : r.below(40));
        // Filling with '~' before each call lets the digest of the whole buffer show exactly which
        // bytes DecompactText wrote.
        std::fill(buffer.begin(), buffer.end(), '~');
        d.add(DecompactText(block.c_str(), buffer.data(), size));
        d.add(std::string(buffer.data(), buffer.size()));
        now << "block " << k << " " << d.hex() << "\n";
    }
    // A false result means the digests were written rather than compared, and the test is then
    // reported as skipped, not passed.
    if (!orven::test::compareWithRecorded("tests/model/recorded/module_files.txt", now.str()))
        GTEST_SKIP() << "recorded";
}
