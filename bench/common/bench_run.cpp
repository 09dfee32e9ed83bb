/*
 * Forks a child that runs the work, takes its own readings and sends them back as one raw Figures
 * struct through a pipe. The parent blocks on the read until then and reaps the child afterwards.
 * Changes the work makes to memory stay in the child.
 */
#include "bench_run.h"

#include "bare_odbc.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace bench {

Figures inChild(const std::function<long long()>& work, bool tool) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("no pipe");
    // Text still buffered here would be copied by fork and printed again when the child flushes.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("no child process");
    if (child == 0) {
        close(channel[0]);
        Figures figures;
        try {
            figures.seconds = secondsOf([&] { figures.rows = work(); });
            figures.ok = true;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "  failed: %s\n", failure.what());
        }
        rusage usage{};
        getrusage(tool ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
        figures.maxResidentKb = usage.ru_maxrss;
        figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const ssize_t written = write(channel[1], &figures, sizeof figures);
        std::fflush(stdout);
        _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
    }
    // With the parent's copy of the write end closed, a child that dies without writing gives end
    // of file instead of a read that waits forever.
    close(channel[1]);
    Figures figures;
    if (read(channel[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures.ok = false;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return figures;
}

}  // namespace bench
