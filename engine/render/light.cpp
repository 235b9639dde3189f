/*
 * Reads light settings and gathers the scene's lights into one Lighting in linear colour.
 * fromScene() starts from defaults() and replaces the ambient and the directional part separately,
 * each when the first light of its kind turns up. A scene with only an ambient light therefore
 * keeps the default key light and its shadow.
 */
#include "engine/render/light.h"

#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"

namespace eng {

void Light::configure(const Params& v) {
    // clang-format off
    static const FieldTable<Light> table = FieldTable<Light>()
        .param("color", &Light::color)
        .param("intensity", &Light::intensity)
        .param("groundColor", &Light::groundColor)
        .param("shadows", &Light::shadows)
        .param("shadowStrength", &Light::shadowStrength);
    // clang-format on
    table.configure(*this, v);
    // Any other word, or none, leaves the type unchanged.
    std::string t = v.getString("type");
    if (t == "ambient") type = LightType::Ambient;
    else if (t == "directional") type = LightType::Directional;
}

Vec3 Light::direction() const { return transform().rotation().rotate({0, 0, 1}).normalized(); }

Color toLinear(Color c) {
    // Squaring is the inverse of the square root at the end of the lit shader: 0.5 becomes 0.25.
    // The clamp limits the colour to 1, so brighter light has to come from the intensity, which is
    // applied afterwards. Alpha passes through.
    auto f = [](float v) { return clampf(v, 0, 1) * clampf(v, 0, 1); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

namespace {
Color scaled(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
}  // namespace

Lighting Lighting::defaults() {
    Lighting l;
    l.directionalCount = 1;
    // From the upper left front, tilted 50 degrees down: long enough shadows
    // to read chips and the die as solid, short enough not to hide squares.
    l.direction[0] = Quat::euler(50, 30, 0).rotate({0, 0, 1}).normalized();
    // The factor applies to linear light: green goes from 0.94 to 0.8836 and then to about 0.93.
    l.color[0] = scaled(toLinear({1.0f, 0.94f, 0.84f, 1}), 1.05f);
    l.ambientSky = scaled(toLinear({0.62f, 0.66f, 0.74f, 1}), 0.75f);
    l.ambientGround = scaled(toLinear({0.42f, 0.38f, 0.34f, 1}), 0.75f);
    l.shadowLight = 0;
    l.shadowStrength = 0.6f;
    return l;
}

Lighting Lighting::fromScene() {
    Lighting l = defaults();
    bool haveDirectional = false, haveAmbient = false;
    for (Light* light : Scene::current().findAll<Light>()) {
        if (light->type == LightType::Ambient) {
            // The first ambient light wipes the default ambient; later ones add to the sum.
            if (!haveAmbient) l.ambientSky = l.ambientGround = Color{0, 0, 0, 1};
            haveAmbient = true;
            Color sky = scaled(toLinear(light->color), light->intensity);
            Color ground = scaled(toLinear(light->groundColor), light->intensity);
            l.ambientSky = {l.ambientSky.r + sky.r, l.ambientSky.g + sky.g, l.ambientSky.b + sky.b, 1};
            l.ambientGround = {l.ambientGround.r + ground.r, l.ambientGround.g + ground.g, l.ambientGround.b + ground.b,
                               1};
            continue;
        }
        if (!haveDirectional) {
            // Drops the default key light together with its shadow, so a scene whose directional
            // lights cast no shadows ends up with none.
            l.directionalCount = 0;
            l.shadowLight = -1;
            haveDirectional = true;
        }
        // Lights beyond the limit are skipped, shadows included, but the loop goes on because
        // ambient lights may still follow.
        if (l.directionalCount >= kMaxDirectional) continue;
        int i = l.directionalCount++;
        l.direction[i] = light->direction();
        l.color[i] = scaled(toLinear(light->color), light->intensity);
        // The first gathered light with shadows keeps the role; later ones shine without casting
        // any.
        if (light->shadows && l.shadowLight < 0) {
            l.shadowLight = i;
            l.shadowStrength = clampf(light->shadowStrength, 0, 1);
        }
    }
    return l;
}

}  // namespace eng
