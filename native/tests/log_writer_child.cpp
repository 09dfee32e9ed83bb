// A writer for the killed-writer test: opens the library's log and a text file, then writes
// numbered lines to both and, after each pair, the number to its standard output, until it is
// killed (or has written a million lines, after which it waits to be).
//   log_writer_child LOG_FILE TEXT_FILE

#include <unistd.h>

#include <cstdio>
#include <string>

#include "vumo/vumo.h"

int main(int argc, char** argv) {
    if (argc != 3 || OpenLogFile(argv[1]) != 0 || OpenFile2(argv[2], 1) != 0) return 2;
    constexpr int kMostLines = 1'000'000;
    for (int i = 1; i <= kMostLines; ++i) {
        const std::string line = "line " + std::to_string(i);
        if (WriteLogFile(line.c_str(), 0) != 0 || WriteFile2(argv[2], line.c_str()) != 0) return 3;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    for (;;) ::pause();
}
