// Where copies of the program meet: the folder that is used or refused, its
// mode, and the socket that the running copy leaves behind at its end.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/InstanceManager.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the lifetime of the object.
class EnvVar {
public:
    // Remembers whether the variable was set and to what, so the destructor restores it exactly,
    // unsetting it again if it was absent. A nullopt value unsets the variable for the object's
    // lifetime.
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. String literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// Runs Startup with a one-entry argv ended by null, then Listen, and returns what Startup
// answered. The tests expect true, meaning this copy runs.
bool StartFirst() {
    // A writable array, because argv holds char pointers.
    char name[] = "QuilbyMP3Player";
    char* argv[] = {name, nullptr};
    const bool runs = InstanceManager::Startup(1, argv);
    InstanceManager::Listen();
    return runs;
}

// lstat reports a symbolic link itself rather than its target. A missing path gives 0, which
// matches no expected mode.
mode_t Mode(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Each value names one setup step in the switch of the test below.
enum class Before {
    Nothing,
    OursOpenToAll,
    OwnedByNobody,
    SymlinkToOurs,
    AFile,
};

// "@" stands for the test's folder, which is also the temporary folder.
struct FolderCase {
    const char* name;
    std::optional<std::string> runtimeDir;
    Before before;                    // what stands at the folder's place under the temporary folder first
    std::optional<std::string> used;  // the folder used, or none
    std::optional<std::string> home = "@/home";
    std::optional<std::string> cacheHome = std::nullopt;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// The effective user id ends the name, so each user gets a different folder name under a shared
// temporary folder.
const std::string kOwnName = "quilby-mp3-player-" + std::to_string(geteuid());

class Folders : public ::testing::TestWithParam<FolderCase> {
protected:
    // Only a leading "@" is replaced, because rfind from position 0 checks that position alone.
    // "@/run" becomes the test folder plus "/run", while "run" stays as it is.
    std::string Expand(std::string text) const {
        if (text.rfind('@', 0) == 0) text.replace(0, 1, dir.path());
        return text;
    }
    TempDir dir;
};

TEST_P(Folders, AreUsedOnlyWhenTheyAreTheUsersOwn) {
    const FolderCase& c = GetParam();
    const std::string place = dir / kOwnName;
    const std::string elsewhere = dir.MakeDir("elsewhere");
    switch (c.before) {
        case Before::Nothing:
            break;
        case Before::OursOpenToAll:
            ASSERT_EQ(mkdir(place.c_str(), 0777), 0);
            // mkdir's mode is reduced by the umask, so chmod sets 0777 exactly.
            ASSERT_EQ(chmod(place.c_str(), 0777), 0);
            break;
        case Before::OwnedByNobody: {
            // Giving a folder to another user needs root, so without root the case is skipped.
            if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            ASSERT_EQ(mkdir(place.c_str(), 0777), 0);
            ASSERT_EQ(chown(place.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            break;
        }
        case Before::SymlinkToOurs:
            ASSERT_EQ(symlink(elsewhere.c_str(), place.c_str()), 0);
            break;
        case Before::AFile:
            dir.Write(kOwnName);
            break;
    }
    // A nullopt stays nullopt, so EnvVar unsets that variable.
    const auto expand = [&](const std::optional<std::string>& text) {
        return text ? std::optional(Expand(*text)) : text;
    };
    EnvVar runtime("XDG_RUNTIME_DIR", expand(c.runtimeDir));
    // With TMPDIR set to the test folder, the place under the temporary folder is the test folder
    // plus kOwnName.
    EnvVar temporary("TMPDIR", dir.path());
    EnvVar home("HOME", expand(c.home));
    EnvVar cacheHome("XDG_CACHE_HOME", expand(c.cacheHome));
    if (c.home) fs::create_directories(Expand(*c.home));
    // Only a runtime folder with a leading "@" is created. The relative "run" case expects the
    // temporary folder to be used instead.
    if (c.runtimeDir && c.runtimeDir->front() == '@') fs::create_directories(Expand(*c.runtimeDir));

    EXPECT_TRUE(StartFirst());

    const std::string folder = c.used ? Expand(*c.used) : "";
    if (c.used) {
        // The mode comparison includes the file-type bits. The folder must be a real directory,
        // not a link, with exactly 0700, and the socket must have 0600.
        EXPECT_EQ(Mode(folder), S_IFDIR | 0700);
        EXPECT_EQ(Mode(folder + "/socket"), S_IFSOCK | 0600);
    }
    // When another folder was used, nothing may have been put at the refused place, and the link
    // case must not have put a socket in the link's target.
    if (folder != place) {
        EXPECT_FALSE(fs::exists(place + "/socket"));
    }
    EXPECT_FALSE(fs::exists(elsewhere + "/socket"));
    // Finish ends each case, so the next case starts with no running copy.
    InstanceManager::Finish();
}

// Each case's name becomes its test name. "TakenAndNoHome" has no usable folder at all, yet
// StartFirst still answers true.
INSTANTIATE_TEST_SUITE_P(
    Table, Folders,
    ::testing::Values(
        FolderCase{"RuntimeFolder", "@/run", Before::Nothing, "@/run/quilby-mp3-player"},
        FolderCase{"NoRuntimeFolder", std::nullopt, Before::Nothing, "@/" + kOwnName},
        FolderCase{"RelativeRuntimeFolder", "run", Before::Nothing, "@/" + kOwnName},
        FolderCase{"OursButOpenToAll", std::nullopt, Before::OursOpenToAll, "@/" + kOwnName},
        // Another user, or a link or file that anyone may put there, has taken the name
        // under the shared temporary folder: no one else can take it in the user's cache.
        FolderCase{"OwnedByAnotherUser", std::nullopt, Before::OwnedByNobody, "@/home/.cache/quilby-mp3-player"},
        FolderCase{"SymlinkInItsPlace", std::nullopt, Before::SymlinkToOurs, "@/home/.cache/quilby-mp3-player"},
        FolderCase{"FileInItsPlace", std::nullopt, Before::AFile, "@/home/.cache/quilby-mp3-player"},
        FolderCase{"TakenAndANamedCacheFolder", std::nullopt, Before::AFile, "@/cache/quilby-mp3-player", "@/home",
                   "@/cache"},
        FolderCase{"TakenAndNoHome", std::nullopt, Before::AFile, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The first round checks that Finish removes the socket it made. In the second round the socket is
// unlinked, and a new one bound at the same path stands in for another copy's socket, which Finish
// must leave alone.
TEST(FolderEnd, RemovesItsOwnSocketButNotOneAnotherCopyPutInItsPlace) {
    TempDir dir;
    EnvVar runtime("XDG_RUNTIME_DIR", dir.path());
    const std::string socketPath = dir / "quilby-mp3-player/socket";

    ASSERT_TRUE(StartFirst());
    ASSERT_TRUE(fs::is_socket(socketPath));
    InstanceManager::Finish();
    EXPECT_FALSE(fs::exists(socketPath));

    ASSERT_TRUE(StartFirst());
    ASSERT_EQ(unlink(socketPath.c_str()), 0);
    const int other = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    // bind creates a new socket file at the path that was just freed.
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    InstanceManager::Finish();
    EXPECT_TRUE(fs::is_socket(socketPath));
    close(other);
}

}  // namespace
