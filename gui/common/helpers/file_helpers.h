#pragma once
// Small file procedures around the program's temporary files: existence, renames into a
// collection of temporary files and their deletion, the text of a blob cell's file-name
// bytes, picture bytes saved through the native library, and a whole text file read.

#include "automation/collection.h"
#include "automation/variant.h"
#include "ui/user_interface.h"

#include <cstdint>
#include <string>

namespace tarnwick {

class ProgramContext;

// True when the path names a file (not a folder, not a hidden file); false on any failure.
bool FileExists(const std::string& path);

// Deletes every listed file that exists, then empties the collection (last item first).
void DeleteListedFiles(automation::Collection& files);

// Renames the file, replacing one at the new path; false on any failure.
bool RenameFile(const std::string& oldPath, const std::string& newPath);

// RenameFile, and on success the new path added to the collection under the key.
void RenameTempFile(automation::Collection& files, const std::string& oldPath, const std::string& newPath,
                    const std::string& key);

// The text of the first count bytes (all of them for a count of 0 or less) without their NUL
// bytes: the name of a blob cell's temporary file as the result windows keep it.
std::string ByteArrayToText(const automation::ByteArray& bytes, std::int32_t count = 0);

// "jpg", "png", "gif", "bmp", "ico" or "others" by the file's first bytes; a file that cannot
// be read is "others".
std::string DetectImageType(const std::string& path);

// Raises "Bad file name or number" for a name that holds "/" or "..".
void RequireBareFileName(const std::string& fileName);

// Writes picture bytes (without the header of a wrapped OLE bitmap) to the file of that name in
// the program's temporary folder (the current folder when it has none); a failure of the
// native library is shown (and false returned). A name that holds "/" or ".." raises "Bad file
// name or number".
bool SaveBytesAsImageFile(ProgramContext& context, const automation::ByteArray& bytes, const std::string& fileName);
// The same to a whole path, without showing anything: the native library's message of a
// failure, "" when the file was written. Callable from any thread.
std::string WriteBytesAsImageFile(const automation::ByteArray& bytes, const std::string& path);

// The whole content of a file ("" for a missing one); a file that cannot be read raises its
// file error.
std::string ReadTextFile(const std::string& path);

}  // namespace tarnwick
