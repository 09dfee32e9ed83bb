/*
 * Works out the user's folders from the environment and checks them before use. The path functions
 * only build names and touch no folder; ensureOwnFolder and ensurePrivateFolder create and verify
 * what those names point to. Failures there are thrown as FolderError.
 */
#include "registry/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace registry {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A lone "/" is kept, since the root would otherwise become an empty path.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string homeFolder() {
    std::string home = env("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "";
}

// The name becomes part of a folder name, so a USER with a "/" is passed over. The numeric user id
// is the last resort.
std::string userName() {
    std::string user = env("USER");
    if (!user.empty() && user.find('/') == std::string::npos) return user;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
    return std::to_string(::geteuid());
}

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw FolderError("The folder " + path + " cannot be used: " + reason);
}

// Makes each level in turn: "/a/b" makes "/a", then "/a/b". The search starts at 1 to skip the
// leading "/". EEXIST is accepted for anything already there, so the caller must still check the
// final folder.
void makeFolders(const std::string& path) {
    std::string::size_type at = path.find('/', 1);
    for (;;) {
        std::string part = at == std::string::npos ? path : path.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            fail(path, "cannot create " + part + " (" + std::strerror(errno) + ")");
        if (at == std::string::npos) return;
        at = path.find('/', at + 1);
    }
}

struct stat checkedFolder(const std::string& path) {
    struct stat info {};
    // lstat looks at a link itself; stat would follow it and report the target.
    if (::lstat(path.c_str(), &info) != 0) fail(path, std::strerror(errno));
    if (S_ISLNK(info.st_mode)) fail(path, "it is a symbolic link");
    if (!S_ISDIR(info.st_mode)) fail(path, "it is not a folder");
    if (info.st_uid != ::geteuid()) fail(path, "it belongs to another user");
    // Both tests are needed: access can succeed for root whatever the mode bits say, while the
    // mode bits do not show a file system mounted read-only.
    if ((info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK | X_OK) != 0) fail(path, "it is read-only");
    return info;
}

}  // namespace

std::string programFolder() {
    std::string home = env("TARNWICK_HOME");
    if (!home.empty()) return withoutTrailingSlash(home);
    std::string data = env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, whereas TARNWICK_HOME is taken as it stands.
    if (!data.empty() && data.front() == '/') return withoutTrailingSlash(data) + "/tarnwick";
    std::string user = homeFolder();
    if (user.empty()) return "";
    return withoutTrailingSlash(user) + "/.local/share/tarnwick";
}

std::string systemTempFolder() {
    std::string tmp = env("TMPDIR");
    if (!tmp.empty() && tmp.front() == '/') return withoutTrailingSlash(tmp);
    return "/tmp";
}

namespace {

std::string runtimeFolder() {
    std::string runtime = env("XDG_RUNTIME_DIR");
    if (runtime.empty() || runtime.front() != '/') return "";
    return withoutTrailingSlash(runtime);
}

}  // namespace

std::string userTempFolder() {
    std::string runtime = runtimeFolder();
    return runtime.empty() ? systemTempFolder() : runtime;
}

// The system's folder is shared, so the user name keeps users apart: "work" for USER "ann" gives
// "/tmp/work-ann" when TMPDIR is unset.
std::string privateTempFolderPath(std::string_view name) {
    std::string runtime = runtimeFolder();
    if (!runtime.empty()) return runtime + "/" + std::string(name);
    return systemTempFolder() + "/" + std::string(name) + "-" + userName();
}

void ensureOwnFolder(const std::string& path) {
    if (path.empty()) throw FolderError("No folder is named (the home folder is unknown)");
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // Only a missing folder is created; other errors, such as a denied search, are reported.
        if (errno != ENOENT) fail(path, std::strerror(errno));
        makeFolders(path);
    }
    // Runs for a folder just made as well, since another process may have put something there
    // first.
    checkedFolder(path);
}

void ensurePrivateFolder(const std::string& path) {
    ensureOwnFolder(path);
    struct stat info = checkedFolder(path);
    // 077 covers the group and other bits: 0755 leaves 055 and is changed to 0700, while 0700
    // leaves 0 and is not touched.
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        fail(path, std::string("cannot make it private (") + std::strerror(errno) + ")");
}

}  // namespace registry
