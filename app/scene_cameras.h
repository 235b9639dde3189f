#pragma once
// Camera helpers of the main scene.
//
// `BoardCameraFit` ("BoardCameraFit", on the board camera): the shell sets the
// camera's height from the screen's shape (8.6 x height / width); this widens
// or narrows the camera's vertical field of view every frame so that the
// square of half size "halfExtent" (default: the board and a margin) around
// the point below the camera fills the view in portrait and landscape alike.
// With "keepClearOf" it keeps the square out of the match screen's bands
// along the top and bottom edges ("board": the logo and the bottom bar;
// "colourChoice": the logo, the choice's label and BACK): the square then
// fits between them and, where it would reach into one, the camera moves
// along its up axis so that it sits between them. Where the field of view
// would have to exceed "maxFov" (a low camera on a landscape screen), the
// camera backs away along its view axis instead. Both moves are offsets
// that the fit takes back before it recomputes them, so the height the
// shell set stays the camera's own. While an ad banner is shown, the
// camera's viewport leaves the banner's strip out.
// Scene values: "halfExtent", "minFov", "maxFov", "keepClearOf", and
// "distance" for a camera that does not look down at the board (the
// distance to what it frames; 0: the camera's height above the board).
//
// `DiceCloseUp` ("DiceCloseUp", on the die's close-up camera): keeps the
// camera "height" above the die "target" (default "d6-0"), looking down, and
// keeps its viewport a square of "size" times the screen's shorter side in
// the top-right corner ("margin", "top": fractions of the screen), below the
// match screen's top band (the logo and the pause button). The match
// switches the camera's object on while a throw rolls.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class Camera;
class GameObject;
}  // namespace eng

namespace ludo {

// The vertical field of view (degrees) that shows a square of half size
// `halfExtent` at `distance` below a camera looking straight down, for a
// viewport of `aspect` (width / height).
float fitFieldOfView(float halfExtent, float distance, float aspect);

// Where a square of half size `halfExtent` at `distance` in front of a camera
// lands on a viewport of `width` x `height` pixels with bands `top` and
// `bottom` kept clear: the vertical field of view (degrees, at most
// `maxFov`), how far the camera backs away to stay within it, and how many
// pixels the square's centre lies below the viewport's centre.
struct BoardFraming {
    float fieldOfView = 60;
    float backAway = 0;
    float centreShift = 0;
    float pixelsPerUnit = 1;
};
BoardFraming frameBoard(float halfExtent, float distance, float width, float height, float top, float bottom,
                        float maxFov);

class BoardCameraFit : public eng::Component {
public:
    enum class KeepClear { None, Board, ColourChoice };
    float halfExtent = 5.25f;
    float minFov = 20, maxFov = 110;
    float distance = 0;
    KeepClear keepClearOf = KeepClear::None;
    void configure(const eng::Params& values) override;
    void start() override { fit(); }
    void update() override { fit(); }
    void fit();

private:
    eng::Vec3 offset_{};  // what the last fit moved the camera by
    eng::Rect baseRect_;  // the viewport the scene gave, before a banner's strip
    bool baseRectKept_ = false;
};

class DiceCloseUp : public eng::Component {
public:
    float height = 2.1f;
    float size = 0.34f;
    float margin = 0.03f;
    float top = 0.045f;
    void configure(const eng::Params& values) override;
    void start() override { follow(); }
    void update() override { follow(); }
    void follow();

private:
    std::string targetName_ = "d6-0";
    eng::GameObject* target_ = nullptr;
};

}  // namespace ludo
