/*
 * Finds the engine's data and tools, chooses and fills the per-user working directory, and manages
 * per-process externals directories. locateInstallation yields seed directories. Under an
 * exclusive flock, prepareWorkDirectory compares a signature built from seed file names, sizes and
 * modification times with the one stored in the manifest. Only on a mismatch does it copy files,
 * using the previous manifest's per-file content hashes to tell installation changes from user
 * edits. enterWorkDirectory runs these steps at start, and PrivateExternals treats a held flock as
 * the sign that its owner is alive, so later processes can sweep what ended processes left.
 */
#include "WorkDirectory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef ORVEN_FRONTEND_SOURCE_DIR
#define ORVEN_FRONTEND_SOURCE_DIR ""
#endif
#ifndef ORVEN_FRONTEND_TOOLS_DIR
#define ORVEN_FRONTEND_TOOLS_DIR ""
#endif
#ifndef ORVEN_INSTALL_DATA_FROM_BIN
// Resolved against the program's directory: a program in prefix/bin finds its data in
// prefix/share/orven once normalized.
#define ORVEN_INSTALL_DATA_FROM_BIN "../share/orven"
#endif
#ifndef ORVEN_INSTALL_TOOLS_FROM_BIN
#define ORVEN_INSTALL_TOOLS_FROM_BIN "../libexec/orven"
#endif

namespace fs = std::filesystem;

namespace orven::frontend {

namespace {

constexpr const char* kManifest = ".orven-seed";
constexpr const char* kLockFile = ".orven-lock";
// The manifest's first line is this heading, a space and the signature; signatureOf also starts
// its hash from the heading.
constexpr const char* kManifestHeading = "orven-seed 1";

// xor-then-multiply per byte; passing a previous h continues the hash, which is how signatureOf
// chains one part per file.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : bytes) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    char text[20];
    // %016llx gives exactly 16 hex digits for any 64-bit value, which fits text together with the
    // terminator.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

bool readWhole(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    // Reaching the end sets eof and may set fail; only bad marks a real read error.
    return !in.bad();
}

// Writes beside the file and renames it over, so that a failure keeps the
// previous file.
bool writeWhole(const fs::path& path, const std::string& bytes) {
    // The temporary file lies in the same directory, so the rename replaces the target in one
    // step.
    const fs::path tmp = path.string() + ".orven-tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out << bytes;
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

struct SeedFile {
    fs::path source;
    std::string relative;  // in the working directory, with "/"
};

// Every file of the seed directories; names beginning with "." are left out.
std::vector<SeedFile> seedFiles(const Installation& installation) {
    std::vector<SeedFile> files;
    for (const auto& [directory, sub] : installation.seeds) {
        std::error_code ec;
        // An error ends the walk of that seed directory without failing; the other seed
        // directories are still walked.
        fs::recursive_directory_iterator it(directory, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!name.empty() && name.front() == '.') {
                if (it->is_directory(ec)) {
                    // A hidden directory is skipped together with everything below it.
                    it.disable_recursion_pending();
                }
                continue;
            }
            if (!it->is_regular_file(ec)) {
                continue;
            }
            // Example: seed "/src/examples" with sub "examples" maps "/src/examples/a/b.cps" to
            // "examples/a/b.cps".
            fs::path rel = fs::path(sub) / it->path().lexically_relative(directory);
            files.push_back({it->path(), rel.lexically_normal().generic_string()});
        }
    }
    // Sorting makes the signature and the manifest independent of the directory iteration order.
    std::sort(files.begin(), files.end(),
              [](const SeedFile& a, const SeedFile& b) { return a.relative < b.relative; });
    return files;
}

// Changes whenever a seed file is added, removed or rewritten.
std::string signatureOf(const std::vector<SeedFile>& files) {
    std::uint64_t h = fnv1a(kManifestHeading);
    for (const SeedFile& f : files) {
        struct stat st {};
        // A file that disappeared after listing is left out of the signature instead of failing.
        if (::stat(f.source.c_str(), &st) != 0) {
            continue;
        }
        // Only metadata goes into the hash, so checking an unchanged installation reads no seed
        // file's contents.
        std::string part = f.relative + "\n" + std::to_string(st.st_size) + "\n" +
                           std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec) + "\n";
        h = fnv1a(part, h);
    }
    return hex(h);
}

struct Manifest {
    std::string signature;
    std::map<std::string, std::string> hashes;  // relative path -> hash of the copied file
};

Manifest readManifest(const fs::path& path) {
    Manifest m;
    std::string text;
    if (!readWhole(path, text)) {
        return m;
    }
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line.rfind(kManifestHeading, 0) != 0) {
        return m;
    }
    // The signature is whatever follows the heading and one separator; a bare heading gives an
    // empty signature.
    m.signature = line.size() > std::strlen(kManifestHeading) + 1
                      ? line.substr(std::strlen(kManifestHeading) + 1)
                      : "";
    while (std::getline(in, line)) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) {
            // Each later line is "hash path"; splitting at the first blank keeps a path with
            // spaces whole, and lines without a blank are ignored.
            m.hashes[line.substr(blank + 1)] = line.substr(0, blank);
        }
    }
    return m;
}

std::string homeDirectory() {
    // Only absolute paths count: HOME first, then the password database entry of the real user.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid());
        pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        return pw->pw_dir;
    }
    return {};
}

class DirectoryLock {
  public:
    explicit DirectoryLock(const fs::path& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            // Blocks until the exclusive lock is granted, retrying after signal interruptions;
            // closing the descriptor in the destructor releases it.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~DirectoryLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace

std::string programPath() {
    std::error_code ec;
    // Reads the Linux /proc link to the running executable; an empty string when it cannot be
    // read.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

Installation locateInstallation(const std::string& program) {
    Installation inst;
    const fs::path bin = fs::path(program).parent_path();
    const fs::path data = (bin / ORVEN_INSTALL_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    // An installation is recognized by nonportable.cps in the data directory beside bin. Then that
    // directory is the only seed, and the build-tree paths are not consulted.
    if (!program.empty() && fs::is_regular_file(data / "nonportable.cps", ec)) {
        inst.installed = true;
        inst.seeds.emplace_back(data.string(), "");
        const fs::path tools = (bin / ORVEN_INSTALL_TOOLS_FROM_BIN).lexically_normal();
        if (fs::is_directory(tools, ec)) {
            inst.tools = tools.string();
        }
        return inst;
    }
    const std::string source = ORVEN_FRONTEND_SOURCE_DIR;
    // From the source tree, data goes to the top of the working directory, help pages and examples
    // to subdirectories.
    if (!source.empty() && fs::is_regular_file(source + "/data/nonportable.cps", ec)) {
        inst.seeds.emplace_back(source + "/data", "");
        inst.seeds.emplace_back(source + "/docs/help", "help");
        inst.seeds.emplace_back(source + "/examples", "examples");
    }
    const std::string tools = ORVEN_FRONTEND_TOOLS_DIR;
    if (!tools.empty() && fs::is_directory(tools, ec)) {
        inst.tools = tools;
    }
    return inst;
}

bool userWorkDirectory(std::string& directory, std::string& error) {
    if (const char* w = std::getenv("ORVEN_WORKDIR"); w != nullptr && w[0] != '\0') {
        // A relative ORVEN_WORKDIR is resolved against the current directory at the time of the
        // call.
        directory = fs::absolute(w).lexically_normal().string();
        return true;
    }
    if (const char* x = std::getenv("XDG_DATA_HOME"); x != nullptr && x[0] == '/') {
        directory = (fs::path(x) / "orven").string();
        return true;
    }
    const std::string home = homeDirectory();
    if (home.empty()) {
        error = "no home directory is known: set ORVEN_WORKDIR to a working directory";
        return false;
    }
    directory = (fs::path(home) / ".local/share/orven").string();
    return true;
}

bool isWorkDirectory(const std::string& directory) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(directory) / "nonportable.cps", ec) &&
           fs::is_directory(fs::path(directory) / "externals", ec);
}

bool prepareWorkDirectory(const std::string& directory, const Installation& installation,
                          std::vector<std::string>& notes, std::string& error) {
    const fs::path dir(directory);
    std::error_code ec;
    fs::create_directories(dir / "externals", ec);
    // create_directories reports no error for an existing directory, so is_directory confirms the
    // result either way.
    if (ec || !fs::is_directory(dir / "externals", ec)) {
        error = "cannot create the working directory " + directory + ": " + ec.message();
        return false;
    }
    // Without seeds there is nothing to copy, so the directory must already hold the data.
    if (installation.seeds.empty()) {
        if (isWorkDirectory(directory)) {
            return true;
        }
        error = "the engine's data is not installed beside this program, and " + directory +
                " does not hold it";
        return false;
    }
    // Held until return: a process that waits here sees the finished manifest afterwards and
    // usually returns at the signature check.
    DirectoryLock lock(dir / kLockFile);
    if (!lock.held()) {
        error = "cannot lock the working directory " + directory;
        return false;
    }
    const std::vector<SeedFile> files = seedFiles(installation);
    const std::string signature = signatureOf(files);
    const Manifest old = readManifest(dir / kManifest);
    // A matching signature alone is not enough; if nonportable.cps or externals went missing, the
    // files are brought in again.
    if (old.signature == signature && isWorkDirectory(directory)) {
        return true;
    }
    Manifest now;
    now.signature = signature;
    for (const SeedFile& f : files) {
        std::string bytes;
        if (!readWhole(f.source, bytes)) {
            error = "cannot read " + f.source.string();
            return false;
        }
        const std::string seedHash = hex(fnv1a(bytes));
        const fs::path target = dir / f.relative;
        auto known = old.hashes.find(f.relative);
        std::string present;
        const bool exists = fs::exists(target, ec);
        // Cases: a missing target is written. A recorded target with an outdated hash is replaced
        // only if its contents still match the recorded hash or already equal the seed. An
        // unrecorded target is kept, with a note when it differs. A target whose recorded hash
        // equals the seed's is left alone.
        bool write = !exists;
        if (exists && known != old.hashes.end() && known->second != seedHash) {
            // The installation changed the file: replace it unless the user
            // changed the copy too.
            if (readWhole(target, present) &&
                (hex(fnv1a(present)) == known->second || present == bytes)) {
                write = true;
            } else {
                notes.push_back("kept your changed " + target.string() +
                                "; the installed version is " + f.source.string());
            }
        } else if (exists && known == old.hashes.end()) {
            // Not copied by us before: keep it when it differs.
            if (readWhole(target, present) && present != bytes) {
                notes.push_back("kept your " + target.string() + "; the installed version is " +
                                f.source.string());
            }
        }
        if (write) {
            fs::create_directories(target.parent_path(), ec);
            if (!writeWhole(target, bytes)) {
                error = "cannot write " + target.string();
                return false;
            }
        }
        // The seed's hash is recorded even for a kept user copy, so that copy is reported again
        // only after the installation changes the file once more.
        now.hashes[f.relative] = seedHash;
    }
    std::string text = std::string(kManifestHeading) + " " + now.signature + "\n";
    for (const auto& [rel, hash] : now.hashes) {
        text += hash + " " + rel + "\n";
    }
    // The manifest is written last, so after a failure partway the old signature remains and the
    // next run copies again.
    if (!writeWhole(dir / kManifest, text)) {
        error = "cannot write " + (dir / kManifest).string();
        return false;
    }
    return true;
}

void prependToSearchPath(const std::string& directory) {
    if (directory.empty()) {
        return;
    }
    const char* path = std::getenv("PATH");
    std::string value = directory;
    // With PATH unset or empty, PATH becomes just the directory, without a trailing colon.
    if (path != nullptr && path[0] != '\0') {
        value += ":" + std::string(path);
    }
    ::setenv("PATH", value.c_str(), 1);
}

bool enterWorkDirectory(bool keepCurrent, std::string& directory, std::vector<std::string>& notes,
                        std::string& problem) {
    const Installation installation = locateInstallation(programPath());
    prependToSearchPath(installation.tools);
    std::error_code ec;
    const std::string current = fs::current_path(ec).string();
    // The current directory is kept only when ORVEN_WORKDIR is unset, since an explicit setting
    // takes precedence.
    if (keepCurrent && !ec && isWorkDirectory(current) && std::getenv("ORVEN_WORKDIR") == nullptr) {
        directory = current;
        return true;
    }
    if (!userWorkDirectory(directory, problem) ||
        !prepareWorkDirectory(directory, installation, notes, problem)) {
        return false;
    }
    fs::current_path(directory, ec);
    if (ec) {
        problem = "cannot enter the working directory " + directory + ": " + ec.message();
        return false;
    }
    return true;
}

// The directory goes before the lock is closed, so a sweeping process cannot take the lock while
// the contents still exist.
PrivateExternals::~PrivateExternals() {
    if (!absolute_.empty()) {
        std::error_code ec;
        fs::remove_all(absolute_, ec);
    }
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

bool PrivateExternals::create(const std::string& workDirectory, std::string& error) {
    const fs::path parent = fs::path(workDirectory) / "externals";
    std::error_code ec;
    // Directories of processes that are gone: their lock can be taken.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("cli-", 0) != 0 || !it->is_directory(ec)) {
            continue;
        }
        const int fd = ::open((it->path() / ".lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            // Being made right now, or left half made long ago.
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(it->path(), ec);
            if (!ec && age > std::chrono::hours(1)) {
                fs::remove_all(it->path(), ec);
            }
            continue;
        }
        // A non-blocking exclusive lock succeeds only when no process holds it, meaning its owner
        // has ended.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fs::remove_all(it->path(), ec);
        }
        ::close(fd);
    }
    std::string pattern = (parent / "cli-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the directory.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = "cannot create a directory in " + parent.string() + ": " + std::strerror(errno);
        return false;
    }
    absolute_ = pattern;
    relative_ = "externals/" + fs::path(pattern).filename().string();
    // The lock file appears under its name only once it is locked.
    const fs::path making = fs::path(pattern) / ".lock-making";
    lock_ = ::open(making.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(making.c_str(), (fs::path(pattern) / ".lock").c_str()) != 0) {
        // absolute_ is already set here, so the destructor still removes the half-made directory.
        error = "cannot lock " + absolute_;
        return false;
    }
    return true;
}

}  // namespace orven::frontend
