// Every screen a player meets, at the four sizes the game was checked at
// (phone portrait, tablet portrait, desktop landscape) and in languages with
// long words: each control and label lies inside the screen, and no control
// lies under another control or a label.
#include <fstream>

#include "tests/qa/match_play.h"

namespace qa {
namespace {

struct Box {
    std::string name;
    float x, y, w, h;
    bool button;
};

std::vector<Box> boxesOf(const json& s) {
    std::vector<Box> out;
    for (const auto& b : s["buttons"]) {
        if (b["enabled"] != true) continue;
        std::string n = b["text"] == "" ? b["style"].get<std::string>() : b["text"].get<std::string>();
        out.push_back({n, b["rect"][0], b["rect"][1], b["rect"][2], b["rect"][3], true});
    }
    for (const auto& l : s["labels"]) {
        if (l["text"] == "") continue;
        out.push_back({l["text"], l["rect"][0], l["rect"][1], l["rect"][2], l["rect"][3], false});
    }
    return out;
}

float overlap(const Box& a, const Box& b) {
    float ox = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    float oy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return ox > 1 && oy > 1 ? ox * oy : 0;
}

// What is wrong with the last frame, one line per fault.
std::vector<std::string> layoutFaults(const json& s, float W, float H) {
    std::vector<std::string> out;
    std::vector<Box> boxes = boxesOf(s);
    for (const Box& b : boxes)
        if (b.x < -0.5f || b.y < -0.5f || b.x + b.w > W + 0.5f || b.y + b.h > H + 0.5f)
            out.push_back("\"" + b.name + "\" lies outside the screen");
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (!boxes[i].button && !boxes[j].button) continue;  // a label over a label is not a control hidden
            if (overlap(boxes[i], boxes[j]) > 0)
                out.push_back("\"" + boxes[i].name + "\" overlaps \"" + boxes[j].name + "\"");
        }
    return out;
}

json sheet(const char* name) {
    std::ifstream in(std::string(LUDO_SOURCE_DIR) + "/assets/texts/" + name + ".json");
    return json::parse(in);
}

struct Case {
    int W, H;
    const char* lang;
};

class LayoutCheck : public ::testing::TestWithParam<Case> {};

TEST_P(LayoutCheck, EveryControlAndLabelIsOnTheScreenAndClearOfTheOthers) {
    const Case c = GetParam();
    static const json init = sheet("INIT"), ludo = sheet("LUDO");
    auto tr = [&](const json& sh, const char* key) { return sh["texts"][key][c.lang].get<std::string>(); };
    Player g({"--screen", std::to_string(c.W) + "x" + std::to_string(c.H)}, c.lang);
    auto check = [&](const std::string& screen) {
        json s = g.state();
        for (const auto& fault : layoutFaults(s, c.W, c.H)) ADD_FAILURE() << screen << ": " << fault;
        return s;
    };
    // A control that lies wholly off the screen is not drawn at all: each
    // screen's own controls must be there.
    auto expectButtons = [&](const json& s, const std::string& screen, std::vector<std::string> labels) {
        for (const auto& l : labels) EXPECT_TRUE(hasButton(s, l)) << screen << ": no \"" << l << "\" on the screen";
    };
    check("main menu");
    struct Panel {
        const char* field;
        std::vector<std::string> buttons;
    };
    for (const Panel& panel : {Panel{"showInstructions", {"xButton"}}, Panel{"showShare", {"xButton", "Share"}},
                               Panel{"statistics.open", {tr(init, "STATS_RESET"), tr(init, "BACK")}}}) {
        g.p.ok(std::string("set ") + panel.field + " true");
        g.p.ok("wait 0.8");
        expectButtons(check(panel.field), panel.field, panel.buttons);
        g.p.ok(std::string("set ") + panel.field + " false");
        g.p.ok("wait 0.8");
    }
    g.press(tr(init, "SETTINGS"));
    g.p.ok("wait 1");
    expectButtons(check("settings"), "settings", {tr(init, "RESUME"), tr(init, "CHANGE_BOARD")});
    g.press(tr(init, "RESUME"));
    g.p.ok("wait 1");

    // A decided local match of four: the standings.
    g.press(tr(init, "PLAY"));
    ASSERT_TRUE(g.until("gameStatus == 2"));
    check("mode choice");
    // The friend-code panel (no relay answers here: it stays connecting),
    // below the logo: its first line starts under the logo's band.
    g.press(tr(ludo, "PLAYFRIEND"));
    g.p.ok("wait 1");
    check("friend room size");  // the size is chosen before the code is made
    g.press(tr(ludo, "FRIEND_SIZE_4"));
    g.p.ok("wait 1");
    json friendScreen = check("friend code");
    const float px = friendScreen["myScale"].get<float>() * friendScreen["scaleFactor"].get<float>();
    bool shareLine = false;
    for (const auto& l : friendScreen["labels"])
        if (l["text"] == tr(ludo, "FRIEND_SHARE")) {
            shareLine = true;
            EXPECT_GE(l["rect"][1].get<float>(), 48 * px) << "the friend-code panel covers the logo";
        }
    EXPECT_TRUE(shareLine);
    g.press(tr(init, "BACK"));
    ASSERT_TRUE(g.until("gameStatus == 2"));
    g.press(tr(ludo, "PLAYLOCAL"));
    g.press("Players4");
    g.press(tr(init, "OK"));
    for (int k = 0; k < 4; ++k) {
        g.p.ok("frames 2");
        g.p.ok("touch " + std::string(kChipWords[k]));
    }
    ASSERT_TRUE(g.until("gameStatus == 101", 3));
    check("match");
    g.p.ok("key Menu");
    g.p.ok("wait 1");
    check("pause");
    g.p.ok("key Escape");
    g.p.ok("wait 1");
    setUpCaptureAndFinish(g, 4);
    playUntilResults(g);
    expectButtons(check("results"), "results", {tr(ludo, "PLAY_AGAIN"), tr(init, "MAIN_MENU")});
}

// In landscape the news box stands beside the board, not over its right
// edge: every chip of the right-hand yards (and the squares' outer column,
// which the yards reach) lies left of the box.
TEST(LayoutCheck, TheNewsBoxIsClearOfTheBoardInLandscape) {
    for (auto [W, H] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        Player g({"--screen", std::to_string(W) + "x" + std::to_string(H)});
        json s = g.state();
        const json* title = nullptr;
        for (const auto& l : s["labels"])
            if (l["text"] == "NEWS_TITLE") title = &l;
        ASSERT_NE(title, nullptr);
        float boxLeft = (*title)["rect"][0];
        // Two neighbouring yard chips lie a chip's width apart.
        json a = g.p.ok("touch Yellow1"), b = g.p.ok("touch Yellow2");
        float chip = std::max(std::abs(a["x"].get<float>() - b["x"].get<float>()),
                              std::abs(a["y"].get<float>() - b["y"].get<float>())) /
                     2;
        for (const char* c : {"Yellow1", "Yellow2", "Yellow3", "Yellow4", "Green1", "Green2", "Green3", "Green4"}) {
            float x = g.p.ok(std::string("touch ") + c)["x"];
            EXPECT_LT(x + chip, boxLeft) << c << " lies under the news box";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheck,
                         ::testing::Values(Case{540, 960, "EN"}, Case{1080, 1920, "DE"}, Case{1920, 1080, "FI"},
                                           Case{1536, 2048, "RU"}, Case{1920, 1080, "FR"}, Case{540, 960, "FI"}),
                         [](const auto& info) {
                             return std::to_string(info.param.W) + "x" + std::to_string(info.param.H) + "_" +
                                    info.param.lang;
                         });

}  // namespace
}  // namespace qa
