/*
 * Builds the shared tables on the first call of engineLibrary and hands out references to them.
 * The function-local static makes that first call thread-safe and lets static initialisers
 * elsewhere use the tables before startedOnLoad has been set.
 */
#include "base/engine_library.h"

namespace zelk {
namespace {

EngineLibrary buildEngineLibrary() {
    EngineLibrary library;
    library.messages = BuildEngineMessages();
    library.quoteMarker = std::string(1, '\x01');
    library.adoTypes = BuildAdoTypeTable();
    return library;
}

// Loading the library runs its start procedure.
[[maybe_unused]] const bool startedOnLoad = (StartEngineLibrary(), true);

}  // namespace

const EngineLibrary& engineLibrary() {
    static const EngineLibrary library = buildEngineLibrary();
    return library;
}

void StartEngineLibrary() { engineLibrary(); }

const std::string& QuoteMarker() { return engineLibrary().quoteMarker; }

const AdoTypeTable& adoTypeTable() { return engineLibrary().adoTypes; }

}  // namespace zelk
