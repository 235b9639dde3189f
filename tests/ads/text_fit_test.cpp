// Every text of the consent screen, in every language, fits the label,
// button or switch the scene gives it (read from assets/scenes/main.json),
// so no translation spills out of its control or over the next one.
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/gui/internal.h"
#include "engine/ui/ui_label.h"
#include "tests/ads/ads_fixture.h"

namespace ludo::adstest {
namespace {

struct Control {
    std::string name, key, type;
    float w = 0, h = 0, fontSize = 0;
    bool bold = false;
};

std::vector<Control> consentControls() {
    std::ifstream in(std::string(LUDO_SOURCE_DIR) + "/assets/scenes/main.json");
    auto scene = nlohmann::json::parse(in);
    std::vector<Control> out;
    for (const auto& o : scene["objects"]) {
        if (!o.contains("values") || o["values"].value("textKey", "").empty()) continue;
        for (const auto& c : o["components"]) {
            const auto& v = c["values"];
            Control k;
            k.name = o["name"];
            k.key = o["values"]["textKey"];
            k.type = c["type"];
            k.w = v["size"][0];
            k.h = v["size"][1];
            k.fontSize = v.value("fontSize", k.type == "UILabel" ? 14.0f : 16.0f);
            k.bold = k.type == "UIButton" || v.value("bold", false);
            if (k.type == "UIToggle") k.w -= std::min(k.w, k.h) + 8;  // the check box at the left
            out.push_back(k);
        }
    }
    return out;
}

TEST_F(AdsRun, EveryConsentTextFitsItsControlInEveryLanguage) {
    auto controls = consentControls();
    ASSERT_GE(controls.size(), 20u);
    for (const auto& lang : eng::Localization::languages()) {
        for (const auto& c : controls) {
            auto text = eng::Localization::translation(c.key, "ADS", lang);
            ASSERT_TRUE(text.has_value()) << c.key << " " << lang;
            std::string shown = eng::ui::stripRichText(*text);
            // Buttons keep a little room to their rounded edges.
            float w = c.type == "UIButton" ? c.w - 12 : c.w;
            auto lines = eng::gui::detail::layoutText(shown, c.fontSize, c.bold, w);
            float height = eng::gui::detail::lineHeight(c.fontSize) * static_cast<float>(lines.size());
            float widest = 0;
            for (const auto& l : lines) widest = std::max(widest, l.width);
            EXPECT_LE(height, c.h) << lang << " " << c.name << ": " << lines.size() << " lines of \"" << shown << "\"";
            EXPECT_LE(widest, w + 0.5f) << lang << " " << c.name << ": a word wider than the control";
            if (c.type == "UIButton") {
                EXPECT_EQ(lines.size(), 1u)
                    << lang << " " << c.name << ": \"" << shown << "\" needs more than one line";
            }
        }
    }
}

// The "Ad" mark of the house card and of the banner stays one word on one
// line in every language: in a fixed 40 units it broke as "Werbu/ng".
// The card's mark is 12 units bold in a row 18 high, the banner's 10 in 14.
TEST_F(AdsRun, TheAdMarkIsNeverBrokenInAnyLanguage) {
    consented();
    load(controllerScene());
    frames();
    auto checkMarks = [&](const char* where, float rowUnits, float fontUnits, bool bold) {
        for (const auto& lang : eng::Localization::languages()) {
            eng::Localization::setLanguage(lang);
            frames();
            std::string mark = eng::Localization::text("HOUSE_AD_MARK", "ADS");
            int seen = 0;
            for (const auto& l : eng::gui::lastFrameLabels()) {
                if (l.text != mark) continue;
                ++seen;
                float unit = l.rect.height / rowUnits;
                auto lines = eng::gui::detail::layoutText(mark, fontUnits * unit, bold, l.rect.width);
                EXPECT_EQ(lines.size(), 1u)
                    << where << " " << lang << ": \"" << mark << "\" in " << l.rect.width << " px";
            }
            EXPECT_EQ(seen, 1) << where << " " << lang;
        }
    };
    call("showInterstitial");
    ASSERT_TRUE(status().interstitialOpen);
    checkMarks("card", 18, 12, true);
    eng::Localization::setLanguage("keys");
    runTo(3.5);
    ASSERT_TRUE(press("HOUSE_CLOSE"));
    call("showBanner", true);
    frames();
    checkMarks("banner", 14, 10, false);
}

}  // namespace
}  // namespace ludo::adstest
