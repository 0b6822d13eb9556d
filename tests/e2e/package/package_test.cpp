// The Debian package as make deb makes it: what it holds and where, its
// control fields, its binaries stripped, and the checks Debian's tools make
// of it (lintian, AppStream, the manual pages).
#include "package_contents.h"
#include "run_process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Compared as a whole set, so a file too many fails the test just as a missing one does. Folders
// are not listed, since files_of leaves them out.
const std::set<std::string> PackagedFiles = {
    "/usr/bin/penrelay",
    "/usr/bin/penrelay-trace",
    "/usr/bin/penrelay-sim",
    "/usr/share/applications/penrelay.desktop",
    "/usr/share/doc/penrelay/changelog.gz",
    "/usr/share/doc/penrelay/copyright",
    "/usr/share/icons/hicolor/32x32/apps/penrelay.png",
    "/usr/share/icons/hicolor/48x48/apps/penrelay.png",
    "/usr/share/icons/hicolor/64x64/apps/penrelay.png",
    "/usr/share/icons/hicolor/128x128/apps/penrelay.png",
    "/usr/share/icons/hicolor/256x256/apps/penrelay.png",
    "/usr/share/icons/hicolor/scalable/apps/penrelay.svg",
    "/usr/share/man/man1/penrelay.1.gz",
    "/usr/share/man/man1/penrelay-trace.1.gz",
    "/usr/share/man/man1/penrelay-sim.1.gz",
    "/usr/share/metainfo/org.penrelay.penrelay.metainfo.xml",
};
const std::set<std::string> AccessPackageFiles = {
    "/usr/lib/udev/rules.d/70-penrelay-uinput.rules",
    "/usr/share/doc/penrelay-uinput-access/changelog.gz",
    "/usr/share/doc/penrelay-uinput-access/copyright",
};
// Decides which files must be executable in files_of and which are searched for leftover symbols,
// so a new program belongs here as well as in PackagedFiles.
const std::set<std::string> Programs = {"/usr/bin/penrelay", "/usr/bin/penrelay-trace", "/usr/bin/penrelay-sim"};
const char* const ManPages[] = {"penrelay.1.gz", "penrelay-trace.1.gz", "penrelay-sim.1.gz"};

// A file that cannot be opened gives an empty string rather than an exception; the comparison that
// follows then fails.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The package unpacked once for the tests that look inside it.
class UnpackedPackage : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so each one unpacks into a folder of its own. A
    // failure here is fatal, and googletest then leaves out the test's body.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(unpack(built_package(), root_.path(), error)) << error;
    }
    // Plain joining: `inside` has to begin with a slash, as the installed paths in Programs do.
    std::string path(const std::string& inside) const { return root_.path() + inside; }

    // Runs a checking tool, skipping visibly where it is not installed.
    ProcessResult check_with(const std::string& tool, std::vector<std::string> arguments, const char* package) {
        const auto program = program_on_path(tool);
        if (!program) {
            // GTEST_SKIP returns without a value, which a function with a result cannot do. The
            // reason is stored instead, and the caller must look at skipped_ before it reads the
            // result.
            skipped_ = tool + " is not installed (package " + package + "; tools/install-deps.sh installs it)";
            return {};
        }
        arguments.insert(arguments.begin(), *program);
        return run_process(arguments);
    }
    std::string skipped_;

private:
    TempFolder root_;
};

// The files of a package, each checked for its owner and mode.
std::set<std::string> files_of(const std::string& package) {
    std::string error;
    const auto entries = packaged_files(package, error);
    // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a set. An empty listing therefore goes on and also fails the caller's comparison.
    EXPECT_FALSE(entries.empty()) << error;
    std::set<std::string> files;
    for (const PackagedFile& entry : entries) {
        EXPECT_EQ(entry.owner, "root/root") << entry.path;
        if (entry.mode.starts_with("d")) {
            EXPECT_EQ(entry.mode, "drwxr-xr-x") << entry.path;
            continue;
        }
        files.insert(entry.path);
        // Holds for both packages: no path of the access package is in Programs, so its files must
        // all be 0644.
        EXPECT_EQ(entry.mode, Programs.count(entry.path) ? "-rwxr-xr-x" : "-rw-r--r--") << entry.path;
    }
    return files;
}

// The program's package grants no access to /dev/uinput: the rule is the
// other package's alone.
TEST(Package, HoldsTheProgramsAndTheirFilesUnderUsr) { EXPECT_EQ(files_of(built_package()), PackagedFiles); }

TEST(Package, AccessToUinputIsAPackageOfItsOwnHoldingTheRuleAlone) {
    EXPECT_EQ(files_of(built_access_package()), AccessPackageFiles);
    std::string error;
    const auto fields = control_fields(built_access_package(), error);
    ASSERT_FALSE(fields.empty()) << error;
    EXPECT_EQ(fields.at("Package"), "penrelay-uinput-access");
    EXPECT_EQ(fields.at("Version"), PENRELAY_VERSION);
    EXPECT_EQ(fields.at("Architecture"), "all");
    // The exact "=" ties the access package to one version of the program: at version 1.2 the
    // field must read "penrelay (= 1.2), udev".
    EXPECT_EQ(fields.at("Depends"), std::string("penrelay (= ") + PENRELAY_VERSION + "), udev");
    EXPECT_NE(fields.at("Description").find("inject"), std::string::npos) << "says what the access permits";
}

TEST(Package, FieldsNameTheVersionTheArchitectureAndTheLibrariesUsed) {
    std::string error;
    const auto fields = control_fields(built_package(), error);
    ASSERT_FALSE(fields.empty()) << error;
    EXPECT_EQ(fields.at("Package"), "penrelay");
    EXPECT_EQ(fields.at("Version"), PENRELAY_VERSION);
    EXPECT_EQ(fields.at("Architecture"), PENRELAY_ARCH);
    EXPECT_EQ(fields.at("Section"), "utils");
    // regex_match has to cover the whole value, so "512" passes while "0", an empty value and "512
    // kB" fail.
    EXPECT_TRUE(std::regex_match(fields.at("Installed-Size"), std::regex("[1-9][0-9]*")))
        << fields.at("Installed-Size");
    // Found in the binaries by dpkg-shlibdeps, with the versions they need.
    const std::string depends = fields.at("Depends");
    // Entries ending in "(>= " demand a version bound right after the name. The bare names match
    // as substrings, so a longer package name such as libasound2t64 is accepted too.
    for (const char* library :
         {"libc6 (>= ", "libqt6widgets6 (>= ", "libqt6gui6 (>= ", "libxtst6", "libevdev2", "libasound2"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;
    // The window's own platform in a Wayland session, a plugin that
    // dpkg-shlibdeps cannot find in the binaries.
    EXPECT_NE(depends.find("qt6-wayland"), std::string::npos) << depends;
    // The About box's link opens through xdg-open.
    EXPECT_EQ(fields.count("Recommends") ? fields.at("Recommends") : "(none)", "xdg-utils");
    EXPECT_EQ(fields.at("Description").substr(0, 12), "move the des");
}

// The version is said in four places; they must agree.
TEST(Package, ChangelogMetadataAndManualPagesAreAtThePackagesVersion) {
    const std::string version = PENRELAY_VERSION;
    const std::string source = PENRELAY_SOURCE_DIR;
    // rfind with position 0 can match at the very start only, so this is a prefix test: the
    // topmost changelog entry must carry the version.
    EXPECT_EQ(file_text(source + "/packaging/debian/changelog").rfind("penrelay (" + version + ") ", 0), 0u);
    std::smatch release;
    // Kept in a variable because the match results point into this string and are read after the
    // search.
    const std::string metainfo = file_text(source + "/resources/penrelay.metainfo.xml");
    ASSERT_TRUE(std::regex_search(metainfo, release, std::regex("<release version=\"([^\"]+)\"")));
    EXPECT_EQ(release[1], version) << "the newest release of the metadata";
    // The closing quote is part of the text looked for, so at version 1.2 a page that says
    // "Penrelay 1.25" does not pass.
    for (const char* page : {"penrelay.1", "penrelay-trace.1", "penrelay-sim.1"})
        EXPECT_NE(file_text(source + "/docs/man/" + page).find("\"Penrelay " + version + "\""), std::string::npos)
            << page;
}

TEST_F(UnpackedPackage, ProgramsAreStripped) {
    const auto readelf = program_on_path("readelf");
    if (!readelf) GTEST_SKIP() << "readelf is not installed (package binutils)";
    for (const std::string& program : Programs) {
        const ProcessResult sections = run_process({*readelf, "--section-headers", "--wide", path(program)});
        // Must be fatal: the checks below look for names that are absent, and the empty output of
        // a failed readelf would pass them all.
        ASSERT_EQ(sections.exitStatus, 0) << sections.err;
        // The dynamic symbol table, .dynsym, is not matched by this name; a stripped program still
        // needs it to link with its shared libraries.
        EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << program << " keeps its symbols";
        EXPECT_EQ(sections.out.find(".debug_"), std::string::npos) << program << " keeps debug information";
        // Plain strip leaves this section in place, so it has to be removed by name.
        EXPECT_EQ(sections.out.find(".comment"), std::string::npos) << program;
    }
}

TEST_F(UnpackedPackage, LintianFindsNoError) {
    const ProcessResult r =
        check_with("lintian", {"--fail-on", "error", built_package(), built_access_package()}, "lintian");
    // Comes before any look at `r`, which holds no run's outcome when the tool was not found.
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    // With --fail-on error a package that has only warnings still ends with status 0, so the lines
    // are read too and a "W:" tag fails the test as well.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("E:")) << line;
        EXPECT_FALSE(line.starts_with("W:")) << line;
    }
}

// --no-net keeps the validator from trying the web addresses in the metadata, so the outcome does
// not hang on a connection.
TEST_F(UnpackedPackage, AppStreamMetadataValidates) {
    const ProcessResult r = check_with(
        "appstreamcli", {"validate", "--no-net", path("/usr/share/metainfo/org.penrelay.penrelay.metainfo.xml")},
        "appstream");
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
}

TEST_F(UnpackedPackage, ManualPagesAreCleanForMandocAndMan) {
    for (const char* page : ManPages) {
        const std::string file = path("/usr/share/man/man1/") + page;
        const ProcessResult lint = check_with("mandoc", {"-T", "lint", "-W", "warning", file}, "mandoc");
        if (!skipped_.empty()) GTEST_SKIP() << skipped_;
        EXPECT_EQ(lint.exitStatus, 0) << page << ": " << lint.out << lint.err;
        // Both streams are joined because lint messages are the output proper under -T lint, while
        // trouble with running goes to standard error.
        EXPECT_EQ(lint.out + lint.err, "") << page;
        // -l makes man take the argument as a file to format, not as a page name to look up, so
        // the unpacked page is shown and not an installed one.
        const ProcessResult shown = check_with("man", {"--warnings", "-l", file}, "man-db");
        if (!skipped_.empty()) GTEST_SKIP() << skipped_;
        EXPECT_EQ(shown.exitStatus, 0) << page << ": " << shown.err;
        // Formatting warnings go to standard error and need not change man's exit status, hence a
        // check of its own.
        EXPECT_EQ(shown.err, "") << page;
        // A page that rendered to nothing could pass the checks above in silence; its NAME heading
        // shows that text came out.
        EXPECT_NE(shown.out.find("NAME"), std::string::npos) << page;
    }
}

}  // namespace
