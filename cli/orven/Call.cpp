/*
 * Sends one request to a running module's service and prints the outcome. callService parses the
 * input and output data definitions and checks the argument count. It then maps each definition's
 * type text to a Kind with kindOf and parses each argument into a Value with readValue. Next it
 * starts the runtime with the naming reference and registers every input Value, then every output
 * Value, with DynamicArguments. It times a single dynamicRequest, prints the status line and, when
 * the request was answered, prints each output through Value::shown.
 */
#include "Call.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>

#include "orven_voxl.h"

namespace orven::cli {

namespace {

// The types a request can carry, by the names data definitions give them.
enum class Kind {
    Bool,
    Char,
    Short,
    UShort,
    Long,
    ULong,
    LongLong,
    ULongLong,
    Float,
    Double,
    Text
};

// Gives true and sets kind only for an exact, case-sensitive match, so "unsigned  int" with two
// blanks or "const std::string" fails and kind is left as it was. Example: "CORBA::ULong" loses
// its prefix to become "ULong", is translated to "unsigned long", and is found as Kind::ULong.
// Both "int" and "long" give Long, which readValue keeps to 32 bits.
bool kindOf(const std::string& type, Kind& kind) {
    static const std::pair<const char*, Kind> names[] = {
        {"bool", Kind::Bool},
        {"boolean", Kind::Bool},
        {"char", Kind::Char},
        {"short", Kind::Short},
        {"unsigned short", Kind::UShort},
        {"int", Kind::Long},
        {"long", Kind::Long},
        {"unsigned int", Kind::ULong},
        {"unsigned long", Kind::ULong},
        {"long long", Kind::LongLong},
        {"unsigned long long", Kind::ULongLong},
        {"float", Kind::Float},
        {"double", Kind::Double},
        {"string", Kind::Text},
        {"std::string", Kind::Text},
        {"char*", Kind::Text},
        {"const char*", Kind::Text},
    };
    std::string t = type;
    // rfind with position 0 is a prefix test, and the first "::" found is the prefix's own. So
    // "ORVEN::Double" becomes "Double".
    if (t.rfind("ORVEN::", 0) == 0 || t.rfind("CORBA::", 0) == 0) {
        t = t.substr(t.find("::") + 2);
        static const std::pair<const char*, const char*> corba[] = {
            {"Boolean", "bool"},       {"Char", "char"},
            {"Short", "short"},        {"UShort", "unsigned short"},
            {"Long", "long"},          {"ULong", "unsigned long"},
            {"LongLong", "long long"}, {"ULongLong", "unsigned long long"},
            {"Float", "float"},        {"Double", "double"},
            {"String", "string"}};
        // The loop does not stop at a match, but no translated name equals any CORBA name, so a
        // name is never translated twice. An unlisted name such as "Octet" stays as it is and
        // fails the lookup below.
        for (const auto& [from, to] : corba) {
            if (t == from) {
                t = to;
            }
        }
    }
    for (const auto& [name, k] : names) {
        if (t == name) {
            kind = k;
            return true;
        }
    }
    return false;
}

// kind selects the one field that holds the value; the other fields keep their zero defaults. The
// default Long is replaced by kindOf before any use in callService.
struct Value {
    Kind kind = Kind::Long;
    bool b = false;
    char c = 0;
    short s = 0;
    unsigned short us = 0;
    long l = 0;
    unsigned long ul = 0;
    long long ll = 0;
    unsigned long long ull = 0;
    float f = 0;
    double d = 0;
    std::string text;

    // Precision 17 lets a double be read back exactly, and 9 does the same for a float. For
    // example, a double of 0.1 prints as 0.10000000000000001. Chars and texts are quoted, with no
    // escaping.
    std::string shown() const {
        std::ostringstream out;
        out.precision(17);
        switch (kind) {
            case Kind::Bool:
                out << (b ? "true" : "false");
                break;
            case Kind::Char:
                out << '\'' << c << '\'';
                break;
            case Kind::Short:
                out << s;
                break;
            case Kind::UShort:
                out << us;
                break;
            case Kind::Long:
                out << l;
                break;
            case Kind::ULong:
                out << ul;
                break;
            case Kind::LongLong:
                out << ll;
                break;
            case Kind::ULongLong:
                out << ull;
                break;
            case Kind::Float:
                out.precision(9);
                out << f;
                break;
            case Kind::Double:
                out << d;
                break;
            case Kind::Text:
                out << '"' << text << '"';
                break;
        }
        return out.str();
    }
};

// Parses a base-10 integer that must fill the whole string and fit T. Empty input is rejected
// because strto* would otherwise accept it as 0 with end at the terminator. errno is cleared first
// because the parse sets it only on overflow. Example: "40000" as short parses as a long long but
// exceeds 32767, so the result is false.
template <class T>
bool integer(const std::string& s, T& v) {
    if (s.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    if constexpr (std::numeric_limits<T>::is_signed) {
        const long long x = std::strtoll(s.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || x < std::numeric_limits<T>::min() ||
            x > std::numeric_limits<T>::max()) {
            return false;
        }
        v = static_cast<T>(x);
    } else {
        // strtoull would turn "-1" into the largest unsigned value, so a leading minus is refused
        // before parsing.
        if (s[0] == '-') {
            return false;
        }
        const unsigned long long x = std::strtoull(s.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || x > std::numeric_limits<T>::max()) {
            return false;
        }
        v = static_cast<T>(x);
    }
    return true;
}

// Parses s according to v.kind, which must already be set. It returns false when s is not a whole,
// in-range value of that kind. Text accepts any string, including an empty one.
bool readValue(const std::string& s, Value& v) {
    char* end = nullptr;
    switch (v.kind) {
        case Kind::Bool:
            if (s == "true" || s == "1") {
                v.b = true;
                return true;
            }
            v.b = false;
            return s == "false" || s == "0";
        case Kind::Char:
            // c is set even when s is longer than one character, but the result is then false.
            v.c = s.empty() ? '\0' : s[0];
            return s.size() == 1;
        case Kind::Short:
            return integer(s, v.s);
        case Kind::UShort:
            return integer(s, v.us);
        case Kind::Long: {
            // A CORBA long has 32 bits whatever the platform's long has.
            int x = 0;
            // The comma expression stores the value in v.l only after a successful parse, and
            // parsing through an int keeps the range at 32 bits. Example: "3000000000" is rejected
            // even where long has 64 bits.
            return integer(s, x) && ((v.l = x), true);
        }
        case Kind::ULong: {
            unsigned int x = 0;
            return integer(s, x) && ((v.ul = x), true);
        }
        case Kind::LongLong:
            return integer(s, v.ll);
        case Kind::ULongLong:
            return integer(s, v.ull);
        case Kind::Float:
            errno = 0;
            v.f = std::strtof(s.c_str(), &end);
            // The empty check is needed because strtof leaves end at the terminator for "". An
            // overflow such as "1e400" sets errno and is rejected.
            return !s.empty() && *end == '\0' && errno == 0;
        case Kind::Double:
            errno = 0;
            v.d = std::strtod(s.c_str(), &end);
            return !s.empty() && *end == '\0' && errno == 0;
        case Kind::Text:
            v.text = s;
            return true;
    }
    return false;
}

// The order of the in calls gives the argument order, so callService adds inputs in definition
// order, and before any output.
void addInput(ORVEN::DynamicArguments& a, const Value& v) {
    switch (v.kind) {
        case Kind::Bool:
            a.in(v.b);
            break;
        case Kind::Char:
            a.in(v.c);
            break;
        case Kind::Short:
            a.in(v.s);
            break;
        case Kind::UShort:
            a.in(v.us);
            break;
        case Kind::Long:
            a.in(v.l);
            break;
        case Kind::ULong:
            a.in(v.ul);
            break;
        case Kind::LongLong:
            a.in(v.ll);
            break;
        case Kind::ULongLong:
            a.in(v.ull);
            break;
        case Kind::Float:
            a.in(v.f);
            break;
        case Kind::Double:
            a.in(v.d);
            break;
        case Kind::Text:
            a.in(v.text);
            break;
    }
}

void addOutput(ORVEN::DynamicArguments& a, Value& v) {
    switch (v.kind) {
        case Kind::Bool:
            a.out(v.b);
            break;
        case Kind::Char:
            a.out(v.c);
            break;
        case Kind::Short:
            a.out(v.s);
            break;
        case Kind::UShort:
            a.out(v.us);
            break;
        case Kind::Long:
            a.out(v.l);
            break;
        case Kind::ULong:
            a.out(v.ul);
            break;
        case Kind::LongLong:
            a.out(v.ll);
            break;
        case Kind::ULongLong:
            a.out(v.ull);
            break;
        case Kind::Float:
            a.out(v.f);
            break;
        case Kind::Double:
            a.out(v.d);
            break;
        case Kind::Text:
            a.out(v.text);
            break;
    }
}

// Any status code not listed here, including an unknown one, is shown as plain "failed".
const char* statusText(int status) {
    switch (status) {
        case ORVEN::kRequestDone:
            return "answered";
        case ORVEN::kRequestLate:
            return "answered late";
        case ORVEN::kRequestFailed:
            return "failed: the communication with the module failed";
        case ORVEN::kRequestTimedOut:
            return "failed: no answer within the timeout";
        case ORVEN::kRequestNoModule:
            return "failed: the module is not bound in the naming service";
        case ORVEN::kRequestRefused:
            return "failed: the service refuses calls from outside (a handler or monitor)";
        case ORVEN::kRequestBlocked:
            return "failed: the service's requests are blocked";
        case ORVEN::kRequestBadCall:
            return "failed: unknown service or arguments of the wrong type";
        default:
            return "failed";
    }
}

}  // namespace

// Returns 1 when the definitions cannot be parsed, the runtime does not start or the request
// fails. Returns 2 for a wrong argument count, a type it cannot handle or an unreadable value.
// Returns 0 once the outputs are printed.
int callService(const CallRequest& request) {
    std::vector<DataDefinition> inputs, outputs;
    std::string problem;
    if (!parseDataDefinitions(request.inputs, inputs, problem) ||
        !parseDataDefinitions(request.outputs, outputs, problem)) {
        std::fprintf(stderr, "orven: %s: %s\n", request.service.c_str(), problem.c_str());
        return 1;
    }
    if (request.arguments.size() != inputs.size()) {
        std::string wanted;
        for (const DataDefinition& d : inputs) {
            wanted += " " + d.name + " (" + d.type + ")";
        }
        // Example: two inputs x and y of type double with one argument give "orven: moveTo takes 2
        // values: x (double) y (double), not 1".
        std::fprintf(stderr, "orven: %s takes %zu value%s%s%s, not %zu\n", request.service.c_str(),
                     inputs.size(), inputs.size() == 1 ? "" : "s", wanted.empty() ? "" : ":",
                     wanted.c_str(), request.arguments.size());
        return 2;
    }
    std::vector<Value> in(inputs.size()), out(outputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!kindOf(inputs[i].type, in[i].kind)) {
            std::fprintf(stderr, "orven: %s: the type \"%s\" of %s cannot be sent from here\n",
                         request.service.c_str(), inputs[i].type.c_str(), inputs[i].name.c_str());
            return 2;
        }
        if (!readValue(request.arguments[i], in[i])) {
            std::fprintf(stderr, "orven: \"%s\" is not a value of %s (%s)\n",
                         request.arguments[i].c_str(), inputs[i].name.c_str(),
                         inputs[i].type.c_str());
            return 2;
        }
    }
    // Output types are checked before the runtime starts, so an unsupported type fails without
    // contacting anyone.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!kindOf(outputs[i].type, out[i].kind)) {
            std::fprintf(stderr, "orven: %s: the type \"%s\" of %s cannot be received here\n",
                         request.service.c_str(), outputs[i].type.c_str(), outputs[i].name.c_str());
            return 2;
        }
    }
    // argv points into the buffers of args, so args must stay alive and unchanged while the
    // runtime uses them. The null entry ends the list.
    std::vector<std::string> args{"orven call", "-ORBInitRef", request.naming};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    ORVEN::Runtime runtime(argc, argv.data(), "orven call", "orven_call", 0, 0);
    if (!runtime.started()) {
        std::fprintf(stderr, "orven: the ORB does not start with the naming reference %s\n",
                     request.naming.c_str());
        return 1;
    }
    ORVEN::DynamicArguments arguments;
    for (const Value& v : in) {
        addInput(arguments, v);
    }
    for (Value& v : out) {
        addOutput(arguments, v);
    }
    // Only the request itself is timed; starting the runtime is not included.
    const auto begin = std::chrono::steady_clock::now();
    const int status =
        ORVEN::dynamicRequest(request.module, request.service, arguments, -1, -1, request.timeout);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("status: %s (%d) in %.6f s\n", statusText(status), status, seconds);
    // A late answer counts as answered, so its outputs are printed and 0 is returned. stdout is
    // flushed before returning, which happens before the runtime local is destroyed.
    if (status != ORVEN::kRequestDone && status != ORVEN::kRequestLate) {
        std::fflush(stdout);
        return 1;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::printf("%s = %s\n", outputs[i].name.c_str(), out[i].shown().c_str());
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace orven::cli
