#pragma once
// `GDPR_Controller` on the scene object "Panel-GDPR": the consent screen,
// built from retained-mode UI objects of the scene.
//
// Four panels: the first consent panel `gdprPanelNew` (the game's name, the
// accept switch, the start button, links to the terms of service and the
// privacy policy), `leanMorePanel` (its heading `learnHeader` shows the
// game's name for every "GAME", in the colour `colButtonEnabled`),
// `settingSharingPanel` (the advertising and support-and-analytics
// switches) and `startPanel` (hidden with the others, never shown).
//
//   start      the start button is disabled (colour `colButtonDisabled`);
//              the name label shows `gameName` in `colButtonEnabled`; the
//              stored switches "toggleStateAdvertisement" and
//              "toggleStateSupportAndAnalytics" (1) show on;
//   open       `showGDPRPanel(returnGO)`: `hideObjects` hidden, the pause
//              call (`pauseGameFunc` on `pauseGameGO`, true), the first panel;
//   accept     `toggleAcceptGDPR(true)` enables the start button for good;
//   advertise  `toggleAdvertisement(state)` stores the switch and sets the
//              ads service's consent at once through "AdsController";
//   close      `acceptClicked` / `buttonStartGame` ("START GAME"): objects
//              shown again, the pause call with false, panels hidden, and
//              `answerFromGDPRConsentRequester(true)` on `GDPRAdsControllerGO`.
//
// The panels keep a fixed design size and are scaled down to fit screens
// too short for them (landscape), so the screen reads well at every scale.
//
// By name: showGDPRPanel (object), tosClicked, privacyClicked, acceptClicked,
// buttonStartGame, buttonLeanMore, buttonPrivacySettings, buttonBack (the
// return buttons of the two inner panels), toggleAcceptGDPR (flag),
// toggleAdvertisement (flag), toggleSupportAndAnalytics (flag).
//
// Scene values: "gameName", "hideObjects" (names), "gdprPanelNew",
// "startPanel", "leanMorePanel", "settingSharingPanel", "startButton",
// "gameNameLabel", "learnHeader", "advertisementToggle",
// "supportAndAnalyticsToggle", "acceptToggle", "pauseGameGO" (object names),
// "pauseGameFunc", "colButtonDisabled", "colButtonEnabled" (RGBA floats),
// "termsOfServiceURL", "privacyPolicyURL" (http or https).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
namespace ui {
class UIButton;
class UILabel;
class UIToggle;
}  // namespace ui
}  // namespace eng

namespace ludo {

class GDPR_Controller : public eng::Component {
public:
    static constexpr const char* kAdvertisementKey = "toggleStateAdvertisement";
    static constexpr const char* kAnalyticsKey = "toggleStateSupportAndAnalytics";

    std::string gameName;
    std::vector<eng::GameObject*> hideObjects;
    eng::GameObject* gdprPanelNew = nullptr;
    eng::GameObject* startPanel = nullptr;
    eng::GameObject* leanMorePanel = nullptr;
    eng::GameObject* settingSharingPanel = nullptr;
    bool toggleStateBtnStart = true;
    bool toggleStateAdvertisement = false;
    bool toggleStateSupportAndAnalytics = false;
    eng::ui::UIButton* startButton = nullptr;
    eng::ui::UILabel* gameNameLabel = nullptr;
    eng::ui::UILabel* learnHeader = nullptr;
    eng::Color colButtonDisabled{0.6f, 0.6f, 0.6f, 1};
    eng::Color colButtonEnabled{0.13f, 0.55f, 0.25f, 1};
    eng::ui::UIToggle* advertisementToggle = nullptr;
    eng::ui::UIToggle* supportAndAnalyticsToggle = nullptr;
    eng::GameObject* GDPRAdsControllerGO = nullptr;
    eng::GameObject* pauseGameGO = nullptr;
    std::string pauseGameFunc;

    // Settings of this game: the two pages the links open.
    std::string termsOfServiceURL;
    std::string privacyPolicyURL;

    static GDPR_Controller* instance();

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void showGDPRPanel(eng::GameObject* returnGO);
    void tosClicked();
    void privacyClicked();
    void acceptClicked();
    void buttonStartGame();
    void buttonLeanMore();
    void buttonPrivacySettings();
    void buttonBack();
    void toggleAcceptGDPR(bool state);
    void toggleAdvertisement(bool state);
    void toggleSupportAndAnalytics(bool state);
    void hidePanels();
    void showHideObjects(bool show);
    void exit();

    // For the driver: open, the visible panel's name, the switches, the
    // start button.
    bool isOpen() const { return open_; }
    std::string visiblePanel() const;
    bool acceptOn() const;
    bool startEnabled() const;

    // Six upper-case hexadecimal digits RRGGBB of a colour.
    static std::string hexRGB(eng::Color c);
    // The heading with every "GAME" replaced by the coloured game name.
    static std::string markedHeader(const std::string& header, const std::string& rrggbb, const std::string& name);

    // The sheet of the screen's texts; each text object of the screen names
    // its key in the object value "textKey".
    static constexpr const char* kTextSheet = "ADS";

private:
    void resolve();
    void localize();
    struct Keyed {
        eng::Component* ui;
        std::string key;
    };
    std::vector<Keyed> keyed_;
    std::string language_;
    bool resolved_ = false;
    bool open_ = false;
    std::vector<std::string> hideNames_;
    std::string names_[11];
    eng::ui::UIToggle* acceptToggle_ = nullptr;
};

}  // namespace ludo
