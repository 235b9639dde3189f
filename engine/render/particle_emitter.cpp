/*
 * Simulates particles on the CPU: births by rate or burst, flight under gravity, and death by age.
 * update() feeds the frame time to simulate(), which calls spawn() for each whole particle owed;
 * burst() calls spawn() directly. sizeAt() and colorAt() derive the look from age alone, so
 * nothing about it is stored per particle.
 */
#include "engine/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/time.h"

namespace eng {

void ParticleEmitter::configure(const Params& v) {
    // clang-format off
    static const FieldTable<ParticleEmitter> table = FieldTable<ParticleEmitter>()
        .param("emit", &ParticleEmitter::emit)
        .param("rate", &ParticleEmitter::rate)
        .param("lifetime", &ParticleEmitter::lifetime)
        .param("speed", &ParticleEmitter::speed)
        .param("size", &ParticleEmitter::size)
        .param("endSize", &ParticleEmitter::endSize)
        .param("color", &ParticleEmitter::color)
        .param("endColor", &ParticleEmitter::endColor)
        .param("radius", &ParticleEmitter::radius)
        .param("velocity", &ParticleEmitter::velocity)
        .param("gravity", &ParticleEmitter::gravity)
        .param("maxParticles", &ParticleEmitter::maxParticles)
        .param("additive", &ParticleEmitter::additive)
        .param("layer", &ParticleEmitter::layer);
    // clang-format on
    table.configure(*this, v);
    // A name that matches none of these leaves the shape as it was.
    std::string s = v.getString("shape");
    if (s == "point") shape = EmitShape::Point;
    else if (s == "circle") shape = EmitShape::Circle;
    else if (s == "ring") shape = EmitShape::Ring;
    else if (s == "sphere") shape = EmitShape::Sphere;
    // Without a "seed" value the generator simply continues. setSeed() replaces 0 by 1, because
    // xorshift never leaves the state 0.
    if (v.has("seed")) setSeed(static_cast<std::uint32_t>(v.getInt("seed")));
}

float ParticleEmitter::random01() {
    // xorshift32: cheap, and seedable so runs repeat.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1; dividing all 32 bits could
    // round up to 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::spawn() {
    // At the limit the particle is dropped, not postponed: simulate() has already taken it off
    // owed_.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Vec3 local, out;
    switch (shape) {
        case EmitShape::Point: {
            // An even z and an even angle spread directions evenly over the sphere.
            float z = random01() * 2 - 1, a = random01() * 2 * kPi, r = std::sqrt(std::max(0.0f, 1 - z * z));
            out = {r * std::cos(a), z, r * std::sin(a)};
            break;
        }
        case EmitShape::Circle:
        case EmitShape::Ring: {
            float a = random01() * 2 * kPi;
            out = {std::cos(a), 0, std::sin(a)};
            // The square root spreads particles evenly by area: a draw of 0.25 lands at half the
            // radius, whose disc is a quarter of the whole.
            float r = shape == EmitShape::Ring ? radius : radius * std::sqrt(random01());
            local = out * r;
            break;
        }
        case EmitShape::Sphere: {
            float z = random01() * 2 - 1, a = random01() * 2 * kPi, r = std::sqrt(std::max(0.0f, 1 - z * z));
            out = {r * std::cos(a), z, r * std::sin(a)};
            // The cube root does the same by volume: 0.125 lands at half the radius.
            local = out * (radius * std::cbrt(random01()));
            break;
        }
    }
    const Transform& t = transform();
    Quat q = t.rotation();
    Particle p;
    p.position = t.transformPoint(local);
    // Only the rotation is applied, so the object's scale does not change the speed.
    p.velocity = q.rotate(out * speed + velocity);
    // Kept above zero because sizeAt() and colorAt() divide by it.
    p.lifetime = std::max(0.01f, lifetime);
    particles_.push_back(p);
}

void ParticleEmitter::burst(int n) {
    for (int i = 0; i < n; ++i) spawn();
}

void ParticleEmitter::clearParticles() {
    particles_.clear();
    owed_ = 0;
}

// Moves and removes old particles before adding new ones, so the dead make room under maxParticles
// and newborns start at age 0 on the shape.
void ParticleEmitter::simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());
    if (emit && rate > 0) {
        // At rate 20 and 60 frames a second each frame adds a third, so a particle is born about
        // every third frame; a long frame can owe several at once.
        owed_ += rate * dt;
        while (owed_ >= 1) {
            owed_ -= 1;
            spawn();
        }
    } else {
        owed_ = 0;
    }
}

void ParticleEmitter::update() { simulate(Time::deltaTime); }

void ParticleEmitter::onDisable() { clearParticles(); }

float ParticleEmitter::sizeAt(const Particle& p) const {
    float t = clampf(p.age / p.lifetime, 0, 1);
    // With size 0.2 and endSize 0, a particle at half its life measures 0.1; with endSize -1 it
    // stays at 0.2.
    return lerpf(size, endSize < 0 ? size : endSize, t);
}

Color ParticleEmitter::colorAt(const Particle& p) const {
    float t = clampf(p.age / p.lifetime, 0, 1);
    return {lerpf(color.r, endColor.r, t), lerpf(color.g, endColor.g, t), lerpf(color.b, endColor.b, t),
            lerpf(color.a, endColor.a, t)};
}

}  // namespace eng
