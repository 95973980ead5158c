// The build tool's captured output turned into error records: the output is
// cut into lines, the lines that look like complaints of the compiler, the
// linker or the IDL compiler are kept, and each kept line becomes one record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orven::codegen {

enum BuildMessageKind : std::int32_t {
    kCompilationError = 0,
    kCompilationWarning = 1,
    kLinkError = 2,
    kLinkWarning = 3,
    kUnknownMessage = 4,
};

// One record of the error list.
struct BuildMessage {
    std::int32_t kind = kUnknownMessage;
    std::string file;
    std::string text;
    std::uint32_t line = 0;

    bool operator==(const BuildMessage&) const = default;
};

// Most records the error list keeps from one build; the complaints after
// them are counted, and one last record says how many were left out.
inline constexpr std::size_t kMaxBuildMessages = 100000;

// The lines of an output: cut at carriage returns and line feeds, runs of
// them counting as one separator, so no line is empty.
std::vector<std::string_view> splitBuildLines(std::string_view output);

// True when the line is one of the complaints that become records.
bool isReportedLine(std::string_view line);

// The record of one reported line; a line that fits no known shape gives the
// unknown record {4, "", "", 0}.
BuildMessage parseBuildLine(std::string_view line);

// Parses an output as it comes, piece by piece, cut anywhere: lines that
// run across pieces are joined. Memory stays bounded whatever the output:
// a line is read up to maxLineBytes (the rest of it is passed over), and
// the records kept are bounded in number and in bytes. When a bound leaves
// complaints out, the list ends with one more record, of unknown kind, that
// says how many.
class BuildOutputParser {
  public:
    struct Limits {
        std::size_t maxRecords = kMaxBuildMessages;
        std::size_t maxRecordBytes = std::size_t{64} << 20;  // files and texts
        std::size_t maxLineBytes = std::size_t{4} << 20;
    };

    BuildOutputParser() : BuildOutputParser(Limits{}) {}
    explicit BuildOutputParser(Limits limits) : limits_(limits) {}

    void feed(std::string_view piece);
    // The records, after the last line (which needs no line end).
    std::vector<BuildMessage> finish();

  private:
    void endLine();

    Limits limits_;
    std::string line_;
    bool lineCut_ = false;
    std::vector<BuildMessage> records_;
    std::size_t keptBytes_ = 0;
    std::uint64_t left_ = 0;
};

// Every reported line of the output, in order, as records (within the
// bounds of BuildOutputParser).
std::vector<BuildMessage> parseBuildOutput(std::string_view output);

// The display text of a record:
// kind name + " [" + line + "] : {" + file + "} (" + text + ")".
std::string buildMessageText(const BuildMessage& message);

}  // namespace orven::codegen
