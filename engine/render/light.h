#pragma once
// Light component. A directional light shines along its transform's +Z; an
// ambient light lights everything evenly from a sky colour above and a ground
// colour below (its transform is ignored).
//
// The first directional light with `shadows` casts a shadow map over the part
// of the scene that the cameras see. With no light in the scene the renderer
// uses its default: a warm key light from the upper left front with shadows
// and a soft blue-grey ambient (see Lighting::defaults()).
//
// Scene values ("Light"): "type" ("directional" | "ambient"), "color",
// "intensity", "groundColor", "shadows", "shadowStrength".
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

enum class LightType { Directional, Ambient };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.95f, 0.86f, 1};
    float intensity = 1.0f;
    Color groundColor{0.30f, 0.27f, 0.24f, 1};  // ambient only
    bool shadows = true;                        // directional only
    float shadowStrength = 0.65f;               // 0 none .. 1 black

    void configure(const Params& values) override;
    Vec3 direction() const;  // world direction the light travels
};

// The lighting of a frame, gathered from the scene's lights.
struct Lighting {
    static constexpr int kMaxDirectional = 2;
    int directionalCount = 0;
    Vec3 direction[kMaxDirectional];  // direction the light travels
    Color color[kMaxDirectional];     // colour x intensity (linear)
    Color ambientSky, ambientGround;  // linear
    int shadowLight = -1;             // index into direction[], -1 for none
    float shadowStrength = 0;

    static Lighting defaults();
    // Defaults replaced by whatever lights are active in the current scene.
    static Lighting fromScene();
};

// Display colour to linear light, with the renderer's gamma of 2 (see the lit shader).
Color toLinear(Color c);

}  // namespace eng
