/*
 * Turns error codes into message texts and throws them. A code's negation indexes both the fixed
 * table of templates and the calling thread's array of arguments, so -12 uses entry 12 of each.
 * Raising stores the argument before the throw and rendering joins the two later, so the text has
 * to be rendered on the thread that raised the code, before that code is raised there again.
 */
#include "vumo_error.h"

#include <array>

namespace vumo {
namespace {

// The position is the negated code: an entry added or removed in the middle shifts every message
// after it.
constexpr std::array<std::string_view, 36> kErrorTexts = {
    "",
    "Invalid handle.",
    "Too many connections.",
    "Too many query objects.",
    "Invalid connection string.",
    "SQL error",
    "Connection $ does not support parameter array in reading",
    "Connection $ does not support parameter array in writing",
    "$ is not a valid parameterized query.",
    "$ is not a valid parameter number.",
    "Binding of parameter $ is done already.",
    "Invalid size of parameter array",
    "Unknown data type $.",
    "Parameter binding is not complete.",
    "It is not allowed to enlarge the size of parameter array.",
    "Internal error.",
    "Bad parameter count.",
    "Cannot create file $.",
    "Cannot write to file $.",
    "Data type $ is not supported yet.",
    "Bad conversion from $",
    "Failed to allocate memory.",
    "Do not include LongVarChar/LongVarBinary field in regular query.",
    "Cannot get information on column $.",
    "Database $ does not support parameter binding.",
    "Database $ does not support prepared query.",
    "Invalid data type for column binding.",
    "Invalid data type for parameter binding.",
    "SQL_NO_DATA",
    "Cannot open file $",
    "Cannot read file $",
    "Cannot write file $",
    "File $ not opened",
    "Cannot close file $",
    "Unbalanced tag in file $",
    "Too many files opened",
};

bool isTableCode(int32_t code) { return code <= 0 && code >= kLowestErrorCode; }

// Arguments are kept whole: a file path longer than any fixed limit must still show in full.
// Each thread has its own: a thread reads the text of the failure its own call gave.
std::array<std::string, 36>& errorArguments() {
    thread_local std::array<std::string, 36> arguments;
    return arguments;
}

}  // namespace

// The view covers a whole string literal, so its data ends in a null character, which what()
// relies on.
std::string_view errorTemplate(int32_t code) {
    return isTableCode(code) ? kErrorTexts[static_cast<size_t>(-code)] : std::string_view{};
}

// Refers to the thread's own slot, whose text changes when the code is raised again; copy it to
// keep it.
const std::string& errorArgument(int32_t code) {
    static const std::string none;
    return isTableCode(code) ? errorArguments()[static_cast<size_t>(-code)] : none;
}

// With the argument 99, code -12 gives "Unknown data type 99."; a template without "$" comes back
// unchanged. Only the template is searched, so a "$" inside the argument stays.
std::string renderErrorText(int32_t code) {
    std::string_view text = errorTemplate(code);
    const size_t mark = text.find('$');
    if (mark == std::string_view::npos) return std::string(text);
    std::string rendered(text.substr(0, mark));
    rendered += errorArgument(code);
    rendered += text.substr(mark + 1);
    return rendered;
}

// Shows the template with its "$" unfilled; code 0, whose text is empty, gets the fallback.
const char* VumoError::what() const noexcept {
    return errorTemplate(code_).empty() ? "vumo error" : errorTemplate(code_).data();
}

void raiseError(ErrorCode code, std::string_view argument) {
    const int32_t value = codeValue(code);
    // An omitted argument stores an empty string, which clears the one from an earlier raise.
    if (isTableCode(value)) errorArguments()[static_cast<size_t>(-value)] = std::string(argument);
    throw VumoError(code);
}

}  // namespace vumo
