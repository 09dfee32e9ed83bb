// Exports of the text-file slots and of the one-call text file writer.

#include <cstdint>

#include "export_guard.h"
#include "text_copy.h"
#include "text_file_slots.h"
#include "vumo/vumo.h"

using namespace vumo;

extern "C" {

// Any nonzero overwrite counts as yes. The path also identifies the file in WriteFile2 and
// CloseFile2, so the same path has to be passed to all three.
int32_t OpenFile2(const char* path, int32_t overwrite) {
    return guardExport([&] {
        textFileSlots().open(textOrEmpty(path), overwrite != 0);
        return 0;
    });
}

int32_t WriteFile2(const char* path, const char* text) {
    return guardExport([&] {
        textFileSlots().writeLine(textOrEmpty(path), textOrEmpty(text));
        return 0;
    });
}

int32_t CloseFile2(const char* path) {
    return guardExport([&] {
        textFileSlots().close(textOrEmpty(path));
        return 0;
    });
}

// Works in one call, without a slot from OpenFile2. Only a mode of exactly 1 sets the flag: 2
// counts the same as 0, unlike the overwrite argument of OpenFile2.
int32_t StringToFile(const char* path, const char* text, int32_t mode) {
    return guardExport([&] {
        writeStringToFile(textOrEmpty(path), textOrEmpty(text), mode == 1);
        return 0;
    });
}

}  // extern "C"
