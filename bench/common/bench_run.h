#pragma once
// Running a benchmark: its settings from the environment that its run script sets, and each
// road in a process of its own, so that its maximum resident size is its own and nothing it
// leaves behind weighs on the next road.

#include <functional>
#include <string>

namespace bench {

// The value of an environment variable that the run script sets; throws naming the script
// when it is not set.
std::string requiredEnv(const char* name, const char* runScript);

struct Figures {
    bool ok = false;
    double seconds = 0;
    long maxResidentKb = 0;
    long long rows = 0;
};

// Runs work in a child process: its time, the rows it reports and its own maximum resident
// size, or (tool) that of the programs it started. A failure is printed and gives ok false.
Figures inChild(const std::function<long long()>& work, bool tool = false);

}  // namespace bench
