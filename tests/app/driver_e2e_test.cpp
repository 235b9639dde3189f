// The automation driver through the real program, headless.
#include <sys/wait.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/driver_process.h"

using ludotest::DriverProcess;

TEST(DriverHeadless, AnswersEveryCommandWithOneJsonLine) {
    DriverProcess p({"--headless", "--seed", "7"});
    // Game time follows the frame count, not the real clock: 30 frames make 0.5 s, so one frame is
    // 1/60 s.
    auto r = p.ok("frames 30");
    EXPECT_EQ(r["frame"], 30);
    EXPECT_NEAR(r["time"].get<double>(), 0.5, 1e-6);

    r = p.ok("wait 1.0");
    // Time adds up over the commands: 0.5 + 1.0 = 1.5. The tolerance of 0.02 is a little more than
    // one frame of about 0.0167 s.
    EXPECT_NEAR(r["time"].get<double>(), 1.5, 0.02);

    auto s = p.state();
    for (const char* k : {"buttons", "labels", "sounds", "log", "frame", "time", "gameTime"})
        EXPECT_TRUE(s.contains(k)) << k;

    // until: met at once, and a time-out that is not met.
    r = p.ok("until frame != 0 5");
    EXPECT_EQ(r["met"], true);
    // A condition that stays false is still a successful command; only `met` tells the difference.
    // The whole 0.5 s runs out, which takes the time from 1.5 to about 2.0.
    r = p.ok("until frame == -1 0.5");
    EXPECT_EQ(r["met"], false);
    EXPECT_GE(r["time"].get<double>(), 2.0 - 0.02);

    // An unknown object is no error either: the call is well formed and is answered with received
    // false, while `call X`, which lacks the function, is refused in the next test.
    EXPECT_EQ(p.ok("call NoSuchObject anything 3")["received"], false);
    EXPECT_TRUE(p.ok("prefs")["prefs"].is_object());
    p.ok("pause");
    p.ok("resume");
    p.ok("key Return");
    p.ok("tap 10 10");
    p.ok("down 5 5");
    p.ok("move 6 6");
    p.ok("up");
    p.ok("type hello");
    // Checked last so that it covers the output of all the commands above.
    EXPECT_TRUE(p.strayOutput().empty());
}

TEST(DriverHeadless, RefusesMalformedCommandsWithoutChangingAnything) {
    DriverProcess p({"--headless", "--seed", "7"});
    // Not all of these are badly written. Some name an unknown key, object or button, some give a
    // size out of range (63, 16385), and `screenshot` is refused in this headless run though the
    // window tests use it in the same form.
    const char* bad[] = {
        "",
        "nonsense",
        "frames",
        "frames x",
        "frames -1",
        "wait",
        "until frame",
        "until frame <= 1 1",
        "until frame == {bad 1",
        "press",
        "press #0 PLAY",
        "tap 1",
        "tap a b",
        "key NoSuchKey",
        "object NoSuchThing",
        "set buttons []",
        "set log 1",
        "set no.such.field 1",
        "call",
        "call X",
        "screenshot /tmp/x.png",
        "state extra",
        "touch NoSuchObject",
        "press NO SUCH BUTTON",
        "resize",
        "resize 800",
        "resize 63 600",
        "resize 800 16385",
        "resize 800 x",
        "resize 800 600 1",
        "resize +800 600",
        "maximize now",
        "key Shift+Space",
    };
    for (const char* cmd : bad) {
        auto r = p.send(cmd);
        // A reply that is no object means the command was not answered at all, so the test stops
        // before it reads fields from it.
        ASSERT_TRUE(r.is_object()) << cmd;
        EXPECT_EQ(r["ok"], false) << cmd;
        EXPECT_TRUE(r["error"].is_string()) << cmd;
    }
    // Nothing above ran a frame.
    EXPECT_EQ(p.ok("frames 0")["frame"], 0);
}

TEST(DriverHeadless, SameSeedAndCommandsGiveTheSameRun) {
    // Each call starts a new process, so nothing but the seed and the commands is shared between
    // the two runs.
    auto run = [] {
        DriverProcess p({"--headless", "--seed", "42"});
        p.ok("frames 120");
        auto s = p.state();
        // The log is left out of the comparison; the rest of the state must match to the last
        // character.
        s.erase("log");
        return s.dump();
    };
    EXPECT_EQ(run(), run());
}

TEST(DriverHeadless, EndOfInputQuitsWithStatusZero) {
    DriverProcess p({"--headless"});
    p.ok("frames 2");
    // No quit command was sent, so here the end of the input alone must stop the game.
    EXPECT_EQ(p.finish(), 0);
}

TEST(DriverHeadless, QuitRepliesThenExits) {
    DriverProcess p({"--headless"});
    EXPECT_EQ(p.ok("quit")["ok"], true);
    EXPECT_EQ(p.finish(), 0);
}

// The main menu's back key asks first: the quit-game dialog opens; the back
// key again is its No, and its Yes quits.
TEST(DriverHeadless, BackKeyInTheMainMenuAsksBeforeQuitting) {
    // In the language "keys" every text is its own key, which is why the button below is pressed
    // as DIALOG_YES.
    DriverProcess p({"--headless", "--lang", "keys"});
    p.ok("frames 5");
    p.ok("key Escape");
    // Gives the dialog time to reach the phase "open" before it is checked; the later waits do the
    // same for closing and reopening.
    p.ok("wait 0.7");
    nlohmann::json s = p.state();
    EXPECT_EQ(s["dialogs"]["RequesterQuitGame"]["phase"], "open") << "the game quit without asking";
    p.ok("key Escape");
    p.ok("wait 0.5");
    s = p.state();
    EXPECT_EQ(s["dialogs"]["RequesterQuitGame"]["phase"], "hidden") << "the back key is the dialog's No";
    EXPECT_EQ(s["showMainMenu"], true);
    p.ok("key Escape");
    p.ok("wait 0.7");
    p.ok("press DIALOG_YES");
    // send() gives null once the game has gone and can no longer answer.
    EXPECT_TRUE(p.send("frames 1").is_null()) << "Yes should have quit";
    EXPECT_EQ(p.finish(), 0);
}

TEST(DriverHeadless, BadOptionsAreRefusedWithUsage) {
    // Each set must end with status 2. In the relay lists one bad entry spoils the whole list,
    // even after a good one, and the last pair is refused for its combination: other tests start
    // the game with either option alone.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--bogus"},
                                                                               {"--seed"},
                                                                               {"--seed", "x"},
                                                                               {"--screen", "10x10"},
                                                                               {"--relay", "host"},
                                                                               {"--relay", "127.0.0.1:27015,"},
                                                                               {"--relay", "127.0.0.1:27015,host"},
                                                                               {"--frame-ms", "0"},
                                                                               {"--headless", "--driver"}}) {
        DriverProcess p(args);
        EXPECT_EQ(p.finish(), 2) << args[0];
    }
}

TEST(WindowedStart, WithoutADisplayTheGameSaysSoInOneLine) {
    std::string dir = ludotest::makeTempDir();
    // Without the three variables SDL is pointed at no display or driver. `timeout` ends a game
    // that hangs, with status 124 instead of the expected 1, and 2>&1 is needed because popen
    // reads only standard output.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 " + DriverProcess::ludoPath() +
                      " --data-dir " + dir + " 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    // Called after the pipe is read to its end, so the game cannot block on a full pipe. The
    // result is a wait status, from which WEXITSTATUS takes the exit code.
    int status = pclose(f);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("ludo: cannot open a window"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}
