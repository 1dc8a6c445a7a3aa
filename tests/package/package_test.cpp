// The Debian package as a user installs it: what it holds, that Debian's package checker, the
// manual-page reader and the validators of the menu entry and the software description find
// nothing wrong, and that the unpacked programs run, with the first start of an installed robot
// in an empty data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/support/childprocess.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/tempfolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EnvironmentVariable;
using testsupport::RunProgram;

// These tests treat the built package as a finished product and reach it only through child
// processes. Some query the package file itself with Debian's tools. The others unpack it into a
// temporary folder of their own and run or read what lies there. PackageFile supplies the file for
// both kinds, and the exit status, output and error text of each child process are what the checks
// compare. The last two tests start the program several times on one data folder, so their runs
// must stay in order: each later run relies on files left by an earlier step.
constexpr const char* kAppId = "org.parlom4t.ParloM4T";

// With xcb chosen and no display named, Qt cannot open a window system, so a program that set up
// its graphical side before looking at its arguments would fail here instead of answering.
const std::vector<EnvironmentVariable> kNoDisplay = {
    {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// The one package the fixture built.
std::string PackageFile() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(PARLO_PACKAGE_DIR)) {
        // Only the last suffix counts, so a name such as a_1.0_amd64.deb matches although it holds
        // other dots, and any other build products in the folder are passed over.
        if (entry.path().extension() == ".deb") {
            found.push_back(entry.path().string());
        }
    }
    // An ASSERT cannot stand in a function that returns a value. EXPECT records the failure in the
    // calling test and lets it run on, so the return below must cope with an empty list.
    EXPECT_EQ(found.size(), 1u) << "packages in " << PARLO_PACKAGE_DIR;
    return found.empty() ? std::string() : found.front();
}

// Splits at line feeds. The feed that ends the text adds no empty last line: "a\n\nb\n" gives "a",
// "" and "b", and an empty text gives no lines. A carriage return would stay in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The package unpacked into a temporary folder, as dpkg would lay it out under /.
class UnpackedPackage : public testsupport::TempFolder {
  public:
    // Each object unpacks its own copy, which keeps tests from seeing each other's files. A
    // constructor cannot use ASSERT either, so after a failed unpacking the test goes on and its
    // later checks fail as well.
    UnpackedPackage() {
        const auto result = RunProgram("/usr/bin/dpkg-deb", {"-x", PackageFile(), Path()}, Path());
        EXPECT_EQ(result.exitStatus, 0) << result.err;
    }
    std::string Program() const { return *this / "usr/bin/parlom4t"; }
    std::string Shared(const std::string& name) const { return *this / ("usr/share/" + name); }
};

TEST(Package, holds_the_programs_the_knowledge_base_the_menu_entry_icons_and_the_user_service) {
    const auto result = RunProgram("/usr/bin/dpkg-deb", {"--contents", PackageFile()}, "/");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string appId = kAppId;
    // The paths begin with "./" because dpkg-deb lists the archive's entries that way; without it
    // the exact comparison below would find none of them.
    const std::string files[] = {
        "./usr/bin/parlom4t",
        "./usr/bin/parlom4t-kbcheck",
        "./usr/bin/parlom4t-chat",
        "./usr/share/parlom4t/KeyWords.PM2",
        "./usr/share/parlom4t/Answers.PM2",
        "./usr/share/parlom4t/Reactions.PM2",
        "./usr/share/parlom4t/Examples.PM2",
        "./usr/share/parlom4t/Substitutions.PM2",
        "./usr/share/man/man1/parlom4t.1.gz",
        "./usr/share/man/man1/parlom4t-kbcheck.1.gz",
        "./usr/share/man/man1/parlom4t-chat.1.gz",
        "./usr/share/doc/parlom4t/copyright",
        "./usr/share/doc/parlom4t/changelog.gz",
        "./usr/share/applications/" + appId + ".desktop",
        "./usr/share/icons/hicolor/scalable/apps/" + appId + ".svg",
        "./usr/share/icons/hicolor/48x48/apps/" + appId + ".png",
        "./usr/share/icons/hicolor/256x256/apps/" + appId + ".png",
        "./usr/share/metainfo/" + appId + ".metainfo.xml",
        "./usr/lib/systemd/user/parlom4t@.service",
    };
    std::vector<std::string> listed;
    for (const std::string& line : Lines(result.out)) {
        // A listing line gives mode, owner, size and date before the path, so "-rwxr-xr-x ...
        // ./usr/bin/parlom4t" leaves "./usr/bin/parlom4t". This holds only for paths without
        // blanks. In a line with no blank, rfind gives npos, npos + 1 wraps to 0 and the whole
        // line is kept.
        listed.push_back(line.substr(line.rfind(' ') + 1));  // the path ends the line
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Whole entries are compared, not parts of the text; otherwise "./usr/bin/parlom4t" would
        // be found inside "./usr/bin/parlom4t-chat" even if the program itself were absent.
        EXPECT_NE(std::find(listed.begin(), listed.end(), file), listed.end()) << result.out;
    }
}

TEST(Package, declares_its_runtime_dependencies) {
    const auto result = RunProgram("/usr/bin/dpkg-deb", {"--field", PackageFile(), "Depends"}, "/");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Parts of the field are searched for, which leaves room for version bounds and for suffixes
    // in the package names. "libhunspell-" stops at the hyphen so that any library version after
    // it matches.
    for (const char* dependency :
         {"libqt6widgets6", "libqt6core6", "libc6", "qt6-qpa-plugins", "libhunspell-"}) {
        SCOPED_TRACE(dependency);
        EXPECT_NE(result.out.find(dependency), std::string::npos) << result.out;
    }
    // Without the dictionaries the robot still answers; it only mends no typos.
    const auto recommended =
        RunProgram("/usr/bin/dpkg-deb", {"--field", PackageFile(), "Recommends"}, "/");
    ASSERT_EQ(recommended.exitStatus, 0) << recommended.err;
    // Asked for a single field, dpkg-deb prints its value without the field name, followed by a
    // line feed. The comparison is exact, so a further recommendation or another order fails.
    EXPECT_EQ(recommended.out, "hunspell-en-us, hunspell-de-de\n");
}

TEST(Package, debians_package_checker_reports_no_error_and_no_warning) {
    const auto result =
        RunProgram("/usr/bin/lintian",
                   {"--fail-on", "error,warning", "--no-tag-display-limit", PackageFile()}, "/");
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    // The lines are checked besides the exit status, so that each offending tag shows up as a
    // failure of its own, with its text in the trace. Tags of lower severity, such as "I: ", are
    // let through.
    for (const std::string& line : Lines(result.out)) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: "));
    }
}

TEST(Package, names_its_maintainer_with_an_address) {
    const auto result =
        RunProgram("/usr/bin/dpkg-deb", {"--field", PackageFile(), "Maintainer"}, "/");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "The Parlo-M4T developers <developers@parlom4t.org>\n");
}

TEST(Package, copyright_file_names_the_mit_licence_in_debians_format) {
    UnpackedPackage unpacked;
    const std::string copyright = testsupport::ReadBytes(unpacked.Shared("doc/parlom4t/copyright"));
    EXPECT_TRUE(copyright.starts_with(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        << copyright;
    // The line feeds on both sides make this match a complete line, so a longer licence name
    // beginning with the same word would not pass.
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("Copyright: 2026 the Parlo-M4T developers\n"), std::string::npos)
        << copyright;
}

// Each page must have the sections a reader looks for and render without a complaint.
TEST(Package, manual_pages_render_without_warnings_and_have_every_section) {
    UnpackedPackage unpacked;
    for (const char* program : {"parlom4t", "parlom4t-kbcheck", "parlom4t-chat"}) {
        SCOPED_TRACE(program);
        const std::string page = unpacked.Shared(std::string("man/man1/") + program + ".1.gz");
        // The fixed width keeps the line breaks independent of the terminal the tests run in. The
        // option -l makes man read the given file instead of searching the installed pages.
        const auto result =
            RunProgram("/usr/bin/man", {"--warnings", "-l", page}, "/", "", {{"MANWIDTH", "80"}});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        // Formatter warnings go to the error stream and need not change the exit status, so the
        // stream must be empty too.
        EXPECT_EQ(result.err, "");
        for (const char* section :
             {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"}) {
            SCOPED_TRACE(section);
            // A heading counts only when it fills a line from its first column; the same word
            // inside a paragraph, or indented, does not.
            EXPECT_NE(result.out.find(std::string("\n") + section + "\n"), std::string::npos)
                << result.out;
        }
    }
}

TEST(Package, menu_entry_and_software_description_pass_their_validators) {
    UnpackedPackage unpacked;
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
    };
    const std::string appId = kAppId;
    // The paths are put together at run time from the unpacked folder, so that folder must outlive
    // the loop below. With --no-net the metainfo check does not depend on a network connection.
    const Case cases[] = {
        {"desktop entry",
         "/usr/bin/desktop-file-validate",
         {unpacked.Shared("applications/" + appId + ".desktop")}},
        {"metainfo",
         "/usr/bin/appstreamcli",
         {"validate", "--no-net", unpacked.Shared("metainfo/" + appId + ".metainfo.xml")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RunProgram(c.program, c.args, unpacked.Path());
        EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    }
}

TEST(Package, the_unpacked_program_tells_its_version_without_a_display) {
    UnpackedPackage unpacked;
    const auto result = RunProgram(unpacked.Program(), {"--version"}, "/", "", kNoDisplay);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, std::string("Parlo-M4T II ") + PARLO_VERSION + "\n");
}

TEST(Package, first_start_in_an_empty_data_folder_copies_the_knowledge_base_and_keeps_edits) {
    UnpackedPackage unpacked;
    testsupport::TempFolder dataHome;
    const fs::path folder = fs::path(dataHome.Path()) / "parlom4t";
    // XDG_DATA_HOME moves the data folder into the temporary one, which keeps the runs away from
    // the data of the user who starts the tests.
    const std::vector<EnvironmentVariable> environment = {
        {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"XDG_DATA_HOME", dataHome.Path()}};

    // Started from the root folder, as a service manager does: no profile there yet.
    auto result =
        RunProgram(unpacked.Program(), {"--headless", "--profile", "bot"}, "/", "", environment);
    // Status 2 stands for a refused setup here, while the failed connection further down gives 1.
    // The files must have been copied although this start fails.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "parlom4t: Cannot load the profile 'bot': there is no file " +
                              folder.string() + "/PROFILES/bot.ini.\n");
    for (const char* name : {"KeyWords.PM2", "Answers.PM2", "Reactions.PM2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(testsupport::ReadBytes(folder / name),
                  testsupport::ReadBytes(unpacked.Shared(std::string("parlom4t/") + name)));
    }

    // The operator edits the answers and writes a profile; the next start keeps the edit and
    // reads both from the data folder, then fails only at the connection.
    testsupport::WriteBytes(folder / "Answers.PM2", "1 = edited\r\n");
    // The port number has to outlive the server. The server takes a port and gives it up at the
    // end of the block, so the later connection meets a port where nobody listens.
    int freePort = 0;
    {
        testsupport::LoopbackServer closed;
        freePort = closed.Port();
    }
    // create_directory makes one level only, so this step relies on the first start having created
    // the data folder.
    fs::create_directory(folder / "PROFILES");
    testsupport::WriteBytes(folder / "PROFILES/bot.ini", "[IRC]\r\nServer=127.0.0.1\r\nPort=" +
                                                             std::to_string(freePort) + "\r\n");
    result =
        RunProgram(unpacked.Program(), {"--headless", "--profile", "bot"}, "/", "", environment);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "*** Connecting to 127.0.0.1 port " + std::to_string(freePort) +
                              " failed: Connection refused\nConnection refused.\n");
    // Checked after the second start, this shows that the copying step leaves an existing file
    // alone.
    EXPECT_EQ(testsupport::ReadBytes(folder / "Answers.PM2"), "1 = edited\r\n");
}

// The way a new user takes on a server: the wizard through a pipe, a check with --show, the
// password from a pipe, all without a display, into the data folder the service reads.
TEST(Package, the_unpacked_program_sets_up_a_profile_from_a_pipe_without_a_display) {
    UnpackedPackage unpacked;
    testsupport::TempFolder dataHome;
    const fs::path profiles = fs::path(dataHome.Path()) / "parlom4t/PROFILES";
    const std::vector<EnvironmentVariable> environment = {
        {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"XDG_DATA_HOME", dataHome.Path()}};

    // The input holds eight answers, one to a line, so their order must follow the wizard's
    // questions. The filled ones reappear in the --show check below: "no" as IRC/TLS=FALSE, 6668
    // as the port and Rob as the person's name.
    auto result = RunProgram(unpacked.Program(), {"--configure", "bot"}, "/",
                             "127.0.0.1\nno\n6668\nrobby\n\n\n\nRob\n", environment);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("systemctl --user enable --now parlom4t@bot\n"), std::string::npos)
        << result.out;

    result = RunProgram(unpacked.Program(), {"--password", "--profile", "bot"}, "/", "s3cret\n",
                        environment);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The comparison is for equality, so any right for group or others fails, and so does a
    // missing file.
    EXPECT_EQ(fs::status(profiles / "bot.secret").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    result = RunProgram(unpacked.Program(), {"--profile", "bot", "--show"}, "/", "", environment);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The closing line feed is part of each search text, so IRC/Port=66680 would not pass for
    // 6668. The mask has four signs whereas the password has six, so it does not give away the
    // length.
    for (const char* line : {"IRC/NickName=robby\n", "IRC/Server=127.0.0.1\n", "IRC/Port=6668\n",
                             "IRC/TLS=FALSE\n", "Person/Name=Rob\n", "IRC/SaslPassword=****\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
    }
    EXPECT_EQ(result.out.find("s3cret"), std::string::npos);

    result = RunProgram(unpacked.Program(), {"--profile", "bot", "--set", "IRC/TLS=maybe"}, "/", "",
                        environment);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err,
              "parlom4t: IRC/TLS: 'maybe' is refused; accepted: TRUE or FALSE.\n"
              "Nothing was written.\n");
}

}  // namespace
