#include "automation/process_owner.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace automation {
namespace {

std::string firstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

// A word of the owner's line: printable, without blanks.
bool isPlainWord(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

template <typename Number>
bool readNumber(std::string_view word, Number& value) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

ProcessOwner makeCurrent() {
    ProcessOwner owner;
    owner.pid = ::getpid();
    owner.startTicks = processStartTicks(owner.pid).value_or(0);
    owner.boot = firstLineOf("/proc/sys/kernel/random/boot_id");
    if (!isPlainWord(owner.boot)) owner.boot = "unknown";
    owner.host = hostName();
    if (!isPlainWord(owner.host)) owner.host = "localhost";
    return owner;
}

}  // namespace

std::optional<unsigned long long> processStartTicks(long pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks and parentheses: the fields follow the
    // last ")". The start is field 22; the state, field 3, comes first after it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int number = 3; number <= 22; ++number)
        if (!(fields >> field)) return std::nullopt;
    unsigned long long ticks = 0;
    if (!readNumber(std::string_view(field), ticks)) return std::nullopt;
    return ticks;
}

const ProcessOwner& ProcessOwner::current() {
    // A forked child is another process: the owner is read again when the id changed.
    thread_local ProcessOwner owner;
    if (owner.pid != ::getpid()) owner = makeCurrent();
    return owner;
}

std::string ProcessOwner::text() const {
    return std::to_string(pid) + " " + std::to_string(startTicks) + " " + boot + " " + host;
}

std::optional<ProcessOwner> ProcessOwner::parse(std::string_view line) {
    std::string words[4];
    std::istringstream in{std::string(line)};
    for (std::string& word : words)
        if (!(in >> word) || !isPlainWord(word)) return std::nullopt;
    std::string extra;
    if (in >> extra) return std::nullopt;
    ProcessOwner owner;
    if (!readNumber(std::string_view(words[0]), owner.pid) || owner.pid <= 0) return std::nullopt;
    if (!readNumber(std::string_view(words[1]), owner.startTicks)) return std::nullopt;
    owner.boot = words[2];
    owner.host = words[3];
    return owner;
}

bool ProcessOwner::isRunning() const {
    const ProcessOwner& self = current();
    // Without the process table (no /proc) nothing can be told.
    if (host != self.host || self.startTicks == 0) return true;
    if (boot != self.boot) return self.boot == "unknown";
    const auto start = processStartTicks(pid);
    return start && *start == startTicks;
}

}  // namespace automation
