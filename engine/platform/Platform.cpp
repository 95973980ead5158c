/*
 * Implements the platform layer on POSIX calls. Engine paths with "\" are turned into native "/"
 * paths at each entry point, and open files are stdio streams owned by File. Calls that must not
 * follow a link or overwrite a name first open a descriptor with O_NOFOLLOW or O_EXCL and only
 * then wrap it through streamOf. ReplacementFile combines randomSuffix, FileIdentity and
 * deleteFileIfSame: it creates an exclusive side file, records its device and inode, and then
 * either renames it over the destination or removes it only while that same file still stands
 * there. copyFile, replaceFileAtomically and copyTree build on it, and commands run through the
 * shell, by system or by posix_spawn with standard output sent to a freshly created file.
 */
#include "platform/Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace orven::platform {

// Only the separator changes, so "dir\\sub\\f.txt" becomes "dir/sub/f.txt". No case folding, drive
// handling or normalisation of "..".
std::string nativePath(std::string_view enginePath) {
    std::string p(enginePath);
    for (char& c : p) {
        if (c == '\\')
            c = '/';
    }
    return p;
}

std::string enginePath(std::string_view path) {
    std::string p(path);
    for (char& c : p) {
        if (c == '/')
            c = '\\';
    }
    return p;
}

// stat follows links, so a link reports its target. When stat fails, the default FileStatus
// (exists false, sizes zero) is returned rather than an error.
FileStatus fileStatus(std::string_view path) {
    FileStatus st;
    struct stat s {};
    if (::stat(nativePath(path).c_str(), &s) != 0)
        return st;
    st.exists = true;
    st.isDirectory = S_ISDIR(s.st_mode);
    st.size = static_cast<std::uint64_t>(s.st_size);
    st.modificationTime = static_cast<std::int64_t>(s.st_mtime);
    return st;
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        // The file held so far is closed before taking over o's stream, and the result of that
        // close is dropped. The self-check keeps a self-move from closing the stream it would
        // keep.
        close();
        f_ = o.f_;
        o.f_ = nullptr;
    }
    return *this;
}

bool File::close() {
    if (!f_)
        return true;
    // f_ is cleared even when fclose fails, because the stream is gone either way. A second close
    // then returns true without touching anything.
    bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
}

bool File::read(void* data, std::size_t n) {
    // A zero-length read succeeds without calling fread. A short count, from the end of the file
    // or an error, makes the call false.
    return f_ && (n == 0 || std::fread(data, 1, n, f_) == n);
}

std::size_t File::readSome(void* data, std::size_t n) {
    return f_ ? std::fread(data, 1, n, f_) : 0;
}

bool File::error() const {
    return f_ == nullptr || std::ferror(f_) != 0;
}

bool File::write(const void* data, std::size_t n) {
    return f_ && (n == 0 || std::fwrite(data, 1, n, f_) == n);
}

bool File::seek(std::uint64_t offset) {
    return f_ && ::fseeko(f_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool File::seekEnd() {
    return f_ && ::fseeko(f_, 0, SEEK_END) == 0;
}

std::int64_t File::tell() const {
    // Gives -1 when no file is open, the same value ftello reports on failure.
    return f_ ? static_cast<std::int64_t>(::ftello(f_)) : -1;
}

bool File::flushToDisk() {
    return f_ && std::fflush(f_) == 0 && ::fsync(::fileno(f_)) == 0;
}

void File::startWriteBack() {
    // The stdio buffer is flushed first, so the kernel pages being written include everything
    // written so far.
    if (!f_ || std::fflush(f_) != 0)
        return;
#if defined(__linux__)
    // Only starts the write-out of the pages not yet on their way; a failure
    // shows at the sync that follows.
    (void)::sync_file_range(::fileno(f_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

namespace {
bool isRegularFile(const std::string& native) {
    struct stat s {};
    return ::stat(native.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// A file without any write permission bit is read-only, also for a process
// whose user could write it anyway (root).
bool isReadOnly(const std::string& native) {
    struct stat s {};
    // Only the permission bits are checked, not whether this process could write, so root is
    // refused a file marked read-only too.
    return ::stat(native.c_str(), &s) == 0 && (s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}
}  // namespace

File openExisting(std::string_view path) {
    std::string native = nativePath(path);
    // A read-only file returns an empty File, so callers see it exactly as if it did not exist.
    if (!isRegularFile(native) || isReadOnly(native))
        return File();
    return File(std::fopen(native.c_str(), "r+b"));
}

namespace {
// An open descriptor as a stream; the descriptor is closed when that fails.
File streamOf(int fd, const char* mode) {
    // A failed open's negative descriptor passes straight through as an empty File.
    if (fd < 0)
        return File();
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr)
        ::close(fd);
    return File(f);
}

FileIdentity identityOfStat(const struct stat& s) {
    return FileIdentity{static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino),
                        true};
}
}  // namespace

FileIdentity identityOf(const File& file) {
    struct stat s {};
    if (!file || ::fstat(::fileno(file.get()), &s) != 0)
        return FileIdentity();
    return identityOfStat(s);
}

File createFile(std::string_view path) {
    std::string native = nativePath(path);
    if (native.empty())
        return File();
    // With O_NOFOLLOW a link under the name makes open fail instead of truncating its target. The
    // 0666 mode is reduced by the process umask.
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    return streamOf(fd, "w+b");
}

File createNewFile(std::string_view path, bool privateToUser) {
    std::string native = nativePath(path);
    if (native.empty())
        return File();
    // O_EXCL fails on any existing entry, a dangling link included, so the file returned was
    // always created by this call.
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    privateToUser ? 0600 : 0666);
    return streamOf(fd, "w+b");
}

File openForReading(std::string_view path) {
    std::string native = nativePath(path);
    if (!isRegularFile(native))
        return File();
    return File(std::fopen(native.c_str(), "rb"));
}

File openIfSame(std::string_view path, const FileIdentity& identity) {
    if (!identity.valid)
        return File();
    int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return File();
    struct stat s {};
    // The identity is compared on the descriptor already opened, not on the name, so the stream
    // handed back is the very file that was checked.
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || !(identityOfStat(s) == identity)) {
        ::close(fd);
        return File();
    }
    return streamOf(fd, "rb");
}

bool deleteFileIfSame(std::string_view path, const FileIdentity& identity) {
    std::string native = nativePath(path);
    struct stat s {};
    // lstat gives a link its own identity, so a link under the name never matches a regular file's
    // identity and is left in place.
    if (!identity.valid || ::lstat(native.c_str(), &s) != 0 || !S_ISREG(s.st_mode) ||
        !(identityOfStat(s) == identity)) {
        return false;
    }
    return ::unlink(native.c_str()) == 0;
}

std::string randomSuffix(std::string_view tag) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[10] = {};
    // Any short or failed getrandom result switches to the fallback below.
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No kernel randomness: the clock, the process and a counter still
        // make names that differ between tries and between processes.
        static std::atomic<std::uint64_t> counter{0};
        // Mixes the clock, the process id in the upper bits and a per-process counter, then steps
        // the value with a multiply-add for each byte.
        std::uint64_t v = static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          (counter++ * 0x9e3779b97f4a7c15ULL);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v * 6364136223846793005ULL + 1442695040888963407ULL;
        }
    }
    std::string suffix = ".";
    suffix += tag;
    suffix += '-';
    for (unsigned char b : bytes)
        suffix += kLetters[b % 36];
    return suffix;
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::open(std::string_view destination) {
    // Reopening first discards any earlier side file, so one object never leaves two side files
    // behind.
    discard();
    destination_ = nativePath(destination);
    if (destination_.empty())
        return false;
    // A directory cannot be replaced, nor a file without any write
    // permission (it could not be emptied either).
    struct stat s {};
    // lstat judges the name itself, so a link under the destination is allowed and is later
    // replaced rather than written through.
    if (::lstat(destination_.c_str(), &s) == 0 &&
        (S_ISDIR(s.st_mode) ||
         (S_ISREG(s.st_mode) && (s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))) {
        return false;
    }
    // Only a name collision (EEXIST) is retried with a fresh suffix; any other open error ends the
    // call. After 100 collisions it gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string side = destination_ + randomSuffix("saving");
        int fd = ::open(side.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        file_ = streamOf(fd, "w+b");
        if (!file_) {
            ::unlink(side.c_str());
            return false;
        }
        side_ = std::move(side);
        // The recorded identity lets discard delete this side file and nothing that may have
        // replaced it under the same name.
        identity_ = identityOf(file_);
        return true;
    }
    return false;
}

bool ReplacementFile::commit(bool syncToDisk) {
    if (!file_)
        return false;
    // fflush pushes the buffered tail to the kernel; error() also catches an earlier failed write
    // that fflush would not report.
    bool ok = std::fflush(file_.get()) == 0 && !file_.error();
    // The new file keeps the permissions of the file it replaces.
    struct stat s {};
    if (ok && ::lstat(destination_.c_str(), &s) == 0 && S_ISREG(s.st_mode))
        ok = ::fchmod(::fileno(file_.get()), s.st_mode & 07777) == 0;
    if (ok && syncToDisk)
        ok = ::fsync(::fileno(file_.get())) == 0;
    // close is evaluated before ok, so the side file is always closed even after an earlier
    // failure, and a failing close still fails the commit.
    ok = file_.close() && ok;
    if (!ok || ::rename(side_.c_str(), destination_.c_str()) != 0) {
        // The side file is deleted and the destination is left as it was.
        discard();
        return false;
    }
    // Clearing the side name stops the destructor's discard from deleting the file now living
    // under the destination name.
    side_.clear();
    return true;
}

void ReplacementFile::discard() {
    file_.close();
    if (!side_.empty())
        deleteFileIfSame(side_, identity_);
    // side_ is cleared even when deletion was refused because another file stood there, so a later
    // discard does not retry.
    side_.clear();
}

bool readWholeFile(std::string_view path, std::string& out, bool textMode) {
    out.clear();
    File f = openForReading(path);
    if (!f)
        return false;
    char block[65536];
    for (;;) {
        std::size_t n = std::fread(block, 1, sizeof block, f.get());
        out.append(block, n);
        // A short block means end of file or an error; ferror below tells which.
        if (n < sizeof block)
            break;
    }
    if (std::ferror(f.get()))
        return false;
    if (textMode) {
        std::string::size_type w = 0;
        for (std::string::size_type r = 0; r < out.size(); ++r) {
            // Only a carriage return directly followed by a line feed is dropped, so "a\r\nb"
            // becomes "a\nb" while a lone "\r" stays. Writing in place is possible because w never
            // passes r.
            if (out[r] == '\r' && r + 1 < out.size() && out[r + 1] == '\n')
                continue;
            out[w++] = out[r];
        }
        out.resize(w);
    }
    return true;
}

bool copyContent(File& in, File& out) {
    char block[16384];
    for (;;) {
        // Reads from in's current position, so a caller can skip a header before copying.
        std::size_t n = std::fread(block, 1, sizeof block, in.get());
        if (n > 0 && !out.write(block, n))
            return false;
        if (n < sizeof block)
            break;
    }
    return !std::ferror(in.get());
}

bool copyFile(std::string_view source, std::string_view destination) {
    // openExisting refuses a source with no write permission bit, so such a source makes the copy
    // return false.
    File in = openExisting(source);
    if (!in)
        return false;
    ReplacementFile out;
    if (!out.open(destination))
        return false;
    // On an early return, out's destructor discards the side file, leaving the destination
    // untouched.
    if (!copyContent(in, out.file()))
        return false;
    return out.commit(false);
}

bool replaceFileAtomically(std::string_view path, std::string_view content) {
    ReplacementFile out;
    if (!out.open(path))
        return false;
    if (!out.file().write(content))
        return false;
    // The side file is synced to disk before the rename, so the new name never points to unwritten
    // data.
    return out.commit(true);
}

bool deleteFile(std::string_view path) {
    return ::unlink(nativePath(path).c_str()) == 0;
}

bool renameFile(std::string_view from, std::string_view to) {
    return ::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0;
}

bool isDirectory(std::string_view path) {
    struct stat s {};
    return ::stat(nativePath(path).c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool makeDirectory(std::string_view path) {
    return ::mkdir(nativePath(path).c_str(), 0777) == 0;
}

bool listDirectory(std::string_view path, std::vector<std::string>& names) {
    names.clear();
    DIR* d = ::opendir(nativePath(path).c_str());
    if (!d)
        return false;
    // Names come back in readdir order, not sorted.
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(d);
    return true;
}

int copyTree(std::string_view source, std::string_view destination) {
    std::string src = nativePath(source);
    std::string dst = nativePath(destination);
    if (!isDirectory(src) || !isDirectory(dst))
        return 1;
    std::vector<std::string> names;
    if (!listDirectory(src, names))
        return 1;
    for (const std::string& n : names) {
        // Every name starting with ".", not only "." and "..", is skipped.
        if (!n.empty() && n[0] == '.')
            continue;
        std::string from = src + "/" + n;
        std::string to = dst + "/" + n;
        struct stat s {};
        // lstat on the source means a link to a directory is not descended into; it goes to
        // copyFile like a plain file.
        if (::lstat(from.c_str(), &s) != 0)
            return 3;
        if (S_ISDIR(s.st_mode)) {
            // The copy goes into a real subdirectory of the destination: a
            // link standing under the name would lead the copy elsewhere.
            struct stat d {};
            bool exists = ::lstat(to.c_str(), &d) == 0;
            // An existing non-directory under the name, or a failed mkdir, gives code 2. An
            // existing directory is merged into.
            if (exists ? !S_ISDIR(d.st_mode) : !makeDirectory(to))
                return 2;
            int rc = copyTree(from, to);
            // The first nonzero code from a subtree stops the whole copy, with the entries copied
            // so far kept.
            if (rc != 0)
                return rc;
        } else if (!copyFile(from, to)) {
            return 3;
        }
    }
    return 0;
}

std::string canonicalPath(std::string_view path) {
    std::string native = nativePath(path);
    if (native.empty())
        return std::string();
    // With a null buffer, realpath allocates the result, which is freed after copying.
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string result = resolved;
    std::free(resolved);
    return result;
}

bool isInsideDirectory(std::string_view path, std::string_view directory) {
    std::string p = canonicalPath(path);
    std::string d = canonicalPath(directory);
    if (p.empty() || d.empty())
        return false;
    if (p == d || d == "/")
        return true;
    // The character after the prefix must be "/", so "/home/a/bc" is not inside "/home/a/b"
    // although it starts with it. A directory of "/" contains every resolved path.
    return p.size() > d.size() && p.compare(0, d.size(), d) == 0 && p[d.size()] == '/';
}

std::string currentDirectory() {
    std::string buf(4096, '\0');
    // A path longer than 4095 bytes makes getcwd fail and gives an empty text, which
    // DirectoryScope treats as nothing to go back to.
    if (::getcwd(buf.data(), buf.size()) == nullptr)
        return std::string();
    // Trims the buffer to the text before its terminating NUL.
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

bool changeDirectory(std::string_view path) {
    std::string native = nativePath(path);
    return !native.empty() && ::chdir(native.c_str()) == 0;
}

namespace {
int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A command killed by signal 9 gives 128 + 9 = 137; a status that is neither exited nor
    // signalled gives 128.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
}  // namespace

int runCommand(const std::string& commandLine) {
    // Flushes every stdio output stream, so text the engine buffered appears before anything the
    // command prints.
    std::fflush(nullptr);
    int status = std::system(commandLine.c_str());
    // system returns -1 only when the shell process could not be created or waited for.
    if (status == -1)
        return -1;
    return exitCodeOf(status);
}

int runCommandCapturing(const std::string& commandLine, std::string_view outputFile, File& captured,
                        FileIdentity& capturedIdentity) {
    captured = File();
    capturedIdentity = FileIdentity();
    std::string native = nativePath(outputFile);
    if (native.empty())
        return -1;
    // Whatever was left under the name goes (a link is removed, never
    // followed); a directory stays and fails the call.
    struct stat s {};
    if (::lstat(native.c_str(), &s) == 0) {
        // A directory under the name fails the call. Anything else, a link included, is unlinked,
        // never opened.
        if (S_ISDIR(s.st_mode) || ::unlink(native.c_str()) != 0)
            return -1;
    }
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    File file = streamOf(fd, "r+b");
    if (!file)
        return -1;
    std::fflush(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 becomes the capture file. The copy made by dup2 does not carry
    // O_CLOEXEC, so it survives the exec.
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    // Copied because argv needs writable char pointers, which the const commandLine cannot give.
    std::string command = commandLine;
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char* argv[] = {shell, dashC, command.data(), nullptr};
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, shell, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error number instead of setting errno; storing it lets
        // lastErrorNumber report it.
        errno = rc;
        return -1;
    }
    int status = 0;
    // A wait interrupted by a signal is retried. Any other failure returns -1 and leaves captured
    // empty.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // The stream is rewound so the caller reads the command's output from its first byte.
    if (!file.seek(0))
        return -1;
    capturedIdentity = identityOf(file);
    captured = std::move(file);
    return exitCodeOf(status);
}

int lastErrorNumber() {
    return errno;
}

std::string ctimeText(std::int64_t secondsSinceEpoch) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    // Values outside the name tables return an empty text rather than indexing past kDays or
    // kMonths.
    if (::localtime_r(&t, &tm) == nullptr || tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 ||
        tm.tm_mon > 11) {
        return std::string();
    }
    // The ctime layout "Www Mmm dd hh:mm:ss yyyy", independent of the locale.
    char buf[64];
    // %3d pads the day with spaces, as ctime does; the 5th of January on a Monday gives "Mon Jan
    // 5".
    std::snprintf(buf, sizeof buf, "%s %s%3d %02d:%02d:%02d %d", kDays[tm.tm_wday],
                  kMonths[tm.tm_mon], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  tm.tm_year + 1900);
    return buf;
}

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace orven::platform
