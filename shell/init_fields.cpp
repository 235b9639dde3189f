// The shell's fields in the automation driver's `state` object.
#include "engine/driver/state_fields.h"
#include "engine/locale/localization.h"
#include "shell/init.h"

namespace ludo {

void _init::registerState() {
    using namespace eng::StateFields;
    using S = InitState;
    bindBool("showMainMenu", &S::showMainMenu);
    bindBool("gameIsPlaying", &S::gameIsPlaying);
    bindBool("selectPlayers", &S::selectPlayers);
    bindInt("playerMenuStep", &S::playerMenuStep);
    bindInt("playerMenuStepCount", &S::playerMenuStepCount);
    bindInt("players", &S::players);
    bindStringArray("playerName", S::playerName, 5);
    bindIntArray("GCPlayerStatus", S::GCPlayerStatus.data(), 4);
    bindStringArray("GCPlayerAlias", S::GCPlayerAlias, 4);
    bindStringArray("GCPlayerIds", S::GCPlayerIds, 4);
    bindString("GCMyAlias", &S::GCMyAlias);
    bindString("GCMyId", &S::GCMyId);
    bindInt("GCcurPlayer", &S::GCcurPlayer);
    bindBool("showSettings", &S::showSettings);
    bindBool("showLanguageSelector", &S::showLanguageSelector);
    bindBool("showPanelUI", &S::showPanelUI);
    bindBool("showExternalGUI", &S::showExternalGUI);
    bindBool("showUserDialogue", &S::showUserDialogue);
    bindBool("masterGUITrigger", &S::masterGUITrigger);
    bindBool("chatEnable", &S::chatEnable);
    bindInt("showChatMessage", &S::showChatMessage);
    bindString("chatMessage", &S::chatMessage);
    bindBool("showInputChat", &S::showInputChat);
    bindBool("onOffSwitch", &S::onOffSwitch);
    bindBool("onOffSwitch2", &S::onOffSwitch2);
    bindFloat("musicSlider", &S::musicSlider);
    bindFloat("soundSlider", &S::soundSlider);
    bindFloat("myScale", &S::myScale);
    bindFloat("scaleFactor", &S::scaleFactor);
    bindFloat("screenW", &S::screenW);
    bindFloat("screenH", &S::screenH);
    bindBool("isPortrait", &S::isPortrait);
    bindInt("launchCount", &S::launchCount);
    bindBool("DebugMode", &S::DebugMode);
    bindBool("popup.open", &S::showPopupWindow);
    bindString("popup.text", &S::popupText);
    bindString("popup.yesRoutine", &S::popupYesRoutine);

    // The statistics screen and the stored figures it shows (read from the
    // store at each look, as the screen reads them).
    addBool(
        "statistics.open", [] { return instance() && instance()->statistics.open; },
        [](bool v) {
            if (instance()) instance()->statistics.open = v;
        });
    using St = DeviceStatistics;
    addInt("statistics.played", [] { return St::load().played(); });
    addInt("statistics.won", [] { return St::load().won(); });
    addIntArray("statistics.playedComputer", 3, [](int k) { return St::load().playedComputer[k]; });
    addIntArray("statistics.wonComputer", 3, [](int k) { return St::load().wonComputer[k]; });
    addInt("statistics.playedLocal", [] { return St::load().playedLocal; });
    addInt("statistics.playedOnline", [] { return St::load().playedOnline; });
    addInt("statistics.wonOnline", [] { return St::load().wonOnline; });
    addInt("statistics.captures", [] { return St::load().captures; });
    addFloat("statistics.averageSeconds", [] { return static_cast<float>(St::load().averageSeconds()); });
    addIntArray("statistics.faces", 6, [](int k) { return static_cast<int>(St::load().faces[k]); });
    addInt("statistics.throws", [] { return static_cast<int>(St::load().fairness().throws); });
    addFloat("statistics.chiSquare", [] { return static_cast<float>(St::load().fairness().chiSquare); });
    addFloat("statistics.pValue", [] { return static_cast<float>(St::load().fairness().pValue); });
    addString("statistics.verdict", [] { return StatisticsScreen::verdictText(St::load().fairness()); });

    // Instance fields: read false (writes ignored) while no shell is in the scene.
    addBool(
        "showInstructions", [] { return instance() && instance()->showInstructions; },
        [](bool v) {
            if (instance()) instance()->showInstructions = v;
        });
    addBool(
        "showShare", [] { return instance() && instance()->showShare; },
        [](bool v) {
            if (instance()) instance()->showShare = v;
        });
    addString(
        "news.newsText", [] { return instance() ? instance()->newsText : std::string(); },
        [](const std::string& v) {
            if (instance()) instance()->newsText = v;
        });
    addString(
        "news.newsTextTargetURL", [] { return instance() ? instance()->newsTextTargetURL : std::string(); },
        [](const std::string& v) {
            if (instance()) instance()->newsTextTargetURL = v;
        });
    addString(
        "language", [] { return eng::Localization::currentLanguage(); },
        [](const std::string& code) { eng::Localization::setLanguage(code); });
}

}  // namespace ludo
