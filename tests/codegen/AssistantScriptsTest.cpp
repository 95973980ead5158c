// The code assistant scripts (data/quenoratoms/CPP and JAVA) and the atom
// library of the C++ generator, read as text.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// One zone as readZones splits it: the comma-separated names after the zone's own name, and the
// text between the opening and the closing marker.
struct Zone {
    std::vector<std::string> declared;  // macro names after the zone name
    std::string body;
};

// Zones of a script: "#TPX-ZONE(name,a,b)#body#TPX-ENDZONE(name)#".
std::map<std::string, Zone> readZones(const std::string& path) {
    // Scans the whole text for openings in order; for
    // "#TPX-ZONE(x,_SEORBNX,a,comment)#B#TPX-ENDZONE(x)#" it gives zone "x" with declared
    // {"_SEORBNX","a","comment"} and body "B".
    std::string text = orven::test::readFile(path);
    std::map<std::string, Zone> zones;
    const std::string open = "#TPX-ZONE(";
    size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        // The name list ends at the first ")#" after the opening, so a list cannot itself hold
        // ")#".
        size_t close = text.find(")#", at);
        // An opening with no ")#" stops the scan, and any zones after it are not read.
        if (close == std::string::npos)
            break;
        std::string args = text.substr(at + open.size(), close - at - open.size());
        std::vector<std::string> parts;
        size_t b = 0, c;
        // Split on every comma; an empty list still leaves one empty part, so parts[0] always
        // exists.
        while ((c = args.find(',', b)) != std::string::npos) {
            parts.push_back(args.substr(b, c - b));
            b = c + 1;
        }
        parts.push_back(args.substr(b));
        std::string end = "#TPX-ENDZONE(" + parts[0] + ")#";
        size_t bodyStart = close + 2;
        // The closing marker must name the same zone and is looked for only after the body starts.
        size_t e = text.find(end, bodyStart);
        // A zone that is never closed also ends the scan rather than being skipped.
        if (e == std::string::npos)
            break;
        Zone z;
        z.declared.assign(parts.begin() + 1, parts.end());
        z.body = text.substr(bodyStart, e - bodyStart);
        // A name defined twice fails the test, and the later zone replaces the earlier in the map.
        EXPECT_EQ(zones.count(parts[0]), 0u) << "zone defined twice: " << parts[0];
        zones[parts[0]] = z;
        // Scanning resumes after the closing marker, so an opening inside a body is not taken as a
        // zone of its own.
        at = e + end.size();
    }
    return zones;
}

// Files are read from the data directory of the source tree, not from the build tree.
std::string dataPath(const std::string& rel) {
    return orven::test::sourceDir() + "/data/" + rel;
}

// The atoms of the assistant menu: the number of values the designer passes
// and whether the C++ target has them (every one does).
struct Atom {
    const char* name;
    // How many names after the applicability name the script's zone must declare.
    int values;
    bool implemented;
    // Otherwise the exact seven characters expected after the leading '_' of the zone's first
    // declared name.
    const char* applicability;  // nullptr: everywhere
};

// The tests below check both scripts and the library against this table, so it has to list every
// atom of the menu exactly once.
const Atom kAtoms[] = {
    {"request-synchronous&blocking", 11, true, nullptr},
    {"request-dynamic&blocking", 23, true, nullptr},
    {"request-asynchronous&nonblocking", 23, true, nullptr},
    {"waitreply-asynchronous&nonblocking", 12, true, nullptr},
    {"getserviceinfo", 8, true, nullptr},
    {"blockrequests", 4, true, nullptr},
    {"cleanpendantrequests", 3, true, nullptr},
    {"terminateservice", 2, true, "---RBN-"},
    {"criticalzonecreate", 3, true, nullptr},
    {"criticalzonedestroy", 2, true, nullptr},
    {"criticalzoneenter", 3, true, nullptr},
    {"criticalzoneleave", 3, true, nullptr},
    {"numberofcriticalzones", 2, true, nullptr},
    {"set-timeoutcommunications", 3, true, nullptr},
    {"get-timeoutcommunications", 2, true, nullptr},
    {"rt-suspend", 4, true, nullptr},
    {"get-currenttime", 3, true, nullptr},
    {"difftimes", 7, true, nullptr},
    {"get-timestamp", 3, true, nullptr},
    {"set-beta-handler", 5, true, nullptr},
    {"remove-beta-handler", 5, true, nullptr},
    {"send-beta-event", 4, true, nullptr},
    {"wait-beta-event", 6, true, "SE-RBNX"},
    {"get-event-origin", 3, true, "----BN-"},
    {"send-notification", 3, true, nullptr},
    {"request-module-info", 7, true, nullptr},
    {"get-application-info", 5, true, nullptr},
    {"check-disconnection", 2, true, nullptr},
    {"return-server-routine", 1, true, "---RBN-"},
    {"output-text", 3, true, nullptr},
    {"read-commandlineargument", 4, true, nullptr},
    {"shutdown-module", 2, true, "SE-RBNX"},
    {"disable-menu", 2, true, nullptr},
    {"enable-menu", 2, true, nullptr},
    {"activate-local-channel", 4, true, nullptr},
    {"deactivate-local-channel", 3, true, nullptr},
    {"send-message-local-channel", 6, true, nullptr},
    {"receive-message-local-channel", 10, true, nullptr},
    {"user-log", 2, true, nullptr},
};

TEST(AssistantScripts, EveryAtomHasAZoneWithApplicabilityAndItsParameters) {
    // Keeps the table in step with the counts of 39 that the tests below expect from each script.
    ASSERT_EQ(sizeof kAtoms / sizeof kAtoms[0], 39u);
    for (const char* script :
         {"quenoratoms/CPP/quenoratoms.tpx", "quenoratoms/JAVA/quenoratoms.tpx"}) {
        std::map<std::string, Zone> zones = readZones(dataPath(script));
        EXPECT_EQ(zones.size(), 39u) << script;
        for (const Atom& a : kAtoms) {
            SCOPED_TRACE(std::string(script) + ": " + a.name);
            auto it = zones.find(a.name);
            ASSERT_NE(it, zones.end());
            const Zone& z = it->second;
            ASSERT_FALSE(z.declared.empty());
            // The first declared name is the applicability: '_' followed by seven slots, each
            // either the letter at that slot of "SEORBNX" or '-'.
            const std::string& app = z.declared[0];
            ASSERT_EQ(app.size(), 8u);
            EXPECT_EQ(app[0], '_');
            const std::string letters = "SEORBNX";
            for (size_t i = 0; i < 7; ++i)
                EXPECT_TRUE(app[i + 1] == letters[i] || app[i + 1] == '-') << app;
            // An atom with no applicability in the table must allow all seven letters.
            EXPECT_EQ(app.substr(1), a.applicability ? a.applicability : "SEORBNX");
            // Names the user is asked for: all but the applicability name.
            int asked = 0;
            // Every later name is shown to the user, so none may be empty or begin with '_' like
            // the applicability name.
            for (size_t i = 1; i < z.declared.size(); ++i) {
                EXPECT_FALSE(z.declared[i].empty());
                EXPECT_NE(z.declared[i][0], '_');
                ++asked;
            }
            // A script that implements the atom takes the values the
            // designer passes.
            if (z.body != "<Not implemented>") {
                // "comment" is counted here, so it is one of the values the table gives.
                EXPECT_EQ(asked, a.values);
            }
            // Every zone ends its list with "comment".
            EXPECT_EQ(z.declared.back(), "comment");
        }
    }
}

TEST(AssistantScripts, CppAtomsAreInclusionsOfTheAtomLibrary) {
    // The assistant's C++ script is compared zone by zone with the generator's atom library, which
    // takes the same parameters minus the applicability.
    std::map<std::string, Zone> cpp = readZones(dataPath("quenoratoms/CPP/quenoratoms.tpx"));
    std::map<std::string, Zone> lib =
        readZones(dataPath("codegeneration/WindowsACE51TAO11CPP/quenoratoms.tpx"));
    // The atoms of the assistant, and those of the module's lock, which are
    // written by hand.
    EXPECT_EQ(lib.size(), 39u + 3u);
    // These lock atoms live only in the library; the assistant script must not offer them.
    for (const char* byHand : {"module-lock", "module-lock-take", "module-lock-release"}) {
        EXPECT_EQ(lib.count(byHand), 1u) << byHand;
        EXPECT_EQ(cpp.count(byHand), 0u) << byHand;
    }
    for (const Atom& a : kAtoms) {
        SCOPED_TRACE(a.name);
        const Zone& z = cpp[a.name];
        auto l = lib.find(a.name);
        ASSERT_NE(l, lib.end());
        // The library takes the same parameters, without the applicability name.
        std::vector<std::string> asked(z.declared.begin() + 1, z.declared.end());
        // Same names, in the same order.
        EXPECT_EQ(l->second.declared, asked);
        if (!a.implemented) {
            EXPECT_EQ(z.body, "<Not implemented>");
            EXPECT_NE(l->second.body.find("#error"), std::string::npos);
            continue;
        }
        // For "user-log" with names {p, comment} this builds
        // "#TPX-LIT##TPX-INCLUDE(user-log,#TPX-ENDLIT#'#TPX-MACRO(p,)#','#TPX-MACRO(comment,)#')#":
        // each value quoted and comma-separated.
        std::string expected = "#TPX-LIT##TPX-INCLUDE(" + std::string(a.name) + ",#TPX-ENDLIT#";
        for (size_t i = 0; i < asked.size(); ++i)
            expected += (i ? ",'" : "'") + std::string("#TPX-MACRO(") + asked[i] + ",)#'";
        expected += ")#";
        EXPECT_EQ(z.body, expected);
        // An implemented atom's library text must not stop generation with #error.
        EXPECT_EQ(l->second.body.find("#error"), std::string::npos);
    }
}

TEST(AssistantScripts, JavaAtomsAreJavaOrNotImplemented) {
    std::map<std::string, Zone> java = readZones(dataPath("quenoratoms/JAVA/quenoratoms.tpx"));
    int implemented = 0;
    // Only zones with a real body are checked; "<Not implemented>" ones are passed over.
    for (const auto& [name, z] : java) {
        SCOPED_TRACE(name);
        if (z.body == "<Not implemented>")
            continue;
        ++implemented;
        // Java zones carry their own text instead of pulling in the C++ library, and must not use
        // the C++ run time or standard library.
        EXPECT_EQ(z.body.find("#TPX-INCLUDE"), std::string::npos);
        EXPECT_EQ(z.body.find("ORVEN::"), std::string::npos);  // no C++ run time
        EXPECT_EQ(z.body.find("std::"), std::string::npos);
    }
    // At least five atoms must have Java text, including rt-suspend, which must sleep the thread.
    EXPECT_GE(implemented, 5);
    EXPECT_NE(java["rt-suspend"].body.find("Thread.sleep"), std::string::npos);
}

}  // namespace
