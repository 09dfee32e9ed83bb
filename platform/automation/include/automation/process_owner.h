#pragma once
// The process that made something it should have removed (a staging folder, a scratch table):
// named so that a later process can tell whether it still runs. A process id alone is not
// enough, since ids are reused: the process's start (clock ticks after boot) and the boot's id
// come with it. The host name comes too, since a folder or a database may be shared between
// machines, and a process of another machine cannot be asked: it counts as running.

#include <optional>
#include <string>
#include <string_view>

namespace automation {

struct ProcessOwner {
    long pid = 0;
    unsigned long long startTicks = 0;
    std::string boot;
    std::string host;

    // This process.
    static const ProcessOwner& current();
    // The owner as one line of text: "pid startTicks boot host".
    std::string text() const;
    // The owner of such a line; none for anything else.
    static std::optional<ProcessOwner> parse(std::string_view line);

    // False only when the process has surely ended: on this host, another boot, or no process
    // of that id and start runs.
    bool isRunning() const;

    bool operator==(const ProcessOwner&) const = default;
};

// The start of a process of this boot in clock ticks after boot; none when no process has
// that id.
std::optional<unsigned long long> processStartTicks(long pid);

}  // namespace automation
