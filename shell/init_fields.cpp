// The shell's fields: the component's table, and all of them in the
// automation driver's `state` object.
#include "engine/driver/field_binding.h"
#include "engine/driver/state_fields.h"
#include "engine/locale/localization.h"
#include "shell/init.h"

namespace ludo {

// Ties the shell's field names to its members and publishes them to the automation driver.
// fields() builds one table and hands out a reference to it; registerState() passes that table on
// together with a getter for the current shell. The statistics and the language are added by hand
// as pairs of small functions, because they are not plain members of the shell. Nothing is copied
// at registration: values are fetched when the driver asks.
const eng::FieldTable<_init>& _init::fields() {
    using I = _init;
    // A function-local static, so the chain runs once, at the first call, and the reference stays
    // valid afterwards. show() takes no member and belongs to the entry just before it, so move
    // the two together.
    static const eng::FieldTable<I> table = eng::FieldTable<I>()
                                                // In the driver's reply, in this order:
                                                .state("showInstructions", &I::showInstructions)
                                                .show()
                                                .param("showShare", &I::showShare)
                                                .show()
                                                .state("newsText", &I::newsText)
                                                .show("news.newsText")
                                                .state("newsTextTargetURL", &I::newsTextTargetURL)
                                                .show("news.newsTextTargetURL")
                                                // The scene's values (picture paths and the boards: configure()):
                                                .param("AppName", &I::AppName)
                                                .param("AndroidID", &I::AndroidID)
                                                .param("universalID", &I::universalID)
                                                .param("appVersion", &I::appVersion)
                                                .param("matrixAngle", &I::matrixAngle)
                                                .param("OnOffSwitch2Enable", &I::OnOffSwitch2Enable)
                                                .param("max1SwitchATimeEnable", &I::max1SwitchATimeEnable)
                                                .param("singlePlayerEnable", &I::singlePlayerEnable)
                                                .param("maxNameSize", &I::maxNameSize)
                                                .param("bgTransparency", &I::bgTransparency)
                                                .param("frameColor", &I::frameColor)
                                                .param("pauseButtonShowLeftSide", &I::pauseButtonShowLeftSide)
                                                .param("pauseButtonShowLower", &I::pauseButtonShowLower)
                                                .param("ratingPanelObject", &I::ratingPanelName_)
                                                .param("fpsText", &I::fpsTextName_)
                                                .param("newsURL", &I::newsURL)
                                                .param("showNewsBox", &I::showNewsBox)
                                                .param("KavrenBanner", &I::bannerName_);
    return table;
}

// The functions registered here capture no shell. They ask instance() at each call, so they stay
// usable when the shell is destroyed or replaced.
void _init::registerState() {
    using namespace eng::StateFields;
    eng::showFields(InitState::fields);

    // The statistics screen and the stored figures it shows (read from the
    // store at each look, as the screen reads them).
    addBool(
        "statistics.open", [] { return instance() && instance()->statistics.open; },
        [](bool v) {
            // Sets the flag and nothing more. The click sound and the banner calls belong to the
            // menu button and drawStatistics(), so a write from the driver runs neither.
            if (instance()) instance()->statistics.open = v;
        });
    using St = DeviceStatistics;
    // Each getter loads the record again, so two figures read one after the other come from two
    // separate loads.
    addInt("statistics.played", [] { return St::load().played(); });
    addInt("statistics.won", [] { return St::load().won(); });
    // k indexes the array directly, so the count given here must not exceed the array's size in
    // DeviceStatistics.
    addIntArray("statistics.playedComputer", 3, [](int k) { return St::load().playedComputer[k]; });
    addIntArray("statistics.wonComputer", 3, [](int k) { return St::load().wonComputer[k]; });
    addInt("statistics.playedLocal", [] { return St::load().playedLocal; });
    addInt("statistics.playedOnline", [] { return St::load().playedOnline; });
    addInt("statistics.wonOnline", [] { return St::load().wonOnline; });
    addInt("statistics.captures", [] { return St::load().captures; });
    addFloat("statistics.averageSeconds", [] { return static_cast<float>(St::load().averageSeconds()); });
    addIntArray("statistics.faces", 6, [](int k) { return static_cast<int>(St::load().faces[k]); });
    // The fairness test is worked out anew from a fresh load for this figure and for each of the
    // next three.
    addInt("statistics.throws", [] { return static_cast<int>(St::load().fairness().throws); });
    addFloat("statistics.chiSquare", [] { return static_cast<float>(St::load().fairness().chiSquare); });
    addFloat("statistics.pValue", [] { return static_cast<float>(St::load().fairness().pValue); });
    addString("statistics.verdict", [] { return StatisticsScreen::verdictText(St::load().fairness()); });

    // Instance fields: read false or empty (writes ignored) while no shell is in the scene.
    eng::showFields<_init>(fields(), [] { return instance(); });
    // A write only calls setLanguage. The language selector also sets curLanguage, stores the code
    // and rebuilds the instruction text, steps that are not taken here.
    addString(
        "language", [] { return eng::Localization::currentLanguage(); },
        [](const std::string& code) { eng::Localization::setLanguage(code); });
}

}  // namespace ludo
