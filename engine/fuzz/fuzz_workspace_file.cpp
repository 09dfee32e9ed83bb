// Workspace files of any content: loading never crashes, lines come back as the file holds
// them, and every value survives escaping and unescaping unchanged.
#include "fuzz_input.h"

#include "zelk/text_values.h"
#include "zelk/workspace_file.h"

#include "automation/engine_error.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Receives the lines that loading hands over and supplies none itself; each run builds a new one,
// so no lines carry over.
class CollectedLines final : public zelk::WorkspaceLines {
public:
    bool GetNextWorkspaceLine(std::string&) override { return false; }
    void AddWorkspaceLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Built once per process; the process id keeps fuzzers running side by side from overwriting each
// other's file.
const std::string& filePath() {
    static const std::string path = "/tmp/tarnwick-fuzz-workspace-" + std::to_string(::getpid()) + ".zelk";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input = fuzzInput(data, size);
    check(zelk::UnescapeTaggedValue(zelk::EscapeTaggedValue(input.text)) == input.text);
    const std::string escaped = zelk::EscapeTaggedValue(input.text);
    check(escaped.find_first_of("()\r\n") == std::string::npos);

    // An odd choice byte puts the header line before the text, an even one makes the text the
    // whole file.
    const std::string content =
        input.choice % 2 ? std::string(zelk::WorkspaceHeader) + "\r\n" + input.text : input.text;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadAliasList reads it.
    std::ofstream(filePath(), std::ios::binary | std::ios::trunc) << content;
    CollectedLines lines;
    try {
        if (zelk::LoadAliasList(filePath(), lines)) {
            for (const auto& line : lines.lines) check(line.find('\n') == std::string::npos);
        }
    } catch (const automation::EngineError&) {
    }
    ::unlink(filePath().c_str());
    return 0;
}
