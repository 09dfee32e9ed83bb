/*
 * Turns failures into thrown automation::EngineError values and handles those already thrown.
 * Numbered messages are formatted before the throw, while RaiseCodeError takes its text as it is.
 * CurrentErrorDescription and ReRaiseError work on the exception being handled, so they belong
 * inside a catch block.
 */
#include "zelk/engine_errors.h"

#include <exception>
#include <string>

namespace zelk {

bool IsEmptyText(std::string_view text) { return text.empty(); }

void RaiseEngineError(EngineMessageCode code, std::string_view arg1, std::string_view arg2, std::string_view arg3,
                      std::string_view arg4) {
    std::string description = FormatEngineMessage(code, arg1, arg2, arg3, arg4);
    throw automation::EngineError(EngineErrorNumber(code), kEngineErrorSource, std::move(description));
}

void RaiseTextError(std::string_view text) { RaiseEngineError(kFreeTextMessage, text); }

void RaiseCodeError(std::string_view text, std::int16_t code) {
    throw automation::EngineError(EngineErrorNumber(code), kCodeErrorSource, std::string(text));
}

std::string CurrentErrorDescription() {
    try {
        // Rethrowing lets the handlers below sort the active exception by type; with none active,
        // the bare throw would end the process through std::terminate.
        throw;
    } catch (const automation::EngineError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {  // a failure of no known type is described all the same
        return "Unknown error.";
    }
}

void ReRaiseError(std::string_view description) {
    if (!std::current_exception()) RaiseEngineError(23, "no error to raise again");
    try {
        // An exception that is not an EngineError leaves here unchanged, and the description is
        // ignored.
        throw;
    } catch (const automation::EngineError& error) {
        if (description.empty()) throw;
        throw error.withDescription(std::string(description));
    }
}

}  // namespace zelk
