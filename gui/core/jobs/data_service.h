#pragma once
// The four operations through which a data-management job runs: compare, transfer, relocate
// and delete data between a source and a target definition. Each has the same frame: open the
// log when a name is given, attach the text box when one is given, write a heading line, call
// the engine, write the comparison (compare only), then close the log and detach the box when
// this call opened or attached them. Every line goes to the engine's open log and attached
// box. A failure never leaves an operation: its text comes back in errOut and, when no box is
// given (an unattended run), is written to the open log as one more line. The work runs on
// the engine thread; the progress box is the engine's (a window's text box, TextBoxProgress).

#include <cstdint>
#include <memory>
#include <string>

namespace zelk {
class ProgressTextBox;
}

namespace tarnwick {

class EngineRunner;

class DataService {
public:
    // engine: where the operations run (in the program, under the progress window of the window
    // that asked; none unattended).
    explicit DataService(EngineRunner& engine) : engine_(engine) {}

    void CompareAliases(const std::string& source, const std::string& target, std::string& errOut,
                        const std::string& logFile, const std::shared_ptr<zelk::ProgressTextBox>& progressBox);
    void TransferBetweenAliases(const std::string& source, const std::string& target, std::int32_t& taskType,
                                std::string& errOut, const std::string& logFile,
                                const std::shared_ptr<zelk::ProgressTextBox>& progressBox);
    void RelocateBetweenAliases(const std::string& source, const std::string& target, std::string& errOut,
                                const std::string& logFile, const std::shared_ptr<zelk::ProgressTextBox>& progressBox);
    void DeleteInComparison(const std::string& source, const std::string& target, std::int32_t& taskType,
                            std::string& errOut, const std::string& logFile,
                            const std::shared_ptr<zelk::ProgressTextBox>& progressBox);

private:
    class Frame;

    EngineRunner& engine_;
};

// The names that headings give the two sides: the text before the first "(", trimmed; a source
// without "(" (a query) is "Source"; a target without "(" raises.
std::string SourceHeadingName(const std::string& source);
std::string TargetHeadingName(const std::string& target);

}  // namespace tarnwick
