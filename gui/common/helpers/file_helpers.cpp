/*
 * Handles the program's temporary and picture files and the small conversions around them.
 * SaveBytesAsImageFile checks the bare name, puts the temporary folder in front and leaves the
 * writing to WriteBytesAsImageFile, whose returned text it shows to the user. RenameTempFile
 * records renamed files in a collection that DeleteListedFiles can later work through. Failures
 * are reported in different ways: as a bool, a message text, an exception or the type "others".
 */
#include "common/helpers/file_helpers.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "automation/file_errors.h"
#include "vumo/vumo.h"
#include "zelk/file_checks.h"
#include "zelk/workspace_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

// The caller's message buffer of the native picture call.
constexpr std::size_t kNativeMessageSize = 256;

}  // namespace

void RequireBareFileName(const std::string& fileName) {
    // Two dots are refused anywhere in the name, so a..b raises just as ../a does.
    if (fileName.find('/') != std::string::npos || fileName.find("..") != std::string::npos)
        throw automation::EngineError(automation::vb_error::kBadFileNameOrNumber, kProgramErrorSource,
                                      "Bad file name or number: " + fileName);
}

bool FileExists(const std::string& path) { return zelk::FileFound(path); }

void DeleteListedFiles(automation::Collection& files) {
    for (const automation::Variant& item : files) {
        const std::string path = item.toString();
        // std::remove would also delete an empty folder; the check keeps it to files.
        if (FileExists(path)) std::remove(path.c_str());
    }
    while (!files.empty()) files.remove(files.count());
}

bool RenameFile(const std::string& oldPath, const std::string& newPath) {
    std::error_code error;
    // With the error_code argument a failed rename is reported in error instead of being thrown.
    std::filesystem::rename(oldPath, newPath, error);
    return !error;
}

void RenameTempFile(automation::Collection& files, const std::string& oldPath, const std::string& newPath,
                    const std::string& key) {
    if (RenameFile(oldPath, newPath)) files.add(automation::Variant(newPath), key);
}

std::string ByteArrayToText(const automation::ByteArray& bytes, std::int32_t count) {
    // The sign is tested first, because a negative count cast to size_t would become huge. The
    // count covers NUL bytes too: a, 0, b with count 2 gives "a".
    const std::size_t length = count <= 0 ? bytes.size() : std::min(bytes.size(), static_cast<std::size_t>(count));
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != 0) text += static_cast<char>(bytes[i]);
    return text;
}

bool SaveBytesAsImageFile(ProgramContext& context, const automation::ByteArray& bytes, const std::string& fileName) {
    RequireBareFileName(fileName);
    const std::string& folder = context.programTempDir();
    const std::string failure = WriteBytesAsImageFile(bytes, folder.empty() ? fileName : folder + "/" + fileName);
    if (failure.empty()) return true;
    context.userInterface().message(failure);
    return false;
}

// The old file is unlinked first, so that a failed save does not leave an earlier picture to be
// taken for the new one.
std::string WriteBytesAsImageFile(const automation::ByteArray& bytes, const std::string& path) {
    ::unlink(path.c_str());
    std::array<char, kNativeMessageSize> message{};
    if (SaveBytesAsImage(bytes.data(), static_cast<std::int32_t>(bytes.size()), path.c_str(), message.data()) > 0)
        return {};
    // strnlen stops at the buffer's end even if the message fills it without a closing NUL.
    return std::string(message.data(), ::strnlen(message.data(), message.size()));
}

std::string ReadTextFile(const std::string& path) {
    std::string text;
    std::string unused;
    zelk::ReadBytesFile(text, path, unused);
    return text;
}

std::string DetectImageType(const std::string& path) {
    // Starts as zeros, so the bytes a short file does not supply compare as 0.
    std::array<unsigned char, 8> head{};
    std::ifstream file(path, std::ios::binary);
    if (!file) return "others";
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    // A file under 8 bytes sets eofbit and failbit but not badbit, so it is still judged by what
    // was read.
    if (file.bad()) return "others";
    // Every JPEG begins FF D8 FF, whatever its first segment (JFIF E0, EXIF E1, ...).
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return "jpg";
    if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') return "png";
    if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8') return "gif";
    if (head[0] == 'B' && head[1] == 'M') return "bmp";
    // An empty file leaves all zeros and fails on the third byte, so it ends as "others".
    if (head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0) return "ico";
    return "others";
}

}  // namespace tarnwick
