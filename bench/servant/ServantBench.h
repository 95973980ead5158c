// What the servant benchmarks share: a module designed through the engine's
// exports, generated and built with make -f Makefile.orven in a temporary
// directory, omniNames on a free loopback port, the module's program (and
// any other) started against it, an ORB of the benchmark's own to reach the
// programs' objects, and everything stopped and removed at the end.
#pragma once

#include <benchmark/benchmark.h>
#include <omniORB4/CORBA.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <omniORB4/Naming.hh>
#include <string>
#include <utility>
#include <vector>

#include "Processes.h"
#include "orven.h"
#include "orvenC.h"

namespace orven::bench {

struct ServiceDesign {
    const char* name;
    const char* characteristics;
    const char* input;
    const char* output;
    const char* code;
};

struct ModuleDesign {
    const char* name;
    const char* description;
    const char* group;
    const char* groupDescription;
    std::vector<ServiceDesign> services;
    const char* globalData = nullptr;
    const char* startupCode = nullptr;
};

// What the clients send: no priority, no time restriction.
inline ORVEN::EnteringInfo enteringInfo() {
    ORVEN::EnteringInfo info;
    info.caller = CORBA::string_dup("bench");
    info.callerSection = CORBA::string_dup("");
    info.priority = -1;
    info.timeMin = info.timeMax = -1;
    info.sent.seconds = 0;
    info.sent.microseconds = 0;
    info.number = 0;
    return info;
}

class ServantBench {
  public:
    explicit ServantBench(std::string program) : program_(std::move(program)) {}
    ServantBench(const ServantBench&) = delete;
    ServantBench& operator=(const ServantBench&) = delete;

    // Designs, generates and builds the module from the data in dataDir,
    // starts the naming service and the module's program, and sets up the
    // ORB; false with a message.
    bool prepare(const ModuleDesign& design, const std::string& dataDir, std::string& failure) {
        std::string pattern = "/tmp/orven-" + program_ + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            failure = "no temporary directory";
            return false;
        }
        directory_ = pattern;
        std::string stem = design.name;
        std::transform(stem.begin(), stem.end(), stem.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string out = directory_ + "/" + stem;
        if (!generate(design, dataDir, out, failure))
            return false;
        if (run(out, "make -f Makefile.orven -j2") != 0) {
            failure = "the generated module does not build (see " + out + "/run.log)";
            return false;
        }
        naming_ = std::make_unique<test::NamingService>(directory_);
        if (!naming_->started()) {
            failure = "omniNames does not start";
            return false;
        }
        start(design.name, {"./OXA_" + std::string(design.name) + "_main"}, out);
        std::string arg0 = program_, arg1 = "-ORBInitRef", arg2 = naming_->initRef();
        char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
        int argc = 3;
        orb_ = CORBA::ORB_init(argc, argv);
        return true;
    }

    const std::string& directory() const { return directory_; }

    // Starts a program with the naming service's reference after its
    // arguments, in directory (the temporary one when empty); its output
    // goes to <name>.log there.
    void start(const std::string& name, std::vector<std::string> args,
               const std::string& directory = {}) {
        args.insert(args.end(), {"-ORBInitRef", naming_->initRef()});
        programs_.emplace_back(name, std::make_unique<test::ChildProcess>(
                                         args, directory.empty() ? directory_ : directory,
                                         directory_ + "/" + name + ".log"));
    }

    // Waits at most 30 s until the object bound under id (kind "OXA")
    // answers as ready says.
    bool reach(const char* id, const std::function<bool(CORBA::Object_ptr)>& ready) {
        CosNaming::Name name;
        name.length(1);
        name[0].id = CORBA::string_dup(id);
        name[0].kind = CORBA::string_dup("OXA");
        return test::eventually(
            [&] {
                try {
                    CORBA::Object_var obj = orb_->resolve_initial_references("NameService");
                    CosNaming::NamingContext_var naming = CosNaming::NamingContext::_narrow(obj);
                    if (CORBA::is_nil(naming))
                        return false;
                    obj = naming->resolve(name);
                    return ready(obj.in());
                } catch (const CORBA::Exception&) {
                    return false;
                }
            },
            std::chrono::seconds(30));
    }

    // Stops the programs (saying which ended badly) and the naming service,
    // ends the ORB and removes the files unless asked to keep them. The
    // benchmark releases its objects before.
    void finish(bool keep) {
        for (auto& [name, process] : programs_) {
            int status = process->stop(std::chrono::seconds(10));
            if (status != 0)
                std::fprintf(stderr, "%s ended with %d\n", name.c_str(), status);
        }
        programs_.clear();
        naming_.reset();
        if (!CORBA::is_nil(orb_))
            orb_->destroy();
        orb_ = CORBA::ORB::_nil();
        if (directory_.empty())
            return;
        if (keep)
            std::fprintf(stderr, "the files are kept in %s\n", directory_.c_str());
        else
            std::filesystem::remove_all(directory_);
    }

  private:
    static int run(const std::string& directory, const std::string& command) {
        std::string line =
            "cd '" + directory + "' && { " + command + "; } > '" + directory + "/run.log' 2>&1";
        int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static bool generate(const ModuleDesign& design, const std::string& dataDir,
                         const std::string& out, std::string& failure) {
        const std::string externals = out + "-externals";
        std::filesystem::create_directories(externals);
        std::filesystem::current_path(dataDir);
        char error[400] = "";
        if (InitializeOrvenInterface(externals.c_str(), nullptr, error, sizeof error) != 1) {
            failure = std::string("engine: ") + error;
            return false;
        }
        bool ok = CreateNewOXAModule(design.name, design.description) == 1 &&
                  AddNewGroupOfServices(design.group, design.groupDescription) == 1 &&
                  SetOXAModuleCodificationLanguage(0) == 1;
        for (const ServiceDesign& s : design.services) {
            ok = ok && CreateOXAService(design.group, s.name, design.groupDescription) == 1 &&
                 ChangeOXAServiceChars(design.group, s.name, s.characteristics) == 1;
            ChangeOXAServiceInputData(design.group, s.name, s.input);
            ChangeOXAServiceOutputData(design.group, s.name, s.output);
            ChangeOXAServiceServerCode(design.group, s.name, s.code);
        }
        if (design.globalData != nullptr)
            ChangeOXAModuleGlobalData(design.globalData);
        if (design.startupCode != nullptr)
            ChangeOXAModuleStartupCode(design.startupCode);
        const std::string path = std::string(ORVEN_TOOLS_DIR) + ":" + std::getenv("PATH");
        ::setenv("PATH", path.c_str(), 1);
        std::filesystem::create_directories(out);
        char message[400] = "";
        if (!ok || Generate(0, out.c_str(), sizeof message - 1, message, "***********") != 1) {
            failure = std::string("generation: ") + message;
            FinalizeOrvenInterface();
            return false;
        }
        FinalizeOrvenInterface();
        return true;
    }

    std::string program_;
    std::string directory_;
    std::unique_ptr<test::NamingService> naming_;
    std::vector<std::pair<std::string, std::unique_ptr<test::ChildProcess>>> programs_;
    CORBA::ORB_var orb_;
};

// The main function of a servant benchmark: prepare, run the benchmarks,
// release the benchmark's objects and finish (keeping the files when the
// preparation failed).
inline int runServantBenchmarks(int argc, char** argv, ServantBench& bench,
                                const std::function<bool(std::string&)>& prepare,
                                const std::function<void()>& release) {
    benchmark::Initialize(&argc, argv);
    std::string failure;
    if (!prepare(failure)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.c_str());
        release();
        bench.finish(true);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release();
    bench.finish(false);
    return 0;
}

}  // namespace orven::bench
