#pragma once
// Running each road of a benchmark in a process of its own, so that its maximum resident size
// is its own and nothing it leaves behind weighs on the next road.

#include <functional>
#include <string>

namespace bench {

struct Figures {
    bool ok = false;
    double seconds = 0;
    long maxResidentKb = 0;
    long long rows = 0;
    double cpuSeconds = 0;        // user and system time, of the same process(es) as maxResidentKb
    double serverCpuSeconds = 0;  // the server's, where the benchmark measures it
};

// Runs work in a child process: its time, the rows it reports and its own maximum resident
// size, or (tool) that of the programs it started. A failure is printed and gives ok false.
Figures inChild(const std::function<long long()>& work, bool tool = false);

}  // namespace bench
