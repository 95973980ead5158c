// The model classes where the exports cannot reach them: the container
// rules, the value types and the setters used by the module-file reader.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/Dependencies.h"
#include "model/OxaModule.h"
#include "model/TextRules.h"

using namespace orven::model;

namespace {
// Collects the names in the order included() yields them, so one vector comparison checks both the
// container's sort order and the effect of renames.
std::vector<std::string> groupNames(const OxaModule& m) {
    std::vector<std::string> names;
    for (const auto& [name, object] : m.included())
        names.push_back(name);
    return names;
}
}  // namespace

// All eight names are accepted, including the empty one, and they come out in plain byte order:
// the empty name first, every uppercase letter before every lowercase one, and "ab" before "abc"
// because a prefix sorts first.
TEST(Container, OrdersNamesByBytes) {
    OxaModule m("M", "");
    for (const char* n : {"beta", "alpha", "Alpha", "abc", "ab", "\xe9t\xe9", "zeta", ""}) {
        ASSERT_NE(m.addGroup(n, ""), nullptr) << n;
    }
    // The byte 233 sorts after every ASCII letter (bytes compare unsigned).
    EXPECT_EQ(groupNames(m), (std::vector<std::string>{"", "Alpha", "ab", "abc", "alpha", "beta",
                                                       "zeta", "\xe9t\xe9"}));
    // groupAt counts in the same sorted order, so position 1 is "Alpha" because the empty name
    // takes position 0.
    EXPECT_EQ(m.groupAt(1)->name(), "Alpha");
    // Eight groups occupy positions 0 to 7, so position 8 is one past the end and yields null.
    EXPECT_EQ(m.groupAt(8), nullptr);
}

TEST(Container, IncludeExcludeAndLinks) {
    OxaModule m("M", "");
    // The module keeps the group, and the returned pointer is the same object that findGroup hands
    // back later, even after the group is excluded and included again.
    GroupOfServices* g = m.addGroup("G", "first");
    ASSERT_NE(g, nullptr);
    // For a group placed directly in a module, link() and module() both lead to that module.
    EXPECT_EQ(g->link(), &m);
    EXPECT_EQ(g->module(), &m);
    // A taken name is refused, and the first group keeps its description, as the next line shows.
    EXPECT_EQ(m.addGroup("G", "second"), nullptr);
    EXPECT_EQ(m.findGroup("G")->description(), "first");

    // A module holds groups only; a group holds services only.
    EXPECT_FALSE(m.include(std::make_unique<Service>("S", "")));
    EXPECT_FALSE(g->include(std::make_unique<GroupOfServices>("H", "")));
    EXPECT_FALSE(m.include(nullptr));

    // exclude gives the object back as a unique_ptr and clears its link, so while it is outside it
    // belongs to no container.
    std::unique_ptr<LinkedObject> out = m.exclude("G");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->link(), nullptr);
    EXPECT_EQ(m.groupCount(), 0u);
    // Once the name is gone, a second exclude finds nothing and returns null.
    EXPECT_EQ(m.exclude("G"), nullptr);
    // Including the same object again restores its link and makes it findable at its old address,
    // so pointers taken before the exclusion still reach it.
    EXPECT_TRUE(m.include(std::move(out)));
    EXPECT_EQ(m.findGroup("G"), g);
    EXPECT_EQ(g->link(), &m);
}

TEST(Container, RenameKeepsOrderAndRefusesTakenNames) {
    OxaModule m("M", "");
    GroupOfServices* a = m.addGroup("A", "a");
    m.addGroup("B", "b");
    // Each refusal leaves the names unchanged: the target is taken, the source is missing, or the
    // new name holds a bracket or a line feed.
    EXPECT_FALSE(m.renameIncluded("A", "B"));
    EXPECT_FALSE(m.renameIncluded("missing", "C"));
    EXPECT_FALSE(m.renameIncluded("A", "x[1]"));
    EXPECT_FALSE(m.renameIncluded("A", "two\nlines"));
    EXPECT_EQ(groupNames(m), (std::vector<std::string>{"A", "B"}));
    // After renaming "A" to "C" the container sorts again, so "C" now follows "B". The object
    // itself keeps its identity and takes the new name.
    EXPECT_TRUE(m.renameIncluded("A", "C"));
    EXPECT_EQ(groupNames(m), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(m.findGroup("C"), a);
    EXPECT_EQ(a->name(), "C");
    // Renaming to the name the object already has succeeds, so a name counts as taken only when
    // another object holds it.
    EXPECT_TRUE(m.renameIncluded("C", "C"));
}

TEST(Container, NamesThatAFileCannotHoldAreRefused) {
    OxaModule m("M", "");
    // Brackets, line feeds and carriage returns are refused in names, both by addGroup and by
    // setName.
    for (const char* bad : {"a[", "]", "two\nlines", "cr\r"}) {
        EXPECT_EQ(m.addGroup(bad, ""), nullptr) << bad;
        EXPECT_FALSE(m.setName(bad)) << bad;
    }
    // The refused setName calls left the old name in place.
    EXPECT_EQ(m.name(), "M");
    GroupOfServices* g = m.addGroup("G", "");
    // Service names inside a group follow the same rule.
    EXPECT_EQ(g->addService("s\nt", ""), nullptr);
    // Free texts may hold line feeds.
    m.setDescription("line one\nline two");
    EXPECT_EQ(m.description(), "line one\nline two");
}

TEST(Container, FindServiceAcrossGroups) {
    OxaModule m("M", "");
    // Both groups hold a service named "run", and each lookup is scoped to its own group.
    m.addGroup("G1", "")->addService("run", "1");
    m.addGroup("G2", "")->addService("run", "2");
    EXPECT_EQ(m.findService("G1", "run")->description(), "1");
    EXPECT_EQ(m.findService("G2", "run")->description(), "2");
    // A missing group and a missing service both give null.
    EXPECT_EQ(m.findService("G3", "run"), nullptr);
    EXPECT_EQ(m.findService("G1", "walk"), nullptr);
    // A service is linked to its group, not to the module.
    EXPECT_EQ(m.findService("G1", "run")->link(), m.findGroup("G1"));
}

// The group visitor runs once per group, in name order, before that group's services. Each service
// visit carries the group's position, the service's position within the group, and a running index
// across the whole module.
TEST(Container, TheWalkMeetsGroupsThenTheirServicesInNameOrder) {
    OxaModule m("M", "d");
    // Groups are added in the order b, empty, a, and services z before x, so the expected order
    // can only come from sorting, not from insertion.
    m.addGroup("b", "")->addService("y", "");
    m.addGroup("empty", "");
    GroupOfServices* a = m.addGroup("a", "");
    a->addService("z", "");
    a->addService("x", "");
    std::vector<std::string> met;
    EXPECT_TRUE(m.forEachService(
        [&](const ServiceVisit& v) {
            // Each entry ends in three digits: group position, service position, running index.
            // For example "b/y 102" is group 1, service 0, and running index 2, because two
            // services of group "a" came first.
            met.push_back(v.group.name() + "/" + v.service.name() + " " +
                          std::to_string(v.groupPosition) + std::to_string(v.servicePosition) +
                          std::to_string(v.runningIndex));
            return true;
        },
        [&](GroupOfServices& g, std::size_t position) {
            met.push_back(g.name() + " " + std::to_string(position));
            return true;
        }));
    // The group without services still gets its group visit, "empty 2".
    EXPECT_EQ(met,
              (std::vector<std::string>{"a 0", "a/x 000", "a/z 011", "b 1", "b/y 102", "empty 2"}));
    // A visitor that says no ends the walk.
    int services = 0;
    // The visitor returns true on the first call (1 < 2) and false on the second (2 < 2), so the
    // walk stops after two services and reports false.
    EXPECT_FALSE(m.forEachService([&](const ServiceVisit&) { return ++services < 2; }));
    EXPECT_EQ(services, 2);
    // The group visitor saying no at "b" stops the walk before b's services, and forEachService
    // returns false.
    EXPECT_FALSE(m.forEachService([](const ServiceVisit&) { return true; },
                                  [](GroupOfServices& g, std::size_t) { return g.name() != "b"; }));
}

TEST(ModuleMembers, NewModule) {
    // The constructor's third argument sets the externals directory; the temporary group name, the
    // priorities, the file path, the general info, the dependencies and the signals start at their
    // defaults.
    OxaModule m("M", "D", "externals");
    EXPECT_EQ(m.heading(), "OXA Module: ");
    EXPECT_EQ(m.typeTag(), "OXA");
    EXPECT_EQ(m.externalsDirectory(), "externals");
    EXPECT_EQ(m.temporaryGroupName(), "xtrnl");
    EXPECT_EQ(m.priority(), 0);
    EXPECT_EQ(m.lowestPriority(), 0);
    EXPECT_EQ(m.highestPriority(), 0);
    EXPECT_EQ(m.filePath(), "");
    EXPECT_EQ(m.generalInfo(), GeneralInfo{});
    EXPECT_TRUE(m.dependencies().empty());
    EXPECT_EQ(m.signalCount(), 0u);
    // Groups and services can be built outside any module, and their heading and type tag depend
    // only on their kind.
    GroupOfServices g("G", "");
    EXPECT_EQ(g.heading(), "Group of Services: ");
    EXPECT_EQ(g.typeTag(), "SGr");
    Service s("S", "");
    EXPECT_EQ(s.heading(), "Service: ");
    EXPECT_EQ(s.typeTag(), "Srv");
}

TEST(ModuleMembers, FilePathUsesBackslashes) {
    OxaModule m("M", "");
    // Forward slashes are turned into backslashes, and backslashes already present are kept.
    m.setFilePath("dir/sub\\file.oxa");
    EXPECT_EQ(m.filePath(), "dir\\sub\\file.oxa");
}

TEST(ModuleMembers, SectionsBySelector) {
    OxaModule m("M", "");
    // Selectors 0 and 2 to 6 each name one module section; selector 1 names none.
    const std::pair<int, const CodeSection*> expected[] = {
        {0, &m.preDefinitions()}, {2, &m.globalData()},     {3, &m.startupCode()},
        {4, &m.preEndingCode()},  {5, &m.postEndingCode()}, {6, &m.globalCode()},
    };
    for (const auto& [selector, section] : expected) {
        EXPECT_EQ(m.sectionBySelector(selector), section) << selector;
        // The ModuleSection enum uses the same numbers as the selectors, so both lookups reach the
        // same object.
        EXPECT_EQ(&m.section(static_cast<ModuleSection>(selector)), section) << selector;
    }
    // Negative selectors, selector 1, and anything above 6 give null.
    for (int bad : {-1, 1, 7, 1000})
        EXPECT_EQ(m.sectionBySelector(bad), nullptr) << bad;
    // setSection replaces both the text and the time restriction of the section.
    m.setSection(ModuleSection::StartupCode, CodeSection("n = 0;", TimeRestriction(0.5f, 2.0f)));
    EXPECT_EQ(m.startupCode().text(), "n = 0;");
    EXPECT_EQ(m.startupCode().timeRestriction().maximum(), 2.0f);
}

TEST(TimeRestrictionSetter, Rules) {
    struct Case {
        float min, max;
        bool accepted;
        float storedMin, storedMax;
    };
    // A negative value means unset and is stored as -1. A negative minimum clears the whole pair,
    // so (-5, 4) is stored as (-1, -1). A positive minimum with a negative maximum keeps the
    // minimum and leaves no upper bound, so (1, -3) is stored as (1, -1). A minimum above a set
    // maximum is refused. Equal values, including (0, 0), are accepted.
    const Case cases[] = {
        {-1, -1, true, -1, -1}, {0.5f, 2, true, 0.5f, 2},  {2, 1, false, -1, -1},
        {-5, 4, true, -1, -1},  {1, -3, true, 1, -1},      {0, 0, true, 0, 0},
        {3, 3, true, 3, 3},     {-0.5f, -7, true, -1, -1},
    };
    for (const Case& c : cases) {
        TimeRestriction r;
        EXPECT_EQ(r.set(c.min, c.max), c.accepted) << c.min << "," << c.max;
        // The stored values are checked even after a refusal, which shows the default pair (-1,
        // -1).
        EXPECT_EQ(r.minimum(), c.storedMin) << c.min << "," << c.max;
        EXPECT_EQ(r.maximum(), c.storedMax) << c.min << "," << c.max;
    }
    // A refusal leaves the old value.
    TimeRestriction r(1, 2);
    EXPECT_FALSE(r.set(5, 4));
    EXPECT_EQ(r, TimeRestriction(1, 2));
    // A NaN is no time.
    EXPECT_TRUE(r.set(std::numeric_limits<float>::quiet_NaN(), 1));
    EXPECT_EQ(r, TimeRestriction());
}

TEST(TimeRestrictionIncludes, Rules) {
    struct Case {
        float omin, omax, imin, imax;
        bool included;
    };
    // An unset outer pair includes only an unset inner one. An outer pair with no maximum includes
    // any inner pair whose minimum is at least its own, and also an unset inner pair. An outer
    // pair with both bounds needs the inner pair to set both, within them: (1, 5) refuses (2, -1),
    // (1, 6), (0, 5) and (-1, -1).
    const Case cases[] = {
        {-1, -1, -1, -1, true},  {-1, -1, 0.5f, 1, false}, {1, -1, 2, 3, true},
        {1, -1, 0.5f, 3, false}, {1, -1, -1, -1, true},    {1, 5, 2, -1, false},
        {1, 5, 2, 5, true},      {1, 5, 1, 6, false},      {1, 5, -1, -1, false},
        {1, 5, 0, 5, false},     {2, 1, -1, -1, true},  // a refused outer pair is unset
    };
    for (const Case& c : cases) {
        // The constructor applies the same rules as set, so the refused pair (2, 1) builds an
        // unset outer restriction.
        EXPECT_EQ(TimeRestriction(c.omin, c.omax).includes(TimeRestriction(c.imin, c.imax)),
                  c.included)
            << c.omin << "," << c.omax << " / " << c.imin << "," << c.imax;
    }
}

TEST(ServiceRules, Characteristics) {
    struct Case {
        int type;
        std::uint32_t flags;
        bool accepted;
        int priorityType;  // after the call
    };
    // For type 0, kUnprioritized and kPrioritized need kMonitor and may not appear together. With
    // kMonitor the priority type becomes 4, 1 or 2, and without it stays 3. Type 1 refuses
    // kPermanent and kMonitor and stays at 4. Type 2 accepts kUnprioritized or kPrioritized
    // without kMonitor.
    const Case cases[] = {
        {0, 0, true, 3},
        {0, kMonitor, true, 4},
        {0, kMonitor | kUnprioritized, true, 1},
        {0, kMonitor | kPrioritized, true, 2},
        {0, kUnprioritized, false, 3},
        {0, kPrioritized, false, 3},
        {0, kMonitor | kUnprioritized | kPrioritized, false, 3},
        {0, kReentrant | kPermanent | kModifier, true, 3},
        {1, kPermanent, false, 4},
        {1, kMonitor, false, 4},
        {1, kUnprioritized | kPrioritized, false, 4},
        {2, kUnprioritized, true, 1},
        {2, kPrioritized | kReentrant, true, 2},
        {1, kModifier, true, 4},
    };
    for (const Case& c : cases) {
        Service s("S", "");
        // The type is set first, so the type's rules decide which flags are accepted.
        ASSERT_TRUE(s.setType(c.type));
        EXPECT_EQ(s.setCharacteristics(c.flags), c.accepted) << c.type << " " << c.flags;
        // A refused call keeps the previous flags, which for a fresh service are 0.
        EXPECT_EQ(s.characteristics(), c.accepted ? c.flags : 0u) << c.type << " " << c.flags;
        EXPECT_EQ(s.priorityType(), c.priorityType) << c.type << " " << c.flags;
    }
}

TEST(ServiceRules, FlagsAreReplacedNotMerged) {
    Service s("S", "");
    // Each accepted call replaces the whole set. The refused call leaves the earlier set, and the
    // later kReentrant call drops kMonitor and kUnprioritized.
    ASSERT_TRUE(s.setCharacteristics(kMonitor | kUnprioritized));
    EXPECT_FALSE(s.setCharacteristics(kMonitor | kUnprioritized | kPrioritized));
    EXPECT_EQ(s.characteristics(), kMonitor | kUnprioritized);
    ASSERT_TRUE(s.setCharacteristics(kReentrant));
    EXPECT_EQ(s.characteristics(), kReentrant);
}

TEST(ServiceRules, TypeChangesKeepFlagsAndRefuseUnknownTypes) {
    Service s("S", "");
    ASSERT_TRUE(s.setCharacteristics(kMonitor | kPermanent));
    // Changing the type does not clear or check the flags set earlier; they stay as they were.
    EXPECT_TRUE(s.setType(kBetaEventHandler));
    EXPECT_EQ(s.characteristics(), kMonitor | kPermanent);
    // A type the module file cannot hold.
    for (int bad : {-1, 3, 42})
        EXPECT_FALSE(s.setType(bad)) << bad;
    EXPECT_EQ(s.type(), kBetaEventHandler);
}

TEST(ServiceRules, RelativePriorityNeedsAPriorityType) {
    Service s("S", "");
    // A fresh service has priority type 3 in the table above, and there the call is refused and
    // the priority stays 0. Once kMonitor is set, negative values are accepted as well.
    EXPECT_FALSE(s.setRelativePriority(5));
    EXPECT_EQ(s.relativePriority(), 0);
    ASSERT_TRUE(s.setCharacteristics(kMonitor));
    EXPECT_TRUE(s.setRelativePriority(-5));
    EXPECT_EQ(s.relativePriority(), -5);
}

TEST(ServiceRules, HandlerMembers) {
    Service s("S", "");
    std::string out = "untouched";
    // storedEventHandlerCode reads the field whatever the type, while eventHandlerCode reports
    // false for a regular service.
    EXPECT_EQ(s.storedEventHandlerCode(), "0");
    EXPECT_FALSE(s.eventHandlerCode(out));
    // On a regular service both handler setters are refused.
    EXPECT_FALSE(s.setEventHandlerCode("17"));
    EXPECT_FALSE(s.setEventGeneratorModule("Clock"));

    ASSERT_TRUE(s.setType(kBetaEventHandler));
    // Handler codes may not hold parentheses, brackets, braces or line feeds.
    for (const char* bad : {"a(", ")", "[x", "x]", "{", "}", "two\nlines"}) {
        EXPECT_FALSE(s.setEventHandlerCode(bad)) << bad;
    }
    EXPECT_TRUE(s.setEventHandlerCode("17"));
    EXPECT_TRUE(s.setEventGeneratorModule("Clock"));
    EXPECT_FALSE(s.setEventGeneratorModule("Clo\nck"));
    EXPECT_TRUE(s.eventHandlerCode(out));
    EXPECT_EQ(out, "17");
    EXPECT_TRUE(s.eventGeneratorModule(out));
    EXPECT_EQ(out, "Clock");

    // After the switch to kNotificationHandler the handler code stays readable but the generator
    // module does not. The refused setter leaves the stored "Clock" in place.
    ASSERT_TRUE(s.setType(kNotificationHandler));
    EXPECT_TRUE(s.eventHandlerCode(out));
    EXPECT_FALSE(s.eventGeneratorModule(out));
    EXPECT_FALSE(s.setEventGeneratorModule("Other"));
    EXPECT_EQ(s.storedEventGeneratorModule(), "Clock");
}

TEST(ServiceRules, SectionsBySelector) {
    Service s("S", "");
    // The service's three sections are reached by selectors 0 to 2; anything else gives null.
    EXPECT_EQ(s.section(0), &s.serverCode());
    EXPECT_EQ(s.section(1), &s.inputData());
    EXPECT_EQ(s.section(2), &s.outputData());
    for (int bad : {-1, 3, 100})
        EXPECT_EQ(s.section(bad), nullptr) << bad;
}

TEST(Signals, AddRules) {
    OxaModule m("M", "");
    EXPECT_TRUE(m.addSignal("zeta", kBetaEvent, "17"));
    EXPECT_TRUE(m.addSignal("alpha", kNotification, "17"));
    // The name is new, yet the call is refused because kind and code match the signal stored as
    // "zeta". Names and kind-code pairs must each be unique.
    EXPECT_FALSE(m.addSignal("other", kBetaEvent, "17"));    // same kind and code
    EXPECT_FALSE(m.addSignal("zeta", kNotification, "18"));  // name taken
    // Kind 2 is refused.
    EXPECT_FALSE(m.addSignal("x", 2, "19"));
    // A parenthesis or a line feed is refused in the code and in the name.
    EXPECT_FALSE(m.addSignal("x", kBetaEvent, "a)b"));
    EXPECT_FALSE(m.addSignal("x)", kBetaEvent, "20"));
    EXPECT_FALSE(m.addSignal("two\nlines", kBetaEvent, "21"));
    EXPECT_FALSE(m.addSignal("x", kBetaEvent, "2\n2"));
    ASSERT_EQ(m.signalCount(), 2u);
    // Signals are kept in name order, so "alpha", added second, sits at position 0.
    EXPECT_EQ(m.signalAt(0)->first, "alpha");
    EXPECT_EQ(m.signalAt(1)->first, "zeta");
    EXPECT_EQ(m.signalAt(2), nullptr);
    // Removing position 0 moves "zeta" down, so with one signal left, position 1 is out of range.
    EXPECT_TRUE(m.removeSignalAt(0));
    EXPECT_FALSE(m.removeSignalAt(1));
    EXPECT_EQ(m.signalAt(0)->first, "zeta");
}

TEST(Signals, ReaderKeepsTheLaterValue) {
    OxaModule m("M", "");
    EXPECT_TRUE(m.putSignal("s", DefinedSignal(kBetaEvent, "1")));
    // putSignal overwrites the value stored under a name that is already present instead of
    // refusing it, but it still refuses an unknown kind such as 5.
    EXPECT_TRUE(m.putSignal("s", DefinedSignal(kNotification, "2")));
    EXPECT_FALSE(m.putSignal("t", DefinedSignal(5, "3")));
    ASSERT_EQ(m.signalCount(), 1u);
    EXPECT_EQ(m.signals().at("s"), DefinedSignal(kNotification, "2"));
    EXPECT_EQ(signalKindLetter(kBetaEvent), 'E');
    EXPECT_EQ(signalKindLetter(kNotification), 'N');
    EXPECT_EQ(signalKindFromLetter('N'), kNotification);
    // The letter lookup matches case: lowercase 'e' gives no kind.
    EXPECT_FALSE(signalKindFromLetter('e').has_value());
}

TEST(DependencyListRules, AddRemoveAndDependedModules) {
    DependencyList list;
    EXPECT_TRUE(list.add({"Clock", "tick"}));
    // Dependencies are told apart by module and service name alone, so a different time
    // restriction does not make a new entry.
    EXPECT_FALSE(list.add({"Clock", "tick", TimeRestriction(1, 2)}));
    EXPECT_TRUE(list.add({"Motor", ""}));
    EXPECT_TRUE(list.add({"Clock", "tock"}));
    // An empty service name is accepted and differs from every named service of the same module.
    EXPECT_TRUE(list.add({"Clock", ""}));
    // A bracket in the module name or a line feed in the service name is refused.
    EXPECT_FALSE(list.add({"Cl]ock", "x"}));
    EXPECT_FALSE(list.add({"Clock", "x\ny"}));
    EXPECT_EQ(list.size(), 4u);
    // Each module appears once, even though "Clock" has three entries.
    EXPECT_EQ(list.dependedModules(), (std::vector<std::string>{"Clock", "Motor"}));
    EXPECT_TRUE(list.contains("Clock", ""));
    // Module names are compared with case.
    EXPECT_FALSE(list.contains("clock", ""));
    // at() follows the order of adding: tick, Motor, tock, then the empty Clock entry.
    EXPECT_EQ(list.at(2)->serviceName(), "tock");
    EXPECT_EQ(list.at(4), nullptr);
    EXPECT_TRUE(list.removeAt(0));
    // After one removal three entries remain, so position 3 is out of range and "Motor" has moved
    // to position 0.
    EXPECT_FALSE(list.removeAt(3));
    EXPECT_EQ(list.at(0)->moduleName(), "Motor");
}

TEST(TextRules, DescriptionRule) {
    struct Case {
        std::string text;
        bool valid;
    };
    // A valid description has at least 32 bytes, at least one space, and spaces in no more than
    // 0.33 of its bytes. For example, 33 spaces in 100 bytes pass and 34 do not; 31 bytes fail
    // even with spaces.
    const Case cases[] = {
        {std::string(26, 'a') + std::string(5, ' '), false},  // 31 bytes
        {std::string(32, 'a'), false},                        // no space
        {std::string(67, 'a') + std::string(33, ' '), true},  // 0.33 exactly
        {std::string(66, 'a') + std::string(34, ' '), false},
        {std::string(39, 'a') + " ", true},
        {std::string(31, 'a') + " ", true},
        {std::string(30, 'a') + "\t\n", false},  // tabs and line feeds are no spaces
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidDescription(c.text), c.valid) << '"' << c.text << '"';
    }
}
