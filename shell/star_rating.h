#pragma once
// `StarRating` on the scene object "StarRating": the player gives the game
// one to five stars and the rating is posted to the game's web service.
//
// Star i (0..4) has its left edge at x0 + i × (texSize + space), with
// x0 = W/2 − (2 × space + 2.5 × texSize) (truncated); the chosen star is the
// last one whose left edge lies left of the pointer, fixed when the primary
// button is released. OK posts the form ("rating" = rating + 1, "id", "app")
// and closes the screen; Redo chooses again; Escape or the close button in
// the top-right corner leaves without rating.
// "rating" (1..5) and "ratingOK" ("True" delivered, "False" failed) are
// stored; a failed rating is posted again when the screen next starts, and
// a delivered one closes the screen as soon as it starts.
//
// Scene values: "starOn", "starOff", "rateBG" (pictures), "texSize",
// "space", "registerRatingUrl". By name: receiveFBUserId (text),
// submitRating, goMainMenu, wait.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/res/resources.h"

namespace eng::gui {
class Skin;
}

namespace ludo {

class StarRating : public eng::Component {
public:
    eng::TextureRef starOn, starOff, rateBG;
    int texSize = 96;
    int space = 10;
    int i = 0;
    std::string GameName = "GameNameHere";
    std::string registerRatingUrl;
    std::string userId;
    int x = 0, y = 0;
    int rating = 0;  // index of the chosen star; the rating value is rating + 1
    bool startRating = false;
    bool showRating = false;
    bool finishRating = false;
    std::shared_ptr<eng::gui::Skin> mySkin;
    int myScale = 1;

    static constexpr double kTimeoutSeconds = 5;

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void onEnable() override;
    void update() override;
    void onGUI() override;
    void onDestroy() override;

    void receiveFBUserId(const std::string& uid);
    void submitRating();
    void goMainMenu();
    void wait();

    // Left edge of star `index` on a screen `screenW` pixels wide.
    static int starLeft(int index, int screenW, int texSize, int space);
    // The star the pointer at `pointerX` chooses.
    static int starUnder(float pointerX, int screenW, int texSize, int space);
    // The close button, physical pixels (the screen is drawn unscaled).
    static eng::Rect closeButtonRect(float screenW, float scale);

    static StarRating* instance();
    static void registerState();

private:
    eng::Routine startRoutine_();
    eng::Routine submitRoutine();
    eng::Routine redoRoutine();
    bool started_ = false;
    bool restartPending_ = false;
};

}  // namespace ludo
