#include "bare_odbc.h"

#include <chrono>
#include <cstdio>

namespace bench {

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printRate(const char* what, long long rows, double seconds, int width) {
    std::printf("  %-*s %9lld rows %8.2f s %10.0f rows/s\n", width, what, rows, seconds,
                seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
}

}  // namespace bench
