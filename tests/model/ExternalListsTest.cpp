/*
 * Exercises ModuleExternals, which keeps numbered lists of external entries and a
 * TemporaryExternals store holding one copy per named entry under the directory "externals" with
 * group "xtrnl". Each test starts with the temporary-name counter reset, three source files a.h,
 * b.h and c.h, and a fixed modification time on a.h. changeEntry, setExternalList, assignList and
 * deleteEntry change the lists. The tests check that the store's records and the files on disk
 * follow each change, and that a failed change leaves both the list and the copies as they were.
 * checkModification and copyOut then read entries back against the files in the work directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "TestSupport.h"
#include "model/ModuleExternals.h"
#include "platform/Platform.h"

using orven::model::ExternalEntry;
using orven::model::ExternalList;
using orven::model::ModuleExternals;
using orven::model::TemporaryExternals;
using orven::test::fileExists;
using orven::test::readFile;
using orven::test::writeFile;

namespace {

// Gives a file the same access and modification time, so that the dates taken by changeEntry and
// compared by checkModification have a known value.
void setTime(const std::string& path, long seconds) {
    struct utimbuf t {};
    t.actime = seconds;
    t.modtime = seconds;
    ::utime(path.c_str(), &t);
}

class Lists : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter is process-wide, so without this reset the first copy would not be named
        // xtrnl_0.tmp as AppendTakesDateAndStoresTheFile expects.
        TemporaryExternals::resetCounterForTests();
        writeFile(work.file("a.h"), "A");
        writeFile(work.file("b.h"), "B");
        writeFile(work.file("c.h"), "C");
        // Only a.h gets the fixed time; ModificationCheck later moves it one second either side of
        // it.
        setTime(work.file("a.h"), 1199145600);
    }
    std::string stored(const ModuleExternals& m, const std::string& name) {
        int at = m.store()->indexOf(name);
        if (at < 0)
            return "<none>";
        return readFile(orven::platform::nativePath(m.store()->records()[at].temporaryPath));
    }
    orven::test::EngineWorkDir work;
    // Both constructor strings are non-empty, so this module has a store;
    // StoreExistsOnlyWithDirectoryAndGroup shows that an empty one of either gives none.
    ModuleExternals m{"externals", "xtrnl"};
};

}  // namespace

TEST_F(Lists, StoreExistsOnlyWithDirectoryAndGroup) {
    EXPECT_TRUE(m.hasStore());
    EXPECT_FALSE(ModuleExternals("", "xtrnl").hasStore());
    EXPECT_FALSE(ModuleExternals("externals", "").hasStore());
    EXPECT_FALSE(ModuleExternals().hasStore());
}

TEST_F(Lists, AppendTakesDateAndStoresTheFile) {
    // Index 0 on an empty list appends; the entry takes a.h's modification time as its date.
    ASSERT_TRUE(m.changeEntry(0, 0, ".", "a.h"));
    ASSERT_EQ(m.list(0).size(), 1u);
    EXPECT_EQ(m.list(0)[0].path(), ".");
    EXPECT_EQ(m.list(0)[0].date(), 1199145600u);
    // The stored path uses a backslash and counter value 0, while the test reads the same file
    // through a forward-slash path.
    EXPECT_EQ(m.store()->records()[0].temporaryPath, "externals\\xtrnl_0.tmp");
    EXPECT_EQ(readFile(work.file("externals/xtrnl_0.tmp")), "A");
    // The same name again in the same list: refused; in another list: its
    // own copy.
    EXPECT_FALSE(m.changeEntry(0, 5, ".", "a.h"));
    // Kind 3 is a separate list, so the same name gets a second record and copy, which makes two
    // in the store.
    EXPECT_TRUE(m.changeEntry(3, 0, ".", "a.h"));
    EXPECT_EQ(m.store()->size(), 2u);
    EXPECT_EQ(m.list(3).size(), 1u);
    // Other kinds are refused.
    EXPECT_FALSE(m.changeEntry(2, 0, ".", "b.h"));
    EXPECT_FALSE(m.changeEntry(4, 0, ".", "b.h"));
    EXPECT_FALSE(m.changeEntry(-1, 0, ".", "b.h"));
}

TEST_F(Lists, AppendRefusals) {
    ::chmod(work.file("c.h").c_str(), 0444);
    // After chmod the source is read-only, and changeEntry refuses such a file even though it can
    // be read.
    EXPECT_FALSE(m.changeEntry(1, 0, ".", "c.h"));     // read-only
    EXPECT_FALSE(m.changeEntry(1, 0, ".", "none.h"));  // missing
    writeFile(work.file("x]y.h"), "z");
    // In the entry text that HostileModuleFiles builds, the name stands between square brackets,
    // so a "]" inside the name could not be read back from a saved file.
    EXPECT_FALSE(m.changeEntry(1, 0, ".", "x]y.h"));  // would break the file
    // None of the three refusals left an entry or a copy behind.
    EXPECT_TRUE(m.list(1).empty());
    EXPECT_EQ(m.store()->size(), 0u);
}

TEST_F(Lists, ReplaceStoresCurrentContentAgain) {
    ASSERT_TRUE(m.changeEntry(0, 0, ".", "a.h"));
    writeFile(work.file("a.h"), "A2");
    setTime(work.file("a.h"), 1199145700);
    // The source is now newer than the stored date, so checkModification reports 0 until the entry
    // is taken again.
    EXPECT_EQ(m.checkModification(0, 0), 0);
    // Changing an entry to the same name copies the current content again and takes the new date;
    // it does not add a second record.
    ASSERT_TRUE(m.changeEntry(0, 0, ".", "a.h"));
    EXPECT_EQ(m.checkModification(0, 0), 1);
    EXPECT_EQ(m.store()->size(), 1u);
    EXPECT_EQ(stored(m, "a.h"), "A2");
    EXPECT_EQ(m.list(0)[0].date(), 1199145700u);
    // Replacing by another file.
    ASSERT_TRUE(m.changeEntry(0, 0, ".", "b.h"));
    ASSERT_EQ(m.list(0).size(), 1u);
    EXPECT_EQ(m.list(0)[0].name(), "b.h");
    EXPECT_EQ(m.store()->size(), 1u);
    EXPECT_EQ(stored(m, "b.h"), "B");
    EXPECT_EQ(stored(m, "a.h"), "<none>");
}

TEST_F(Lists, FailedReplaceKeepsTheOldEntryAndCopy) {
    ASSERT_TRUE(m.changeEntry(0, 0, ".", "a.h"));
    ASSERT_TRUE(m.changeEntry(0, 1, ".", "b.h"));
    // Replacing a.h by the name of the other entry.
    EXPECT_FALSE(m.changeEntry(0, 0, ".", "b.h"));
    // Replacing a.h by a file that cannot be taken (read-only).
    orven::platform::makeDirectory(work.file("d"));
    writeFile(work.file("d/a.h"), "new");
    ::chmod(work.file("d/a.h").c_str(), 0444);
    // d/a.h keeps the same name but is read-only, so the replacement fails before it touches entry
    // 0.
    EXPECT_FALSE(m.changeEntry(0, 0, "d", "a.h"));
    // Both failures left the list at two entries, with entry 0 still on path "." and its original
    // copy "A".
    ASSERT_EQ(m.list(0).size(), 2u);
    EXPECT_EQ(m.list(0)[0].path(), ".");
    EXPECT_EQ(stored(m, "a.h"), "A");
    EXPECT_EQ(m.store()->size(), 2u);
}

TEST_F(Lists, SetExternalListKeepsStoreInStep) {
    ExternalList l{ExternalEntry(".", "a.h"), ExternalEntry(".", "b.h")};
    // Replacing a whole list copies each new name into the store: two records here.
    ASSERT_TRUE(m.setExternalList(1, l));
    EXPECT_EQ(m.store()->size(), 2u);
    // A kept name keeps its copy even with a new path.
    writeFile(work.file("a.h"), "changed");
    ExternalList l2{ExternalEntry("elsewhere", "a.h"), ExternalEntry(".", "c.h")};
    ASSERT_TRUE(m.setExternalList(1, l2));
    // a.h's source now says "changed", but a name that stays in the list keeps its existing copy,
    // so the old content remains. b.h left the list and lost its copy; c.h is new and was copied.
    EXPECT_EQ(stored(m, "a.h"), "A");
    EXPECT_EQ(stored(m, "b.h"), "<none>");
    EXPECT_EQ(stored(m, "c.h"), "C");
    EXPECT_EQ(m.store()->size(), 2u);
    // Duplicates are refused.
    ExternalList dup{ExternalEntry(".", "a.h"), ExternalEntry("x", "a.h")};
    // Two entries with the same name in one list are refused even when their paths differ.
    EXPECT_FALSE(m.setExternalList(1, dup));
    // The refused call left the previous list exactly as it was.
    EXPECT_EQ(m.list(1), l2);
}

TEST_F(Lists, FailedCopyLeavesOldListAndCopies) {
    ASSERT_TRUE(m.setExternalList(0, {ExternalEntry(".", "a.h")}));
    ExternalList next{ExternalEntry(".", "b.h"), ExternalEntry(".", "missing.h")};
    // missing.h cannot be copied, so the whole replacement fails.
    EXPECT_FALSE(m.setExternalList(0, next));
    ASSERT_EQ(m.list(0).size(), 1u);
    EXPECT_EQ(stored(m, "a.h"), "A");
    EXPECT_EQ(m.store()->size(), 1u);
    std::vector<std::string> names;
    orven::platform::listDirectory(work.file("externals"), names);
    // Only a.h's copy is left in the directory: whatever was copied for the new list before the
    // failure was removed again.
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(Lists, RemovedNameWithoutCopyIsRefused) {
    // assignList sets the list without copying anything, so a.h has no record in the store.
    ASSERT_TRUE(m.assignList(0, {ExternalEntry(".", "a.h")}));  // no copy behind it
    // Removing a name that has no copy behind it is refused, and the list keeps its entry.
    EXPECT_FALSE(m.setExternalList(0, {}));
    EXPECT_EQ(m.list(0).size(), 1u);
}

TEST_F(Lists, UnknownPathEntries) {
    // As the module-file reader leaves them: the list and an extracted copy.
    ExternalEntry unknown("*", "u.h");
    // An entry with an unknown path, as loading a module file leaves it: its content exists only
    // as the stored copy added just below.
    unknown.setPathKnown(false);
    writeFile(work.file("u.h"), "U");
    ASSERT_TRUE(m.store()->addFile(".", "u.h", 0));
    ASSERT_TRUE(m.assignList(0, {unknown}));
    // Adding another entry neither copies nor removes the unknown one.
    ExternalList l = m.list(0);
    l.push_back(ExternalEntry(".", "a.h"));
    ASSERT_TRUE(m.setExternalList(0, l));
    EXPECT_EQ(m.store()->size(), 2u);
    // 2 is the answer checkModification gives when it cannot compare; the unknown path gives it
    // here.
    EXPECT_EQ(m.checkModification(0, 0), 2);
    // Copying out skips it.
    orven::platform::makeDirectory(work.file("out"));
    // copyOut still succeeds, but it writes no file for the unknown-path entry.
    EXPECT_TRUE(m.copyOut(0, "out"));
    EXPECT_FALSE(fileExists(work.file("out/u.h")));
    EXPECT_TRUE(fileExists(work.file("out/a.h")));
    // Once it leaves the list, its copy goes too (a saved file would
    // otherwise hold a file no entry names).
    ASSERT_TRUE(m.deleteEntry(0, 0));
    EXPECT_EQ(m.store()->size(), 1u);
    EXPECT_EQ(stored(m, "u.h"), "<none>");
}

TEST_F(Lists, DeleteEntryAndDeleteAll) {
    // Deleting from an empty list succeeds.
    EXPECT_TRUE(m.deleteEntry(3, 0));  // empty list
    ASSERT_TRUE(m.changeEntry(3, 0, ".", "a.h"));
    ASSERT_TRUE(m.changeEntry(3, 1, ".", "b.h"));
    ASSERT_TRUE(m.changeEntry(3, 2, ".", "c.h"));
    // Deleting index 1 shifts c.h down to index 1 and removes b.h's copy.
    ASSERT_TRUE(m.deleteEntry(3, 1));
    ASSERT_EQ(m.list(3).size(), 2u);
    EXPECT_EQ(m.list(3)[1].name(), "c.h");
    EXPECT_EQ(stored(m, "b.h"), "<none>");
    // The list now has two entries, so index 2 is past its end. That deletes every entry and copy,
    // as the empty list, empty store and empty directory show.
    ASSERT_TRUE(m.deleteEntry(3, 2));
    EXPECT_TRUE(m.list(3).empty());
    EXPECT_EQ(m.store()->size(), 0u);
    std::vector<std::string> names;
    orven::platform::listDirectory(work.file("externals"), names);
    EXPECT_TRUE(names.empty());
    // Kind 2 is refused for deletion as well.
    EXPECT_FALSE(m.deleteEntry(2, 0));
}

TEST_F(Lists, ModificationCheck) {
    ASSERT_TRUE(m.changeEntry(0, 0, ".", "a.h"));
    // Return values here: 1 when the source is not newer than the stored date, 0 when it is newer,
    // and 2 for a missing index, a refused kind, a read-only source or a deleted source.
    EXPECT_EQ(m.checkModification(0, 0), 1);
    EXPECT_EQ(m.checkModification(0, 1), 2);
    EXPECT_EQ(m.checkModification(2, 0), 2);
    setTime(work.file("a.h"), 1199145599);  // older than the date: unchanged
    EXPECT_EQ(m.checkModification(0, 0), 1);
    setTime(work.file("a.h"), 1199145601);
    EXPECT_EQ(m.checkModification(0, 0), 0);
    ::chmod(work.file("a.h").c_str(), 0444);
    EXPECT_EQ(m.checkModification(0, 0), 2);
    orven::platform::deleteFile(work.file("a.h"));
    EXPECT_EQ(m.checkModification(0, 0), 2);
}

TEST_F(Lists, CopyOut) {
    ASSERT_TRUE(m.changeEntry(1, 0, ".", "a.h"));
    ASSERT_TRUE(m.changeEntry(1, 1, ".", "b.h"));
    orven::platform::makeDirectory(work.file("out"));
    EXPECT_TRUE(m.copyOut(1, "out"));
    EXPECT_EQ(readFile(work.file("out/a.h")), "A");
    EXPECT_EQ(readFile(work.file("out/b.h")), "B");
    // copyOut refuses kinds 2 and 4, but accepts an empty list and a module without a store,
    // returning true because there is nothing to copy. A destination directory that does not exist
    // makes it fail.
    EXPECT_FALSE(m.copyOut(2, "out"));
    EXPECT_FALSE(m.copyOut(4, "out"));
    EXPECT_TRUE(m.copyOut(0, "out"));  // an empty list
    EXPECT_FALSE(m.copyOut(1, "missing-dir"));
    EXPECT_TRUE(ModuleExternals().copyOut(1, "out"));  // no store: nothing to copy
}

TEST_F(Lists, CopyOutRefusesNamesLeavingTheDirectory) {
    orven::platform::makeDirectory(work.file("sub"));
    orven::platform::makeDirectory(work.file("out"));
    writeFile(work.file("sub/x.cpp"), "x");
    // An entry as a project file gives it: path ".", name "sub/x.cpp".
    ASSERT_TRUE(m.setExternalList(1, {ExternalEntry(".", "sub/x.cpp")}));
    orven::platform::makeDirectory(work.file("out/sub"));
    EXPECT_FALSE(m.copyOut(1, "out"));
    EXPECT_FALSE(fileExists(work.file("out/sub/x.cpp")));
    writeFile(work.file("up.h"), "u");
    orven::platform::makeDirectory(work.file("deep"));
    // "../up.h" under "deep" resolves to up.h, but its name would leave the destination. Both
    // copyOut calls fail and the source keeps its content.
    ASSERT_TRUE(m.setExternalList(0, {ExternalEntry("deep", "../up.h")}));
    orven::platform::makeDirectory(work.file("out2"));
    EXPECT_FALSE(m.copyOut(0, "out2/inner"));
    EXPECT_FALSE(m.copyOut(0, "out2"));
    EXPECT_EQ(readFile(work.file("up.h")), "u");
}

TEST_F(Lists, ListsWithoutStoreAreReplacedPlainly) {
    ModuleExternals plain;
    ExternalList dup{ExternalEntry("x", "a.h"), ExternalEntry("y", "a.h")};
    // Without a store, duplicate names are accepted and the list is simply replaced; a name
    // holding a newline is still refused.
    EXPECT_TRUE(plain.setExternalList(0, dup));
    EXPECT_EQ(plain.list(0).size(), 2u);
    EXPECT_FALSE(plain.setExternalList(0, {ExternalEntry("x", "a\nb")}));
}

TEST(PlainEntries, AppendAndReplace) {
    ExternalList l;
    // An index equal to the list's size appends, an index beyond it is refused, and an index
    // inside the list replaces that entry.
    EXPECT_TRUE(orven::model::changePlainEntry(l, 0, ExternalEntry(".", "a.cpp")));
    EXPECT_FALSE(orven::model::changePlainEntry(l, 9, ExternalEntry("x", "a.cpp")));
    EXPECT_TRUE(orven::model::changePlainEntry(l, 0, ExternalEntry("x", "b.cpp")));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].name(), "b.cpp");
}
