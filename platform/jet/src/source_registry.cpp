/*
 * Hands out integer handles for connect strings and looks them up again, with one mutex guarding
 * the map and the counter.
 */
#include "source_registry.h"

#include <map>
#include <mutex>

#include "jet/error.h"

namespace jet {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, std::string> sources;
    int next = 1;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

int SourceRegistry::add(std::string connectString) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The counter only goes up, so a removed handle is not given out again and a stale one fails
    // its lookup.
    const int handle = r.next++;
    r.sources.emplace(handle, std::move(connectString));
    return handle;
}

std::string SourceRegistry::connectString(int handle) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.sources.find(handle);
    if (it == r.sources.end())
        throw Error("external ODBC source " + std::to_string(handle) + " is not registered in this process");
    return it->second;
}

void SourceRegistry::remove(int handle) noexcept {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Erasing a handle that is absent does nothing.
    r.sources.erase(handle);
}

}  // namespace jet
