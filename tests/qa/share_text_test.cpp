// The share texts as they reach the clipboard: the main menu's literal text
// with the Android store link (the game has no iOS app id, so no iPhone line
// rather than a link to no app), and the share box's text from the texts
// sheets in the player's language.
#include <nlohmann/json.hpp>

#include <fstream>

#include "tests/qa/player.h"

namespace qa {
namespace {

TEST(ShareText, TheMainMenuSharesTheStoreLinkOfEachPlatformWithAnId) {
    Player g;
    g.press("SHARE");
    g.p.ok("wait 1");
    std::string text = g.state()["clipboard"];
    EXPECT_EQ(text,
              "Check out this game: 'Ludo'\n\nAndroid: https://play.google.com/store/apps/details?id=org.ludo.board");
}

TEST(ShareText, TheShareBoxTextFollowsTheLanguage) {
    std::ifstream in(LUDO_SOURCE_DIR "/assets/texts/INIT.json");
    json sheet = json::parse(in);
    for (const char* lang : {"EN", "DE", "FI"}) {
        SCOPED_TRACE(lang);
        Player g({}, lang);
        g.p.ok("set showShare true");
        g.p.ok("frames 2");
        g.press("Share");
        g.p.ok("wait 1");
        std::string text = g.state()["clipboard"];
        std::string first = sheet["texts"]["PROMO_TEXT1"][lang];
        EXPECT_EQ(text.rfind(first, 0), 0u) << text;
        EXPECT_EQ(text.find("app/id\n"), std::string::npos) << text;
        EXPECT_NE(text.substr(text.size() - 6), "app/id") << text;
    }
}

}  // namespace
}  // namespace qa
