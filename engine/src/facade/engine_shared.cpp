#include "facade/engine_shared.h"

#include "ado/connection.h"
#include "aliases/vumo_link.h"
#include "automation/process_owner.h"
#include "automation/staging_records.h"
#include "facade/temp_table_names.h"
#include "sync/db_reporter.h"
#include "zelk/registry_access.h"
#include "zelk/special_folders.h"

#include "vumo/vumo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace zelk {
namespace {

constexpr const char* kProgramFile = "Tarnwick.exe";
constexpr const char* kProductFolder = "Tarnwick";
// The process folders: "<prefix><pid>-<start ticks>-XXXXXX" in the product's temporary folder,
// or in /tmp when that is too long a path.
constexpr const char* kProcessFolderPrefix = "engine-";
constexpr const char* kShortProcessFolderPrefix = "tarnwick-engine-";
constexpr const char* kShortParent = "/tmp";
// Where the file writer records its staging folders, in the program folder.
constexpr const char* kStagingRecordsFolder = ".partial-records";
constexpr std::size_t kTempDirSettingSize = 100;  // the native library's buffer, with its NUL
// The longest result file name ("VUMO_cccc_ssss_rrrr.XML") the folder must leave room for.
constexpr std::size_t kResultFileNameRoom = 24;

struct SharedSlot {
    std::mutex mutex;  // also keeps two engine objects from setting the program up at once
    std::weak_ptr<EngineProcessState> process;
    std::set<std::string> sweptFolders;  // the program folders whose leftovers were swept
};

SharedSlot& slot() {
    static SharedSlot instance;
    return instance;
}

std::string currentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

std::string withTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// A new folder of this process's own (mode 0700) in parent, with its trailing slash; "" when
// it cannot be made. Its name tells its owner, so that a later start can remove it when the
// owner was killed.
std::string makeOwnFolderIn(const std::string& parent, const std::string& prefix) {
    const automation::ProcessOwner& self = automation::ProcessOwner::current();
    std::string pattern =
        parent + "/" + prefix + std::to_string(self.pid) + "-" + std::to_string(self.startTicks) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return "";
    return pattern + "/";
}

// The leading number of text and the rest after the "-" that follows it; none without both.
std::optional<std::pair<unsigned long long, std::string_view>> numberAndRest(std::string_view text) {
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || end == text.data() + text.size() || *end != '-')
        return std::nullopt;
    return std::make_pair(number, text.substr(static_cast<std::size_t>(end - text.data()) + 1));
}

// Whether the process folder named so (without its prefix) belongs to a process that has
// surely ended. Folders made before the names carried the start ticks ("<pid>-XXXXXX") count
// as ended when no process of their id runs.
bool ownerHasEnded(std::string_view name) {
    const auto pid = numberAndRest(name);
    if (!pid) return false;
    automation::ProcessOwner owner = automation::ProcessOwner::current();
    owner.pid = static_cast<long>(pid->first);
    if (const auto ticks = numberAndRest(pid->second)) {
        owner.startTicks = ticks->first;
        return !owner.isRunning();
    }
    return !automation::processStartTicks(owner.pid).has_value();
}

}  // namespace

int SweepEndedProcessFolders(const std::string& parent, std::string_view prefix) noexcept {
    int removed = 0;
    try {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix) || !ownerHasEnded(std::string_view(name).substr(prefix.size()))) continue;
            struct stat info {};
            // only a real folder of this user's: never through a link, never another user's
            if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
                continue;
            if (std::filesystem::remove_all(entry.path(), error) != static_cast<std::uintmax_t>(-1) && !error)
                ++removed;
        }
    } catch (...) {
        // what is not swept now is swept at a later start
    }
    return removed;
}

namespace {

void removeFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(folder, ignored);
}

// What programs of the folder that were killed left behind: the file writer's staging folders
// (also those left before staging folders were recorded) and the temporary tables in the
// application database. From now on this process records its
// own staging folders there too.
void sweepLeftovers(const EngineShared& shared) {
    const std::string records = shared.RootDir() + kStagingRecordsFolder;
    automation::keepStagingRecordsIn(records);
    automation::sweepLeftoverStagingFolders(records);
    automation::sweepUnrecordedStagingFolders(shared.RootDir(), records);
    TempTableNames::DropTablesOfEndedOwners(*shared.AppDbConnection());
}

}  // namespace

std::string EngineShared::FindProgramFolder() {
    const std::string appPath = FindAppPath(kProgramFile);
    const std::size_t last = appPath.rfind('/');
    if (last != std::string::npos) return appPath.substr(0, last + 1);
    return withTrailingSlash(currentFolder());
}

// What the engine objects of the process share.
struct EngineProcessState {
    EngineProcessState();
    ~EngineProcessState();
    EngineProcessState(const EngineProcessState&) = delete;
    EngineProcessState& operator=(const EngineProcessState&) = delete;

    std::string tempFolder;
    std::string previousTempDir;
    std::shared_ptr<IReporter> reporter;
};

std::shared_ptr<EngineShared> EngineShared::Acquire(const std::string& rootDir) {
    SharedSlot& shared = slot();
    const std::lock_guard lock(shared.mutex);
    auto process = shared.process.lock();
    if (!process) {
        process = std::make_shared<EngineProcessState>();
        shared.process = process;
    }
    auto engineShared = std::make_shared<EngineShared>(rootDir, std::move(process));
    if (shared.sweptFolders.insert(rootDir).second) sweepLeftovers(*engineShared);
    return engineShared;
}

EngineShared::EngineShared(const std::string& rootDir, std::shared_ptr<EngineProcessState> process)
    : rootDir_(rootDir), process_(std::move(process)) {
    connection_ = OpenApplicationDatabase(rootDir_, paths_);
    try {
        link_ = std::make_shared<VumoLink>();
        link_->Connect(paths_.appDbPath);
    } catch (...) {  // any failure is raised again after this
        connection_->close();
        throw;
    }
}

EngineShared::~EngineShared() {
    try {
        if (connection_->state() == ado::adStateOpen) connection_->close();
    } catch (...) {
        // a destructor: the process ends its work with the engine whatever closing meets
    }
    try {
        if (link_ && link_->IsConnected()) link_->Disconnect();
    } catch (...) {
        // a destructor: the process ends its work with the engine whatever closing meets
    }
}

const std::string& EngineShared::TempFolder() const { return process_->tempFolder; }

const std::shared_ptr<IReporter>& EngineShared::Reporter() const { return process_->reporter; }

// The native library writes its result files under fixed names (connection, statement and
// result numbers) into its "TempDir": a folder of this process's own keeps two programs that
// share the user's temporary folder from reading each other's files.
EngineProcessState::EngineProcessState() : reporter(std::make_shared<DbReporter>()) {
    const std::string productFolder = GetProductTempFolder(kProductFolder);
    if (productFolder.empty()) return;
    SweepEndedProcessFolders(productFolder, kProcessFolderPrefix);
    SweepEndedProcessFolders(kShortParent, kShortProcessFolderPrefix);
    std::string folder = makeOwnFolderIn(productFolder, kProcessFolderPrefix);
    // A long temporary folder leaves no room for the result files' paths in the native
    // library's buffer: the system's own temporary folder is short.
    if (folder.size() + kResultFileNameRoom >= kTempDirSettingSize) {
        removeFolder(folder);
        folder = makeOwnFolderIn(kShortParent, kShortProcessFolderPrefix);
    }
    if (folder.empty() || folder.size() + kResultFileNameRoom >= kTempDirSettingSize) {
        removeFolder(folder);
        return;
    }
    std::array<char, kTempDirSettingSize> previous{};
    GetSetting("TempDir", previous.data());
    previousTempDir = previous.data();
    PassSetting("TempDir", folder.c_str());
    tempFolder = folder;
}

EngineProcessState::~EngineProcessState() {
    if (tempFolder.empty()) return;
    PassSetting("TempDir", previousTempDir.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(tempFolder, ignored);
}

}  // namespace zelk
