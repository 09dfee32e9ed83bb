#pragma once
// The program's debug trace: switched on for the whole run when the environment variable
// "ZelkDebugTrace" holds a text on the first trace call, and appended to "ZelkDebug.txt" in the
// user's home folder (mode 0600), one line "In " + procedure + ", " + text + CR LF. The file is
// opened by the first line and stays open until CloseTraceFile. Callers leave passwords out of
// their lines.

#include <string>

namespace tarnwick {

class DebugTrace {
public:
    // The trace file: "ZelkDebug.txt" in the home folder unless another path is given.
    explicit DebugTrace(std::string filePath = defaultFilePath());
    ~DebugTrace();
    DebugTrace(const DebugTrace&) = delete;
    DebugTrace& operator=(const DebugTrace&) = delete;

    static std::string defaultFilePath();

    // Reads the environment on the first call only.
    void InitTraceSwitch();
    void SetTraceProcedure(const std::string& name);
    // Raises the file error (VB's 75) when the file cannot be opened or written.
    void WriteTraceLine(const std::string& text);
    // Never raises.
    void CloseTraceFile() noexcept;

    bool isOn() const { return TraceSwitch == "Y"; }
    const std::string& filePath() const { return filePath_; }

private:
    std::string filePath_;
    std::string TraceSwitch;  // "" until decided, then "Y" or "N"
    int TraceFile = -1;       // the open file's descriptor
    std::string TraceProcedure;
};

}  // namespace tarnwick
