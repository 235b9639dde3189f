// `cmake --install` into a temporary prefix, the installed game started
// headless from there, and the two Debian packages that CPack makes: what
// they hold and what they depend on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/driver_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Ran {
    // Stays -1 when the command could not be started or was ended by a signal, so a test that
    // expects 0 fails in those cases too.
    int status = -1;
    std::string output;  // standard output and standard error
};

// The redirection is appended to the command text, so it binds to the last command in it: in "cd
// dir && cpack ..." it covers cpack. In a pipeline the status is likewise that of the last stage.
Ran run(const std::string& command) {
    Ran r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // Called after the output is read to its end, so the command cannot block on a full pipe. The
    // result is a wait status, not an exit code: exit 2 arrives as 512 on Linux and is decoded to
    // 2 below.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Inside single quotes the shell takes spaces and dollar signs literally, so a path stays one
// word, provided it has no single quote of its own.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A file that cannot be opened gives an empty string, so a search for text in it fails the test
// instead of throwing.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A log entry is an array with its text at index 1; part may stand anywhere in that text.
bool logged(const json& state, const std::string& part) {
    for (const auto& e : state["log"])
        if (e[1].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(InstalledTree, HoldsEverythingInItsPlaceAndTheGameRunsFromIt) {
    const fs::path prefix = ludotest::makeTempDir("ludo-prefix");
    Ran install =
        run(std::string(LUDO_CMAKE) + " --install " + quoted(LUDO_BUILD_DIR) + " --prefix " + quoted(prefix.string()));
    ASSERT_EQ(install.status, 0) << install.output;

    for (const char* file : {"bin/ludo", "bin/ludo-relay", "bin/ludo-services", "share/ludo/scenes/main.json",
                             "share/ludo/fonts/DejaVuSans.ttf", "share/ludo/GUI/icon.png",
                             "share/applications/ludo.desktop", "share/icons/hicolor/48x48/apps/ludo.png",
                             "share/icons/hicolor/256x256/apps/ludo.png", "lib/systemd/system/ludo-relay.service",
                             "lib/systemd/system/ludo-services.service", "share/doc/ludo/README.md"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "share/ludo/icons")) << "the desktop's icons are not game data";

    // The units start the programs of this prefix.
    EXPECT_NE(readFile(prefix / "lib/systemd/system/ludo-relay.service")
                  .find("ExecStart=" + (prefix / "bin/ludo-relay").string() + " "),
              std::string::npos);
    // The text after the program's name is part of the match, so a longer name with the same
    // beginning would not pass.
    EXPECT_NE(readFile(prefix / "lib/systemd/system/ludo-services.service")
                  .find("ExecStart=" + (prefix / "bin/ludo-services").string() + " --db /var/lib/"),
              std::string::npos);
    // The validator is optional on the machine. Its output must be empty as well, since it can
    // print warnings and still exit with 0.
    if (access("/usr/bin/desktop-file-validate", X_OK) == 0) {
        Ran v = run("/usr/bin/desktop-file-validate " + quoted((prefix / "share/applications/ludo.desktop").string()));
        EXPECT_EQ(v.status, 0) << v.output;
        EXPECT_EQ(v.output, "");
    }

    // The installed game reads the installed data, not the source tree's.
    unsetenv("LUDO_ASSETS");
    {
        // The enclosing block destroys the driver before the prefix it runs from is removed.
        ludotest::DriverProcess g({"--headless", "--lang", "keys", "--seed", "1"}, (prefix / "bin/ludo").string());
        // If the reply to frames is not an object, s becomes a null json and the assertion stops
        // the test before any field is read.
        json s = g.ok("frames 5").is_object() ? g.state() : json();
        ASSERT_TRUE(s.is_object());
        EXPECT_TRUE(logged(s, "Game data: " + (prefix / "share/ludo").string())) << s["log"].dump();
        bool play = false;
        for (const auto& b : s["buttons"]) play = play || b["text"] == "PLAY";
        EXPECT_TRUE(play) << "the main menu from the installed scene";
        EXPECT_EQ(g.finish(), 0);
    }
    // Even asking for help needs the program to load: a missing shared library would give a status
    // other than 0.
    for (const char* server : {"bin/ludo-relay", "bin/ludo-services"}) {
        Ran help = run(quoted((prefix / server).string()) + " --help");
        EXPECT_EQ(help.status, 0) << server << ": " << help.output;
    }
    fs::remove_all(prefix);
}

TEST(DebianPackages, HoldTheirFilesAndDeclareTheirDependencies) {
    if (access("/usr/bin/dpkg-deb", X_OK) != 0) GTEST_SKIP() << "dpkg-deb is not installed";
    const fs::path out = ludotest::makeTempDir("ludo-deb");
    // CPack reads its configuration from the current directory, hence the cd into the build tree;
    // -B sends the packages to the temporary directory.
    Ran pack = run("cd " + quoted(LUDO_BUILD_DIR) + " && " + LUDO_CPACK + " -G DEB -B " + quoted(out.string()));
    ASSERT_EQ(pack.status, 0) << pack.output;
    // Version and architecture are part of the file names, so a change of either must be repeated
    // here.
    const fs::path game = out / "ludo_1.0.0_amd64.deb", server = out / "ludo-server_1.0.0_amd64.deb";
    ASSERT_TRUE(fs::is_regular_file(game)) << pack.output;
    ASSERT_TRUE(fs::is_regular_file(server)) << pack.output;

    // All entries are plain substrings. A trailing newline pins the end of a path:
    // "./usr/bin/ludo\n" does not match the line "./usr/bin/ludo-relay\n", so the server package
    // can lack the one and hold the other. Without it, "./usr/share/ludo/Sound/" matches whatever
    // lies below that directory.
    const struct {
        fs::path deb;
        std::vector<std::string> holds, lacks, depends, dependsNot;
    } packages[] = {
        {game,
         {"./usr/bin/ludo\n", "./usr/share/ludo/scenes/main.json\n", "./usr/share/ludo/Sound/",
          "./usr/share/applications/ludo.desktop\n", "./usr/share/icons/hicolor/128x128/apps/ludo.png\n"},
         {"ludo-relay", "systemd"},
         {"libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libbullet", "libcurl4", "libenet7", "libsqlite3-0", "libc6"},
         {}},
        {server,
         {"./usr/bin/ludo-relay\n", "./usr/bin/ludo-services\n", "./usr/lib/systemd/system/ludo-relay.service\n",
          "./usr/lib/systemd/system/ludo-services.service\n"},
         {"./usr/bin/ludo\n", "share/ludo/"},
         {"libenet7", "libhiredis", "libsqlite3-0", "libc6"},
         {"libsdl2", "libbullet", "libcurl"}},
    };
    for (const auto& p : packages) {
        // The listing has the columns of a verbose tar listing, and the sixth is the path, which
        // awk leaves alone on its line.
        Ran contents = run("dpkg-deb -c " + quoted(p.deb.string()) + " | awk '{print $6}'");
        ASSERT_EQ(contents.status, 0) << contents.output;
        for (const auto& f : p.holds) EXPECT_NE(contents.output.find(f), std::string::npos) << p.deb << " lacks " << f;
        for (const auto& f : p.lacks) EXPECT_EQ(contents.output.find(f), std::string::npos) << p.deb << " holds " << f;
        // The field holds package names with version bounds; searching for the bare name lets
        // "libcurl4" match whatever bound follows it.
        Ran depends = run("dpkg-deb -f " + quoted(p.deb.string()) + " Depends");
        ASSERT_EQ(depends.status, 0) << depends.output;
        for (const auto& d : p.depends)
            EXPECT_NE(depends.output.find(d), std::string::npos) << p.deb << ": " << depends.output;
        for (const auto& d : p.dependsNot)
            EXPECT_EQ(depends.output.find(d), std::string::npos) << p.deb << ": " << depends.output;
    }
    // Recommends is a field apart from Depends: the package can be installed without the font.
    EXPECT_NE(run("dpkg-deb -f " + quoted(game.string()) + " Recommends").output.find("fonts-droid-fallback"),
              std::string::npos);
    // The packaged units start the packaged programs.
    Ran unit = run("dpkg-deb --fsys-tarfile " + quoted(server.string()) +
                   " | tar -xO ./usr/lib/systemd/system/ludo-relay.service");
    EXPECT_NE(unit.output.find("ExecStart=/usr/bin/ludo-relay "), std::string::npos) << unit.output;
    fs::remove_all(out);
}
