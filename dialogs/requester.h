#pragma once
// What every dialog of the kit shares: the panel, the caller's target and
// method, the opening and closing animations and the rule for answering.
//
// A dialog is one component on its own scene object; the object's first
// child is its panel (`container`), and everything visible belongs to the
// panel. A caller opens it with the kind's `Show`, passing a target object
// and a method name when it wants an answer; the answer is one by-name call
// of that method on the target.
//
// Two animation styles:
//   panel-scaled (information, yes/no, menu): the panel grows from
//     (0.1, 0.1, 1) to 1 in 0.6 s ("easeOutBack"); `exit` clears the target,
//     then shrinks it to 0 in 0.4 s ("easeInQuad") and `hideRequester` hides it;
//   object-scaled (text input, countdown, quit game): the kind's own object
//     grows from (0.1, 0.1, 0.1) to 1 in 0.6 s; `closeRequester` shrinks it
//     back to 0.1 in 0.3 s and `endCloseRequester` hides the panel, the
//     target kept.
// A `Show` during the closing animation replaces that animation: the dialog
// ends open and answers the new caller. Button presses during the closing
// animation are ignored, so a double tap answers once.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/value.h"
#include "engine/tween/tween.h"

namespace eng {
class GameObject;
class Params;
namespace ui {
class UILabel;
}
}  // namespace eng

namespace ludo {

enum class DialogPhase { Hidden, Opening, Open, Closing };
const char* dialogPhaseName(DialogPhase p);  // "hidden", "opening", "open", "closing"

enum class DialogStyle { PanelScaled, ObjectScaled };

// The animation request last built (the named arguments of a tween).
struct TweenRequest {
    enum class Kind { Scale, Move } kind = Kind::Scale;
    eng::GameObject* object = nullptr;
    eng::Vec3 to;    // "scale" or "position"
    float time = 0;  // seconds
    bool islocal = true;
    std::string easetype;
    eng::GameObject* oncompletetarget = nullptr;
    std::string oncomplete;  // empty: nothing is called at the end
};
// Starts the tween the request describes.
eng::TweenId runTween(const TweenRequest& ht);

// Whether the object is still a live object of the current scene.
bool liveObject(const eng::GameObject* obj);
// The first object called `name` below `root` (depth first), or null.
eng::GameObject* findBelow(eng::GameObject* root, const std::string& name);
// The label on the object called `name` below `root` (a scene-set field).
eng::ui::UILabel* labelBelow(eng::GameObject* root, const std::string& name);
void setLabel(eng::ui::UILabel* label, const std::string& text);
std::string labelText(const eng::ui::UILabel* label);
// A text of the game's texts (sheet "INIT").
std::string dialogText(const std::string& key);

class Requester : public eng::Component {
public:
    eng::GameObject* container = nullptr;  // the panel
    eng::GameObject* returnGO = nullptr;
    std::string returnFunc;
    TweenRequest ht;

    DialogPhase phase() const;
    bool isOpen() const { return phase() != DialogPhase::Hidden; }
    DialogStyle style() const { return style_; }
    // The object the animations scale: the panel or the kind's own object.
    eng::GameObject* animated() const;

    void start() override { resolve(); }
    void onDestroy() override;

protected:
    explicit Requester(DialogStyle style) : style_(style) {}

    // Single instance: true when this component is the kind's instance
    // (it takes its first child as the panel); otherwise it removes itself.
    template <class T>
    bool claimInstance(T*& instance) {
        if (instance && instance != this) {
            destroySelf();
            return false;
        }
        instance = static_cast<T*>(this);
        takePanel();
        return true;
    }
    virtual void releaseInstance() = 0;
    // The back key while this dialog is the one on top: what its close
    // button does (its No, Ok or close), or nothing for a dialog without one.
    virtual void backKey() {}
    // Looks up the scene-set fields (labels and such below the object) once
    // the scene's components are all there: at start, or at the first Show
    // when that comes earlier.
    void resolve() {
        if (resolved_) return;
        resolved_ = true;
        findFields();
    }
    virtual void findFields() {}

    void storeTarget(eng::GameObject* go, const std::string& func);
    // The size rule: a dimension above 0 replaces the panel's, 0 keeps it;
    // both 0 keep the size.
    void applySize(float width, float height);
    // Shows the panel and starts the opening animation of the kind's style.
    void open();
    // The closing animation of the kind's style (panel style: target cleared first).
    void close();
    // End of the closing animation: the panel hidden.
    void hidePanel();
    // A dialog on its way out takes no more presses: a second tap during the
    // closing animation must not answer (or sound) a second time.
    bool closing() const { return phase() == DialogPhase::Closing; }
    // Calls the target's method with the answer when a target and a method
    // are set and (when `needActive`) the target is active in the scene.
    void answer(const eng::Value& value, bool needActive) const;
    // The controller's sounds (skipped when the scene has none).
    void buttonSound() const;
    void exitSound() const;

private:
    void takePanel();
    DialogStyle style_;
    DialogPhase phase_ = DialogPhase::Hidden;
    eng::TweenId tween_ = 0;
    bool resolved_ = false;
};

}  // namespace ludo
