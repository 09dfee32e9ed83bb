// Export of the HTML table reader.

#include <cstdint>
#include <string>

#include "export_guard.h"
#include "html_table_names.h"
#include "text_copy.h"
#include "vumo/vumo.h"

using namespace vumo;

extern "C" {

int32_t GetTablesFromHTML(const char* path, char* out) {
    // Kept outside the guard so that names gathered before a failure still reach out, which is
    // written whatever the result is.
    std::string names;
    const int32_t result = guardExport([&] {
        readHtmlTableNames(textOrEmpty(path), names);
        return 0;
    });
    copyBounded(out, names, kHtmlNamesBufferSize);
    return result;
}

}  // extern "C"
