#pragma once
// RequesterController: the parent object of the dialog kit. It carries the
// audio source on which the dialogs' button sounds play (as one-shots, so
// several may overlap; they do not follow the game's sound switch) and,
// when a font is set, gives that font to every text label below it.
//
// Scene values: "quickMessageSnd", "buttonSnd", "exitButtonSnd" (clip
// paths; "" or absent: none; an absent exit sound takes the button sound),
// "myFont" (font name), "closeButtonTextAdjust" [x, y] (local position of
// the text label of each "Button-Close"; (0, 0) moves nothing),
// "touchShield" (an object with a full-screen panel drawn below the
// dialogs, shown while one is open so that nothing under it takes the
// pointer) and
// "boardShields" (objects with a collider in front of the board's cameras,
// active while a dialog is open so that a touch never reaches the board),
// "fitHeight" (reference pixels: on a screen less tall than this, as a wide
// landscape window, every dialog is scaled down to fit; 0: never).
// By name: "playButtonSound", "playExitButtonSound", "playQuickMessageSound".
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gui/key_edges.h"

namespace eng {
class AudioSource;
class GameObject;
}  // namespace eng

namespace ludo {

class RequesterController : public eng::Component {
public:
    static inline RequesterController* instance = nullptr;

    eng::AudioClipRef quickMessageSnd;
    eng::AudioClipRef buttonSnd;
    eng::AudioClipRef exitButtonSnd;
    std::string myFont;
    eng::Vec2 closeButtonTextAdjust{0, 0};

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void playButtonSound();
    void playExitButtonSound();
    void playQuickMessageSound();
    // Gives `myFont` to every text label in the subtree of `tr`.
    void changeFontInTransforms(eng::GameObject* tr);

    eng::AudioSource* source() const { return source_; }

    // Modal dialogs register while they are visible; the shields are up
    // while any is. `onBack` is what the back key does to that dialog (its
    // close button's action); the one opened last gets the key, and the
    // press goes no further: neither its release nor the press reach the
    // screens under the dialog.
    static void holdShield(const void* owner, bool visible, std::function<void()> onBack = {});
    static bool shieldUp();

    // Clips played since the last call (tests observe the sounds by this).
    static std::vector<eng::AudioClipRef> drainPlayed();
    static void resetClassState();

private:
    void play(const eng::AudioClipRef& clip);
    void applyShields();
    void backKey();
    eng::gui::KeyClaim backKey_{eng::Key::Escape};
    eng::AudioSource* source_ = nullptr;
    std::string touchShieldName_;
    std::vector<std::string> boardShieldNames_;
    float fitHeight_ = 0;
};

}  // namespace ludo
