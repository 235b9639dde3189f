// The consent screen's start-up in-process: the heading's colour markup and
// the game name, drawn in colour rather than shown raw.
#include "ads/gdpr_controller.h"
#include "engine/gui/internal.h"
#include "engine/ui/ui_label.h"
#include "tests/ads/ads_fixture.h"

namespace ludo::adstest {
namespace {

// Builds a small consent screen and checks how the game name reaches its labels, first as stored
// text and then as drawn. The scene's values refer to the other objects by name, and after one
// frame the controller has found them and put the name in place of each GAME. The name is pasted
// into the JSON as it is, so a quote or backslash in it would break the scene.
std::string consentScene(const std::string& gameName) {
    return R"({"objects":[
      {"name":"Panel-GDPR","components":[{"type":"GDPR_Controller","values":{
         "gameName":")" +
           gameName + R"(","colButtonEnabled":[1,0,0,1],"learnHeader":"Header",
         "gameNameLabel":"Name","leanMorePanel":"Learn"}}]},
      {"name":"Learn","parent":"Panel-GDPR","components":[{"type":"UIPanel","values":{"stretch":true,"size":[0,0]}}]},
      {"name":"Header","parent":"Learn","components":[{"type":"UILabel","values":{
         "text":"About GAME: GAME plays fair","size":[600,60],"fontSize":20,"color":[0,0,0,1]}}]},
      {"name":"Name","parent":"Learn","components":[{"type":"UILabel","values":{"size":[600,60],"anchor":[0.5,0.2]}}]}]})";
}

TEST_F(AdsRun, TheHeadingShowsTheGameNameInTheEnabledColour) {
    load(consentScene("Ludo"));
    frames();
    auto* gdpr = GDPR_Controller::instance();
    ASSERT_NE(gdpr, nullptr);
    // hexRGB leaves out the alpha, while the markup in the heading carries it as two more digits,
    // FF.
    EXPECT_EQ(GDPR_Controller::hexRGB(gdpr->colButtonEnabled), "FF0000");
    ASSERT_NE(gdpr->learnHeader, nullptr);
    EXPECT_EQ(gdpr->learnHeader->text, "About <color=#FF0000FF>Ludo</color>: <color=#FF0000FF>Ludo</color> plays fair");
    EXPECT_EQ(gdpr->gameNameLabel->text, "Ludo");
    EXPECT_EQ(gdpr->gameNameLabel->color, eng::Color(1, 0, 0, 1));
    EXPECT_FALSE(logged("GDPR_Controller: You MUST set game name !!!!"));

    // Drawn: the label records the plain text, and the name's glyphs are red
    // while the rest is black.
    frames();
    bool plain = false;
    for (const auto& l : eng::gui::lastFrameLabels()) plain = plain || l.text == "About Ludo: Ludo plays fair";
    EXPECT_TRUE(plain);
    int red = 0, black = 0;
    for (const auto& cmd : eng::gui::detail::ctx().cmds) {
        // Only text commands matter. The markup splits the heading into one command per coloured
        // piece, so colour and text can be checked together.
        if (cmd.type != eng::gui::detail::DrawCmd::Type::Text) continue;
        if (cmd.text.find('<') != std::string::npos) ADD_FAILURE() << "markup drawn raw: " << cmd.text;
        if (cmd.color == eng::Color(1, 0, 0, 1)) {
            EXPECT_EQ(cmd.text.find("Ludo"), 0u) << cmd.text;
            ++red;
        } else if (cmd.color == eng::Color(0, 0, 0, 1)) {
            ++black;
        }
    }
    EXPECT_EQ(red, 3);  // twice in the heading, once the name label
    // A lower bound, so the test does not depend on how many pieces the black text is cut into.
    EXPECT_GE(black, 2);
}

TEST_F(AdsRun, AScreenWithoutAGameNameSaysSoAndStillWorks) {
    load(consentScene(""));
    frames();
    EXPECT_TRUE(logged("GDPR_Controller: You MUST set game name !!!!"));
    // An empty name still replaces GAME, leaving empty colour tags, and the missing name is only
    // logged.
    EXPECT_EQ(GDPR_Controller::instance()->learnHeader->text,
              "About <color=#FF0000FF></color>: <color=#FF0000FF></color> plays fair");
}

}  // namespace
}  // namespace ludo::adstest
