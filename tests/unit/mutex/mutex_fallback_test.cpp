// Where the guard is: in $XDG_RUNTIME_DIR when it is set, the folder made
// (mode 0700) when it is missing and its parent allows, as the toolkit makes
// it; in the per-user place in /tmp when the variable is unset or names a
// place that cannot hold it (no parent, read-only, not a folder). So every
// copy started with the same environment meets the others in one place,
// whatever the toolkit does to the folder in between.
#include "child.h"
#include "copies.h"
#include "platform/platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// How the copies meet the broken runtime folder.
enum class Copies {
    AsTheyAre,
    Unprivileged,     // root passes any permission: the copies run as nobody
    InReadOnlyMount,  // root in a mount namespace of its own with a read-only tmpfs
};

struct BrokenRuntime {
    const char* name;
    Copies copies;
    // Makes the broken place in the folder; gives it for XDG_RUNTIME_DIR.
    std::string (*make)(const TempFolder& folder);
};

std::ostream& operator<<(std::ostream& os, const BrokenRuntime& c) { return os << c.name; }

std::string read_only_folder(const TempFolder& folder) {
    // The copies may be another user: they must reach the folder to find it read-only.
    fs::permissions(folder.path(), fs::perms(0755));
    const std::string ro = folder.file("read-only");
    fs::create_directory(ro);
    fs::permissions(ro, fs::perms(0555));
    return ro;
}

// A copy's answer, packed into an exit status (a child cannot use gtest).
int pack(const CopyResults& r) { return r.made | (r.existed << 2) | (std::min(r.other, 3) << 4); }
constexpr int kNoMountNamespace = 77;

// Each test restores the caller's runtime folder and removes the per-user
// lock files its copies made.
class GuardPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        for (uid_t uid : {::geteuid(), kNobody}) fs::remove(fallback_for(uid));
    }
    std::string fallback_for(uid_t uid) const { return "/tmp/" + name_ + "-" + std::to_string(uid) + ".lock"; }

    TempFolder folder_;
    std::string name_ = "penrelay-test-fallback-" + std::to_string(::getpid());
    std::optional<std::string> saved_;
};

class GuardFallback : public GuardPlaces, public ::testing::WithParamInterface<BrokenRuntime> {
protected:
    // Two copies at once, each with the runtime folder that `unset` does not
    // clear; exactly one must make the guard.
    void expect_one_of_two(const std::string& runtime, const std::function<bool(int)>& unset) {
        const BrokenRuntime& c = GetParam();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        auto setUp = [&](int copy) {
            if (unset(copy)) ::unsetenv("XDG_RUNTIME_DIR");
            return c.copies != Copies::Unprivileged || drop_root();
        };
        if (c.copies != Copies::InReadOnlyMount) {
            const CopyResults r = copies_at_once(2, name_, setUp);
            EXPECT_EQ(r.other, 0) << "copies reported" << r.others;
            EXPECT_EQ(r.made, 1);
            EXPECT_EQ(r.existed, 1);
            return;
        }
        const int packed = run_in_child([&] {
            if (::unshare(CLONE_NEWNS) != 0) return kNoMountNamespace;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoMountNamespace;
            if (::mount("tmpfs", runtime.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0) return kNoMountNamespace;
            return pack(copies_at_once(2, name_, setUp));
        });
        if (packed == kNoMountNamespace) GTEST_SKIP() << "cannot mount a read-only tmpfs in a mount namespace here";
        EXPECT_EQ(packed, pack(CopyResults{1, 1, 0, ""}));
    }
};

TEST_P(GuardFallback, OneOfTwoCopiesGetsIt) {
    const BrokenRuntime& c = GetParam();
    if (c.copies == Copies::InReadOnlyMount && ::geteuid() != 0)
        GTEST_SKIP() << "a read-only mount is made as root; unprivileged, the read-only folder case stands for it";
    const std::string runtime = c.make(folder_);
    expect_one_of_two(runtime, [](int) { return false; });
    if (HasFailure() || IsSkipped()) return;
    const uid_t copiesUid = c.copies == Copies::Unprivileged ? (::geteuid() == 0 ? kNobody : ::geteuid()) : ::geteuid();
    EXPECT_TRUE(fs::exists(fallback_for(copiesUid))) << "the guard is not in the per-user place";
}

// The copy that finds the runtime folder broken and one that has none use the
// same place: still exactly one runs.
TEST_P(GuardFallback, MeetsACopyWithoutRuntimeFolder) {
    const BrokenRuntime& c = GetParam();
    if (c.copies == Copies::InReadOnlyMount && ::geteuid() != 0)
        GTEST_SKIP() << "a read-only mount is made as root; unprivileged, the read-only folder case stands for it";
    expect_one_of_two(c.make(folder_), [](int copy) { return copy == 1; });
}

INSTANTIATE_TEST_SUITE_P(Runtimes, GuardFallback,
                         ::testing::Values(BrokenRuntime{"missing_parent", Copies::AsTheyAre,
                                                         [](const TempFolder& f) { return f.file("not-there/run"); }},
                                           BrokenRuntime{"plain_file", Copies::AsTheyAre,
                                                         [](const TempFolder& f) {
                                                             write_text_file(f.file("a-file"), "");
                                                             return f.file("a-file");
                                                         }},
                                           BrokenRuntime{"read_only_folder", Copies::Unprivileged, &read_only_folder},
                                           BrokenRuntime{"read_only_mount", Copies::InReadOnlyMount,
                                                         [](const TempFolder& f) {
                                                             fs::create_directory(f.file("mounted"));
                                                             return f.file("mounted");
                                                         }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A runtime folder as the copies meet it, and where their guard must be.
struct Runtime {
    const char* name;
    // Gives XDG_RUNTIME_DIR for the case (nothing: unset), making what it
    // needs in the folder.
    std::optional<std::string> (*make)(const TempFolder& folder);
    bool inRuntime;  // the guard in the runtime folder, else in the per-user place
    // Between the first copy and the second, the toolkit of the first makes
    // the runtime folder if it is not there.
    bool madeByTheToolkit = false;
};

std::ostream& operator<<(std::ostream& os, const Runtime& c) { return os << c.name; }

class GuardPlace : public GuardPlaces, public ::testing::WithParamInterface<Runtime> {};

// A first copy holds the guard; a second started later with the same
// environment is refused, and the guard is where the rule says.
TEST_P(GuardPlace, ASecondCopyMeetsTheFirst) {
    const Runtime& c = GetParam();
    const std::optional<std::string> runtime = c.make(folder_);
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");

    Pipe ready, hold;
    const pid_t first = start_child([&] {
        ready.close_read();
        hold.close_write();
        ready.write_byte(static_cast<unsigned char>(create_result(name_.c_str())));
        hold.read_byte();  // holds the guard until the test is done
        return 0;
    });
    ready.close_write();
    hold.close_read();
    const int made = ready.read_byte();
    if (c.madeByTheToolkit && !fs::exists(*runtime)) fs::create_directory(*runtime);
    const int second = run_in_child([&] { return create_result(name_.c_str()); });
    hold.close_write();
    EXPECT_EQ(wait_child(first), 0);

    EXPECT_EQ(made, 0) << "the first copy did not make the guard";
    EXPECT_EQ(second, static_cast<int>(ERROR_ALREADY_EXISTS)) << "the second copy was not refused";
    const std::string place = c.inRuntime ? *runtime + "/" + name_ + ".lock" : fallback_for(::geteuid());
    EXPECT_TRUE(fs::exists(place)) << "the guard is not at " << place;
    if (c.inRuntime) {
        struct stat st {};
        ASSERT_EQ(::stat(runtime->c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "the runtime folder is not the user's alone";
    } else {
        EXPECT_FALSE(runtime && fs::exists(*runtime + "/" + name_ + ".lock")) << "a guard in the runtime folder too";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runtimes, GuardPlace,
    ::testing::Values(
        Runtime{"existing",
                [](const TempFolder& f) -> std::optional<std::string> {
                    fs::create_directory(f.file("run"));
                    fs::permissions(f.file("run"), fs::perms(0700));
                    return f.file("run");
                },
                true},
        Runtime{"missing", [](const TempFolder& f) -> std::optional<std::string> { return f.file("run"); }, true},
        Runtime{"missing_until_the_toolkit_makes_it",
                [](const TempFolder& f) -> std::optional<std::string> { return f.file("run"); }, true, true},
        Runtime{"missing_parent", [](const TempFolder& f) -> std::optional<std::string> { return f.file("none/run"); },
                false},
        Runtime{"relative", [](const TempFolder&) -> std::optional<std::string> { return "relative/run"; }, false},
        Runtime{"unset", [](const TempFolder&) -> std::optional<std::string> { return std::nullopt; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard error of a child's CreateMutexA, and whether it gave a handle.
struct Told {
    bool handle;
    std::string text;
};

Told create_in_child(const std::string& name, const TempFolder& folder) {
    const std::string errors = folder.file("stderr");
    const int status = run_in_child([&] {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, 2) != 2) return 2;
        return CreateMutexA(nullptr, TRUE, name.c_str()) != nullptr ? 0 : 1;
    });
    EXPECT_TRUE(status == 0 || status == 1) << status;
    return {status == 0, read_text_file(errors)};
}

TEST_F(GuardPlaces, QuietWhenTheFallbackHoldsIt) {
    ::setenv("XDG_RUNTIME_DIR", folder_.file("not-there/run").c_str(), 1);
    const Told told = create_in_child(name_, folder_);
    EXPECT_TRUE(told.handle);
    EXPECT_EQ(told.text, "");
}

// No place can hold a lock: the copy runs unguarded, and says so in one line
// that names each place tried and why it failed.
TEST_F(GuardPlaces, NoPlaceAtAllIsSaidOnStandardError) {
    const std::string runtime = folder_.file("not-there/run");
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string fallback = fallback_for(::geteuid());
    ASSERT_TRUE(fs::create_directory(fallback)) << fallback;
    const Told told = create_in_child(name_, folder_);
    fs::remove(fallback);

    EXPECT_FALSE(told.handle);
    ASSERT_FALSE(told.text.empty());
    EXPECT_EQ(told.text.find('\n'), told.text.size() - 1) << "not one line: " << told.text;
    for (const std::string& part : {runtime + "/" + name_ + ".lock", std::string(std::strerror(ENOENT)), fallback,
                                    std::string(std::strerror(EISDIR))})
        EXPECT_NE(told.text.find(part), std::string::npos) << "'" << part << "' missing from: " << told.text;
}

}  // namespace
