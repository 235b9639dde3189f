#pragma once
// ParticleEmitter component: soft round sprites that are born at a rate (or
// in bursts) on a shape around the object, fly, fade and die.
//
// Simulation runs in update(), headless too: a few hundred particles cost
// microseconds, and it keeps the bookkeeping (alive count, emitting) the same
// with and without a window. Particles live in world space, so moving the
// emitter does not drag those already born. They are drawn as camera-facing
// quads, additively by default (glows), alpha-blended otherwise.
//
// Shapes, in the object's local space: Point; Circle (a filled disc in the
// local X-Z plane), Ring (its rim), both of `radius` and flying outwards in
// that plane; Sphere (inside a ball of `radius`, flying outwards).
//
// Scene values ("ParticleEmitter"): "emit", "rate", "lifetime", "speed",
// "size", "endSize", "color", "endColor", "shape" ("point" | "circle" |
// "ring" | "sphere"), "radius", "velocity" [x,y,z] (local, added to every
// particle), "gravity", "maxParticles", "additive", "layer", "seed".
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

enum class EmitShape { Point, Circle, Ring, Sphere };

struct Particle {
    Vec3 position, velocity;
    float age = 0, lifetime = 1;
};

class ParticleEmitter : public Component {
public:
    bool emit = true;
    float rate = 20;        // particles per second while `emit` is on
    float lifetime = 1.0f;  // seconds
    float speed = 1.0f;
    float size = 0.2f;   // world size at birth
    float endSize = -1;  // at death; negative: same as size
    Color color{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    EmitShape shape = EmitShape::Point;
    float radius = 0.5f;
    Vec3 velocity{};    // local, added to the shape's outward speed
    float gravity = 0;  // world units per second squared, downwards
    int maxParticles = 500;
    bool additive = true;
    int layer = 0;

    void configure(const Params& values) override;
    void update() override;
    void onDisable() override;

    // Emits n particles at once, whatever `emit` says.
    void burst(int n);
    // Removes every particle (and the fraction of one owed by the rate).
    void clearParticles();
    // Advances the simulation by dt seconds (update() uses the frame time).
    void simulate(float dt);
    void setSeed(std::uint32_t seed) { rng_ = seed ? seed : 1; }

    int aliveCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Size and colour of a particle at its age.
    float sizeAt(const Particle& p) const;
    Color colorAt(const Particle& p) const;

private:
    void spawn();
    float random01();
    std::vector<Particle> particles_;
    float owed_ = 0;  // fraction of a particle carried to the next frame
    std::uint32_t rng_ = 0x9e3779b9u;
};

}  // namespace eng
