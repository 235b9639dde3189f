// Every screen of the offline game, at phone, tablet and desktop sizes in
// both orientations: each button lies on the screen and no two overlap, so
// none hides another or cannot be reached.
#include <algorithm>

#include "tests/qa/player.h"

namespace qa {
namespace {

// What is wrong with the buttons of the last frame, one line per fault.
std::vector<std::string> layoutFaults(const json& s, float W, float H) {
    std::vector<std::string> out;
    std::vector<json> buttons;
    // Disabled buttons are skipped, so they may lie off the screen or under others without
    // counting as a fault.
    for (const auto& b : s["buttons"])
        if (b["enabled"] == true) buttons.push_back(b);
    // A button without text is named in the fault by its style.
    auto name = [](const json& b) {
        return b["text"] == "" ? b["style"].get<std::string>() : b["text"].get<std::string>();
    };
    for (const auto& b : buttons) {
        float x = b["rect"][0], y = b["rect"][1], w = b["rect"][2], h = b["rect"][3];
        // Half a unit of slack absorbs rounding: on a 540 wide screen a right edge at 540.4 passes
        // and one at 540.6 is a fault.
        if (x < -0.5f || y < -0.5f || x + w > W + 0.5f || y + h > H + 0.5f)
            out.push_back(name(b) + " is off the screen");
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const json &a = buttons[i]["rect"], &b = buttons[j]["rect"];
            // The shared width is the smaller right edge less the larger left edge. Spans 10 to
            // 110 and 100 to 200 give 110 - 100 = 10; spans that lie apart give a negative number.
            float ox = std::min(a[0].get<float>() + a[2].get<float>(), b[0].get<float>() + b[2].get<float>()) -
                       std::max(a[0].get<float>(), b[0].get<float>());
            float oy = std::min(a[1].get<float>() + a[3].get<float>(), b[1].get<float>() + b[3].get<float>()) -
                       std::max(a[1].get<float>(), b[1].get<float>());
            // Both overlaps must exceed 1, so neighbours that share an edge, or are level but side
            // by side, pass.
            if (ox > 1 && oy > 1) out.push_back(name(buttons[i]) + " overlaps " + name(buttons[j]));
        }
    return out;
}

class ScreenLayout : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScreenLayout, EveryButtonIsOnTheScreenAndApartFromTheOthers) {
    auto [W, H] = GetParam();
    Player g({"--screen", std::to_string(W) + "x" + std::to_string(H)});
    // Reads the state afresh and reports faults without ending the test, so one run covers the
    // later screens too. The state is returned for the caller's own assertions.
    auto check = [&](const char* screen) {
        json s = g.state();
        for (const auto& fault : layoutFaults(s, W, H)) ADD_FAILURE() << screen << ": " << fault;
        return s;
    };
    json s = check("main menu");
    ASSERT_TRUE(hasButton(s, "PLAY"));
    g.press("SETTINGS");
    g.p.ok("wait 1");  // slid in
    ASSERT_TRUE(hasButton(check("settings"), "RESUME"));
    g.press("RESUME");
    g.press("PLAY");
    ASSERT_TRUE(g.until("gameStatus == 2"));
    check("mode choice");
    g.press("PLAYLOCAL");
    check("number of players");
    g.press("Players4");
    check("player names");
    g.press("OK");
    g.p.ok("frames 1");
    check("local colour choice");
    g.press("BACK");
    g.press("PLAYCOMPUTER");
    g.press("Players4");
    check("level choice");
    g.press("EASY");
    g.p.ok("frames 1");
    check("colour choice");
    g.p.ok("touch Red");
    // ROLLDICE is only asserted once the turn has come to player 0 and the status is 101.
    ASSERT_TRUE(g.until("playerTurn == 0", 60));
    ASSERT_TRUE(g.until("gameStatus == 101", 20));
    ASSERT_TRUE(hasButton(check("match"), "ROLLDICE"));
    g.p.ok("key Menu");
    ASSERT_TRUE(hasButton(check("pause"), "MAIN_MENU"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayout,
                         ::testing::Values(std::pair{540, 960}, std::pair{1080, 1920}, std::pair{768, 1024},
                                           std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 600}),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores, hence
                             // "540x960" with a letter between the numbers.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace qa
