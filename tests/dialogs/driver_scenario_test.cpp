// The dialog kit on the real `ludo` through the driver: the debug gallery
// opens every kind, each is answered with `press` and read back through the
// `dialogs` state field (headless); and one screenshot per kind in a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "tests/support/driver_process.h"
#include "tests/support/screenshot_image.h"

using ludotest::DriverProcess;
using nlohmann::json;

namespace {

// Each log entry is an array whose element 1 is the text, and the whole text must match. It
// searches a snapshot, so the state has to be fetched after the action that logs the line.
bool loggedLine(const json& state, const std::string& text) {
    for (const auto& e : state["log"])
        if (e[1] == text) return true;
    return false;
}

// A reply without "met" counts as not met. The ASSERT leaves just this helper, so after a failed
// wait the calling test still runs its next lines.
void until(DriverProcess& p, const std::string& cond, int timeout = 3) {
    json r = p.ok("until " + cond + " " + std::to_string(timeout));
    ASSERT_TRUE(r.value("met", false)) << cond;
}

// DebugMode has to be on and two frames run before "Dialogs" is pressed; the two frames after it
// let the gallery come up before a caller reads the state or presses one of its buttons.
void openGallery(DriverProcess& p) {
    p.ok("set DebugMode true");
    p.ok("frames 2");
    p.ok("press Dialogs");
    p.ok("frames 2");
}

TEST(DialogsByDriver, GalleryOpensEveryKindAndEachAnswerReachesIt) {
    DriverProcess p({"--headless", "--seed", "3", "--lang", "EN"});
    openGallery(p);
    json s = p.state();
    ASSERT_TRUE(s["showExternalGUI"].get<bool>());
    // Every kind must be hidden at the start, otherwise the waits for "open" below could be met by
    // a dialog that no gallery button had opened.
    for (const char* k : {"RequesterInfoOK", "RequesterYN", "RequesterMenu", "RequesterInputText", "RequesterTimer",
                          "RequesterQuitGame", "QuickMessage"})
        EXPECT_EQ(s["dialogs"][k]["phase"], "hidden") << k;

    // The actions are driver commands sent in order once the dialog is open. The last one closes
    // it and also names the step in a failure message.
    struct Step {
        const char* galleryButton;
        const char* kind;
        std::vector<std::string> actions;
        const char* answer;
    };
    // Information appears twice because OK and the close button answer differently. The menu
    // answers with an index from zero: Night is the third of Classic, Wood, Night, so 2.
    const Step steps[] = {
        {"Information", "RequesterInfoOK", {"press OK"}, "Dialog gallery: RequesterInfoOK answered true"},
        {"Information", "RequesterInfoOK", {"press Button-Close"}, "Dialog gallery: RequesterInfoOK answered false"},
        {"Yes / No", "RequesterYN", {"press No"}, "Dialog gallery: RequesterYN answered false"},
        {"Menu", "RequesterMenu", {"press Night"}, "Dialog gallery: RequesterMenu answered 2"},
        {"Text input",
         "RequesterInputText",
         {"type Mia", "press Submit"},
         "Dialog gallery: RequesterInputText answered \"Mia\""},
        {"Countdown", "RequesterTimer", {"press Button-Close"}, "Dialog gallery: RequesterTimer answered false"},
        {"Quit game", "RequesterQuitGame", {"press No"}, "Dialog gallery: RequesterQuitGame answered No"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.actions.back());
        p.ok(std::string("press ") + st.galleryButton);
        // An answer is pressed only after the opening has ended.
        until(p, std::string("dialogs.") + st.kind + ".phase == \"open\"");
        json d = p.state()["dialogs"][st.kind];
        EXPECT_TRUE(d["open"].get<bool>());
        if (std::string(st.kind) == "RequesterMenu") {
            EXPECT_EQ(d["items"], json({"Classic", "Wood", "Night"}));
        }
        if (std::string(st.kind) == "RequesterInputText") {
            // Read before anything is typed, so the counter still shows the full limit.
            EXPECT_EQ(d["charsLeft"], "12");
        }
        if (std::string(st.kind) == "RequesterYN") {
            EXPECT_EQ(d["header"], "Question");
        }
        for (const auto& a : st.actions) p.ok(a);
        // Waiting for "hidden" keeps the steps apart: the next gallery button is pressed with no
        // dialog left over this one.
        until(p, std::string("dialogs.") + st.kind + ".phase == \"hidden\"");
        s = p.state();
        EXPECT_TRUE(loggedLine(s, st.answer)) << s["log"].dump();
    }

    // The countdown left to run answers true.
    p.ok("press Countdown");
    // Seeing 00:04 proves that the countdown is running. More than four seconds are then left,
    // plus the closing, so the next wait gets 6 instead of the default 3.
    until(p, "dialogs.RequesterTimer.time == \"00:04\"");
    until(p, "dialogs.RequesterTimer.phase == \"hidden\"", 6);
    EXPECT_TRUE(loggedLine(p.state(), "Dialog gallery: RequesterTimer answered true"));

    // The quick message drops in, stays two seconds and leaves.
    p.ok("press Quick message");
    until(p, "dialogs.QuickMessage.phase == \"open\"");
    EXPECT_EQ(p.state()["dialogs"]["QuickMessage"]["text"], "Blue brought a chip home!");
    until(p, "dialogs.QuickMessage.phase == \"hidden\"");

    // A game button opens its store page; Yes quits the game at once.
    p.ok("press Quit game");
    until(p, "dialogs.RequesterQuitGame.phase == \"open\"");
    s = p.state();
    std::string game;
    // Game buttons have no text, so they are found by a style that starts with "Game"; rfind(...,
    // 0) == 0 is a prefix test. With several shown, the last one in the list is taken.
    for (const auto& b : s["buttons"])
        if (b["text"] == "" && b["style"].get<std::string>().rfind("Game", 0) == 0) game = b["style"];
    ASSERT_FALSE(game.empty());
    p.ok("press " + game);
    s = p.state();
    bool opened = false;
    // The end of the address depends on which game was picked, so just its fixed beginning is
    // compared.
    for (const auto& e : s["log"])
        opened = opened || e[1].get<std::string>().rfind(
                               "Open address: https://play.google.com/store/apps/details?id=org.ludo.", 0) == 0;
    EXPECT_TRUE(opened) << s["log"].dump();
    // Yes ends the process, so the reply is not checked here; the exit code 0 from finish() is the
    // proof of an orderly quit.
    p.send("press Yes");
    EXPECT_EQ(p.finish(), 0);
}

// While a dialog is up the main menu under it takes no press.
TEST(DialogsByDriver, OpenDialogKeepsThePointerFromTheMenuBelow) {
    DriverProcess p({"--headless", "--seed", "3", "--lang", "EN"});
    p.ok("frames 2");
    p.ok("call RequesterYN buttonNoPressed");  // nothing open: closes nothing, answers nobody
    p.ok("call QuickMessage Show \"Hello\"");
    until(p, "dialogs.QuickMessage.phase == \"open\"");
    json s = p.state();
    json play;
    // The place of PLAY is noted before the dialog opens, so that the tap below can aim at pixels
    // instead of naming the button. It stays null if no such button is listed.
    for (const auto& b : s["buttons"])
        if (b["text"] == "Play") play = b["rect"];
    ASSERT_FALSE(play.is_null());
    // An information dialog over the menu: a tap on PLAY's place is taken by the shield.
    p.ok("call RequesterInfoOK Show \"Over the menu\"");
    until(p, "dialogs.RequesterInfoOK.phase == \"open\"");
    // Elements 0 and 1 are the rectangle's corner. Four units inward keeps the tap within the
    // button after the cast to int, for example 100.6 becomes 104.
    float x = play[0].get<float>() + 4, y = play[1].get<float>() + 4;
    p.ok("tap " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    p.ok("frames 2");
    s = p.state();
    // The tap must neither start the game nor close the dialog. The press on Play further down is
    // the counter-check: with the dialog gone, the same button does start the game.
    EXPECT_FALSE(s["gameIsPlaying"].get<bool>());
    EXPECT_EQ(s["dialogs"]["RequesterInfoOK"]["info"], "Over the menu");
    p.ok("press OK");
    until(p, "dialogs.RequesterInfoOK.phase == \"hidden\"");
    p.ok("press Play");
    p.ok("frames 2");
    EXPECT_TRUE(p.state()["gameIsPlaying"].get<bool>());
    p.finish();
}

using Image = ludotest::ScreenImage;

// One picture per kind in a window, portrait and landscape: each dialog's
// buttons stand out where the driver reports them. LUDO_KEEP_SHOTS keeps them.
TEST(DialogScreenshots, EveryKindIsDrawnWhereItsButtonsAre) {
    // The last argument 0 keeps a value that is already set. Both variables are set before the
    // driver process is started.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string dir = ludotest::makeTempDir("dialog-shots");
    for (const char* screen : {"540x960", "960x540"}) {
        SCOPED_TRACE(screen);
        DriverProcess p({"--driver", "--screen", screen, "--lang", "EN", "--seed", "1"});
        // send is used here so that a failed start leads to a skip and not to a failure. The skip
        // ends the whole test, not just this screen size.
        json r = p.send("frames 3");
        if (!r.is_object() || !r.value("ok", false)) GTEST_SKIP() << "no window with GL here";
        openGallery(p);
        // The screen size is part of the file name, so the second pass does not overwrite the
        // first one's pictures.
        auto shot = [&](const std::string& name, Image& img) {
            std::string file = dir + "/" + name + "-" + screen + ".png";
            ASSERT_TRUE(p.send("screenshot " + file).value("ok", false));
            ASSERT_TRUE(img.load(file));
        };
        Image gallery;
        // This picture without a dialog is the baseline that each dialog's picture is compared
        // with.
        p.ok("wait 0.3");
        shot("gallery", gallery);
        struct Kind {
            const char* button;
            const char* name;
            const char* own;    // a button of the dialog
            const char* close;  // what closes it
        };
        for (const Kind& k :
             {Kind{"Information", "RequesterInfoOK", "OK", "press OK"},
              Kind{"Yes / No", "RequesterYN", "Yes", "press Yes"}, Kind{"Menu", "RequesterMenu", "Wood", "press Wood"},
              Kind{"Text input", "RequesterInputText", "Submit", "press Submit"},
              Kind{"Countdown", "RequesterTimer", "", "press Button-Close"},
              Kind{"Quick message", "QuickMessage", "", ""},
              Kind{"Quit game", "RequesterQuitGame", "No", "press No"}}) {
            SCOPED_TRACE(k.name);
            p.ok(std::string("press ") + k.button);
            until(p, std::string("dialogs.") + k.name + ".phase == \"open\"");
            p.ok("wait 0.2");
            json s = p.state();
            Image img;
            shot(k.name, img);
            json rect;
            for (const auto& b : s["buttons"])
                if (b["text"] == k.own) rect = b["rect"];
            // Kinds with an empty `own` have no captioned button to look for, so the place of a
            // label is used. It replaces whatever the button loop found for an empty text.
            if (std::string(k.name) == "QuickMessage") {
                for (const auto& l : s["labels"])
                    if (l["text"] == "Blue brought a chip home!") rect = l["rect"];
            }
            // The time keeps changing, so its label is known by its form: five characters with a
            // colon at index 2, such as 00:04.
            if (std::string(k.name) == "RequesterTimer") {
                for (const auto& l : s["labels"])
                    if (l["text"].get<std::string>().size() == 5 && l["text"].get<std::string>()[2] == ':')
                        rect = l["rect"];
            }
            ASSERT_FALSE(rect.is_null());
            // The dialog's picture must differ from the gallery's inside this rectangle, which
            // shows that the dialog is drawn where the driver reports it.
            EXPECT_GT(img.diff(gallery, rect), 12);
            // The quick message has an empty `close`: it leaves by itself and is just waited for.
            if (*k.close) p.ok(k.close);
            until(p, std::string("dialogs.") + k.name + ".phase == \"hidden\"");
        }
        p.finish();
    }
    if (!std::getenv("LUDO_KEEP_SHOTS")) std::filesystem::remove_all(dir);
}

}  // namespace
