// The engine's only contact with the operating system: files, directories,
// the current directory, the command interpreter and the clock.
//
// Path texts inside the engine use "\" as separator (as module files store
// them). Every function here takes such engine paths and converts them to
// native paths itself, so callers never do.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orven::platform {

// "\" becomes "/" (the native separator); nothing else changes.
std::string nativePath(std::string_view enginePath);
// "/" becomes "\" (the engine's separator).
std::string enginePath(std::string_view path);

struct FileStatus {
    bool exists = false;
    bool isDirectory = false;
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0;  // seconds since 1970-01-01 UTC
};
FileStatus fileStatus(std::string_view path);

// An open file that closes itself.
class File {
  public:
    File() = default;
    explicit File(std::FILE* f) : f_(f) {}
    File(File&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }
    File& operator=(File&& o) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    explicit operator bool() const { return f_ != nullptr; }
    std::FILE* get() const { return f_; }
    // Closes the file; false when the close reported an error (lost data).
    bool close();

    bool read(void* data, std::size_t n);  // exactly n bytes
    // Up to n bytes; fewer only at the end of the file or on an error.
    std::size_t readSome(void* data, std::size_t n);
    // Whether a read or write of this file failed.
    bool error() const;
    bool write(const void* data, std::size_t n);
    bool write(std::string_view s) { return write(s.data(), s.size()); }
    bool seek(std::uint64_t offset);
    bool seekEnd();
    std::int64_t tell() const;
    bool flushToDisk();
    // Asks the system to start writing what was written so far to the disk
    // now, without waiting for it, so that a later flushToDisk (or sync at
    // commit) has little left to wait for. Where the system cannot, nothing
    // happens.
    void startWriteBack();

  private:
    std::FILE* f_ = nullptr;
};

// Which file an open file or a name is: device and inode. Two names that
// give the same identity name the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool valid = false;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identityOf(const File& file);

// Opens an existing file as bytes for reading and writing, after querying its
// status; a file that cannot be opened for writing counts as missing.
File openExisting(std::string_view path);
// Creates a file (or empties it) as bytes for reading and writing. A
// symbolic link standing under the name is never followed: the call fails.
File createFile(std::string_view path);
// Creates a new file as bytes for reading and writing, only when nothing at
// all stands under the name (not even a dangling link); never follows a
// link. privateToUser makes it readable by its owner only.
File createNewFile(std::string_view path, bool privateToUser = false);
// Opens a file for reading only.
File openForReading(std::string_view path);
// Opens the file under the name for reading only when it is still the file
// of that identity (a link standing there instead is not followed).
File openIfSame(std::string_view path, const FileIdentity& identity);
// Deletes the file under the name only when it is still the file of that
// identity: whatever else stands there now (a link, another file) stays.
bool deleteFileIfSame(std::string_view path, const FileIdentity& identity);

// A file written under a side name beside its destination and put in
// place by renaming, so that readers see either the previous file or the
// whole new one, never a part. The side name is unpredictable and created
// exclusively; whatever stands under the destination name (a link
// included) is replaced, not written through. Without commit the side
// file is removed again.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates the side file for the destination; false when that fails.
    bool open(std::string_view destination);
    File& file() { return file_; }
    const std::string& sideName() const { return side_; }
    // Closes the side file (synced to disk when asked) and renames it over
    // the destination, with the destination's permissions when it existed.
    // False (the destination untouched, the side file gone) on any failure.
    bool commit(bool syncToDisk);
    // Removes the side file without touching the destination.
    void discard();

  private:
    std::string destination_;
    std::string side_;
    File file_;
    FileIdentity identity_;
};

// The suffix of side names: "." + tag + "-" + random letters and digits.
std::string randomSuffix(std::string_view tag);

// Reads a whole file into text. textMode drops a carriage return that stands
// before a line feed. False when the file cannot be opened or read.
bool readWholeFile(std::string_view path, std::string& out, bool textMode = false);

// Copies a file in blocks of 16384 bytes: the source is opened as an
// existing file, the destination is written as a replacement (above), so a
// failed copy leaves whatever stood under the destination name as it was.
bool copyFile(std::string_view source, std::string_view destination);
// Copies the rest of an open file into another, block by block.
bool copyContent(File& in, File& out);

// Writes a file so that either the whole new content is on disk under the
// name or the previous file is kept: the content goes to a side file beside
// it, is synced, and then renamed over the old one.
bool replaceFileAtomically(std::string_view path, std::string_view content);

bool deleteFile(std::string_view path);
bool renameFile(std::string_view from, std::string_view to);
bool isDirectory(std::string_view path);
bool makeDirectory(std::string_view path);

// Names of the entries of a directory (without "." and ".."); false when it
// cannot be read.
bool listDirectory(std::string_view path, std::vector<std::string>& names);

// Copies the tree below source into destination (entries whose name starts
// with "." are skipped). 0 success, 1 a directory cannot be entered, 2 a
// subdirectory cannot be created, 3 a file cannot be copied.
int copyTree(std::string_view source, std::string_view destination);

// The absolute path of an existing file or directory with every link
// resolved; empty when it cannot be resolved.
std::string canonicalPath(std::string_view path);
// Whether a path lies inside a directory (or is that directory), both taken
// with their links resolved; false when either cannot be resolved.
bool isInsideDirectory(std::string_view path, std::string_view directory);

// Current directory of the process, in engine form ("\" separators are kept
// native here: the text is only handed back to changeDirectory).
std::string currentDirectory();
bool changeDirectory(std::string_view path);

// A stretch of work in another directory: the directory that is current
// when the object is made becomes current again when it goes (or at
// restore()), whatever the work did in between.
class DirectoryScope {
  public:
    DirectoryScope() : previous_(currentDirectory()) {}
    ~DirectoryScope() { restore(); }
    DirectoryScope(const DirectoryScope&) = delete;
    DirectoryScope& operator=(const DirectoryScope&) = delete;

    // The directory to go back to; empty when it could not be read (then
    // there is nothing to go back to).
    const std::string& previous() const { return previous_; }
    // Makes the path current; false when it cannot be entered.
    bool enter(std::string_view path) { return changeDirectory(path); }
    // Makes the previous directory current again now; false when that fails.
    bool restore() { return !previous_.empty() && changeDirectory(previous_); }

  private:
    std::string previous_;
};

// Runs one command line through the command interpreter and waits for it;
// the interpreter's exit code, or -1 when it could not be started.
int runCommand(const std::string& commandLine);
// The same with the standard output going into a file that this call
// creates itself under the name (a file or link left there before is
// removed first; the new one is created exclusively). captured is then open
// on it for reading from its start. -1 when the file cannot be created or
// the interpreter not started.
int runCommandCapturing(const std::string& commandLine, std::string_view outputFile, File& captured,
                        FileIdentity& capturedIdentity);
int lastErrorNumber();

// The C library's ctime layout in local time without its final line feed.
std::string ctimeText(std::int64_t secondsSinceEpoch);
std::int64_t now();

}  // namespace orven::platform
