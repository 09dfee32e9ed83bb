#pragma once
// Workspace files (".zelk"): the header line "Workspace for Tarnwick", CR LF, then the lines
// joined by CR LF; on request the whole content is scrambled with the workspace keys. Files
// are bytes; texts are UTF-8 and stay so.

#include <string>
#include <string_view>

namespace zelk {

inline constexpr std::string_view WorkspaceHeader = "Workspace for Tarnwick";

// What the file writer and reader need of the engine object: it gives out its workspace
// lines one by one and takes the lines of a file back.
class WorkspaceLines {
public:
    virtual ~WorkspaceLines() = default;
    // The next line for the file writer; False after the last.
    virtual bool GetNextWorkspaceLine(std::string& line) = 0;
    // One line from the file reader.
    virtual void AddWorkspaceLine(const std::string& line) = 0;
};

// True when the file was written; else False and the failure's description in errorText.
bool SaveItemsFile(const std::string& path, const std::string& text, bool scramble, std::string& errorText);

// True and the body (the text after the header line) when the file is a workspace file,
// plain or scrambled; False and an empty text otherwise. A missing file is not created and
// gives False; a file that cannot be read raises automation::EngineError.
bool LoadItemsFile(const std::string& path, std::string& text, std::string& errorText);

// Writes the bytes to a new file beside path (readable by its owner only) and renames it
// over path, so that a failed write leaves the old file as it was. Failures go to errorText.
void WriteBytesFile(const std::string& text, const std::string& path, std::string& errorText);

// The whole file; "" for an empty or missing file (which is not created). A file that cannot
// be opened or read raises automation::EngineError (70 permission denied, 75 other).
void ReadBytesFile(std::string& text, const std::string& path, std::string& errorText);

// Deletes the file; any failure, a missing file included, is ignored.
void DeleteFileIfExists(const std::string& path);

// Writes the engine's lines; False with the failure's description in errorText when the
// file cannot be written.
bool SaveAliasList(const std::string& path, bool scramble, WorkspaceLines& engine, std::string& errorText);
bool LoadAliasList(const std::string& path, WorkspaceLines& engine);

}  // namespace zelk
