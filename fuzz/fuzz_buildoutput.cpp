// Captured build output of any shape: the parser must never crash, every
// reported line yields one record, every record's fields come from its
// line, and the output fed in pieces cut anywhere (as it is read from the
// build) gives the same records as the output whole, within its bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "api/EngineState.h"
#include "api/orven.h"
#include "codegen/BuildOutput.h"

using namespace orven;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view output(reinterpret_cast<const char*>(data), size);

    std::size_t reported = 0;
    for (std::string_view line : codegen::splitBuildLines(output)) {
        require(!line.empty());
        require(line.find_first_of("\r\n") == std::string_view::npos);
        codegen::BuildMessage m = codegen::parseBuildLine(line);
        require(m.kind >= codegen::kCompilationError && m.kind <= codegen::kUnknownMessage);
        require(m.file.size() <= line.size() && m.text.size() <= line.size());
        require(m.file.empty() || line.find(m.file) != std::string_view::npos);
        require(m.text.empty() || line.find(m.text) != std::string_view::npos);
        if (m.kind == codegen::kUnknownMessage) {
            require(m == codegen::BuildMessage{});
        }
        if (codegen::isReportedLine(line))
            ++reported;
    }
    // Records parsed from lines never look like the record of a cut.
    for (const codegen::BuildMessage& m : codegen::parseBuildOutput(output)) {
        if (m.kind == codegen::kUnknownMessage && !m.text.empty())
            require(reported > codegen::kMaxBuildMessages);
    }

    std::vector<codegen::BuildMessage> records = codegen::parseBuildOutput(output);
    require(records.size() == std::min(reported, codegen::kMaxBuildMessages) +
                                  (reported > codegen::kMaxBuildMessages ? 1 : 0));

    // Pieces of sizes taken from the input itself.
    {
        codegen::BuildOutputParser parser;
        std::size_t at = 0;
        std::size_t k = 0;
        while (at < size) {
            std::size_t n = 1 + (size > 0 ? data[k++ % size] % 61 : 0);
            n = std::min(n, size - at);
            parser.feed(output.substr(at, n));
            at += n;
        }
        require(parser.finish() == records);
    }
    // Small bounds: every complaint is either kept or counted in the last
    // record, and a kept record comes from the first bytes of its line.
    {
        codegen::BuildOutputParser::Limits limits{3, 64, 40};
        codegen::BuildOutputParser parser(limits);
        parser.feed(output);
        std::vector<codegen::BuildMessage> bounded = parser.finish();
        std::size_t kept = bounded.size();
        std::uint64_t left = 0;
        // The record of a cut is the one unknown record with a text.
        if (kept > 0 && bounded.back().kind == codegen::kUnknownMessage &&
            !bounded.back().text.empty()) {
            require(bounded.back().text.rfind("Error list cut: ", 0) == 0);
            --kept;
            left = std::strtoull(bounded.back().text.c_str() + 16, nullptr, 10);
            require(left > 0);
        }
        require(kept <= limits.maxRecords);
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < kept; ++i) {
            bytes += bounded[i].file.size() + bounded[i].text.size();
            require(bounded[i].file.size() < limits.maxLineBytes &&
                    bounded[i].text.size() < limits.maxLineBytes);
        }
        require(bytes <= limits.maxRecordBytes);
        // Lines cut at their bound may stop or start being complaints, so
        // the count is checked against the lines as the parser sees them.
        std::size_t seen = 0;
        for (std::string_view line : codegen::splitBuildLines(output)) {
            if (codegen::isReportedLine(line.substr(0, limits.maxLineBytes)))
                ++seen;
        }
        require(kept + left == seen);
    }

    // Through the exports: the records read back with the copy rule.
    engine().buildErrors = std::move(records);
    require(NumberOfErrors() == static_cast<int>(engine().buildErrors.size()));
    char buffer[64];
    for (int i = 0; i < NumberOfErrors() && i < 16; ++i) {
        require(ReadError(i, buffer, sizeof buffer) == 1);
        std::string full = codegen::buildMessageText(engine().buildErrors[i]);
        std::string_view copied(buffer);
        require(copied.size() < sizeof buffer);
        require(std::string_view(full).substr(0, copied.size()) == copied);
    }
    require(ReadError(NumberOfErrors(), buffer, sizeof buffer) == 0);
    require(ReadError(-1, buffer, sizeof buffer) == 0);
    return 0;
}
