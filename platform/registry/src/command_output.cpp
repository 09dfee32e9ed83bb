/*
 * Finds executables on PATH and runs a program to collect what it prints. commandOutput resolves
 * the program with findOnPath, spawns it with its standard output on a pipe, reads to the end and
 * only then waits for its status. Failure at any of these steps, from lookup to exit status, gives
 * nothing rather than partial output.
 */
#include "command_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace registry {

std::string findOnPath(std::string_view program) {
    if (program.empty()) return "";
    // A name with a "/" is a path already, so PATH is not searched.
    if (program.find('/') != std::string_view::npos)
        return ::access(std::string(program).c_str(), X_OK) == 0 ? std::string(program) : "";
    const char* path = std::getenv("PATH");
    // The fallback list is for an unset PATH; one that is set but empty has no folders and finds
    // nothing.
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        auto colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
        if (folder.empty()) continue;
        std::string candidate = std::string(folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::optional<std::string> commandOutput(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    std::string program = findOnPath(arguments.front());
    if (program.empty()) return std::nullopt;

    int pipeEnds[2];
    // Both ends close when the child starts its program; only the copy that dup2 makes as standard
    // output stays open there.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The pointers refer to the caller's strings, and the list must end with a null pointer.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }

    std::string output;
    char buffer[4096];
    // The end of the output shows only once every write end is closed, which is why the parent
    // closed its own above. Waiting before reading could hang, with the child blocked on a full
    // pipe.
    for (;;) {
        ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

}  // namespace registry
