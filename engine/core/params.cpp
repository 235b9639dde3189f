/*
 * Keeps one JSON object behind a private struct, so callers never see the JSON library. parse()
 * replaces the whole content; the typed getters look a key up, check the stored type and fall back
 * to the caller's default instead of throwing. The vector and colour getters build on getFloats()
 * and share its filtering.
 */
#include "engine/core/params.h"

#include <nlohmann/json.hpp>

namespace eng {

struct Params::Impl {
    nlohmann::json j = nlohmann::json::object();
};

Params::Params() : impl_(std::make_unique<Impl>()) {}
Params::~Params() = default;
// Copies the whole JSON tree, so two Params never share data. Declaring this rules out an implicit
// move: std::move copies too, and impl_ is never left null.
Params::Params(const Params& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
Params& Params::operator=(const Params& o) {
    if (this != &o) *impl_ = *o.impl_;
    return *this;
}

bool Params::parse(const std::string& text) {
    // The last argument turns exceptions off: bad text comes back as a discarded value.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        impl_->j = nlohmann::json::object();
        return false;
    }
    impl_->j = std::move(j);
    return true;
}

bool Params::has(const std::string& key) const { return impl_->j.contains(key); }

bool Params::getBool(const std::string& key, bool def) const {
    auto it = impl_->j.find(key);
    if (it == impl_->j.end()) return def;
    if (it->is_boolean()) return it->get<bool>();
    // Any nonzero number counts as true, while a text such as "true" gives def.
    if (it->is_number()) return it->get<double>() != 0;
    return def;
}

int Params::getInt(const std::string& key, int def) const {
    auto it = impl_->j.find(key);
    if (it == impl_->j.end() || !it->is_number()) return def;
    // The cast cuts fractions toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(it->get<double>());
}

float Params::getFloat(const std::string& key, float def) const {
    auto it = impl_->j.find(key);
    if (it == impl_->j.end() || !it->is_number()) return def;
    return it->get<float>();
}

std::string Params::getString(const std::string& key, const std::string& def) const {
    auto it = impl_->j.find(key);
    if (it == impl_->j.end() || !it->is_string()) return def;
    return it->get<std::string>();
}

std::vector<std::string> Params::getStrings(const std::string& key) const {
    std::vector<std::string> out;
    auto it = impl_->j.find(key);
    if (it == impl_->j.end() || !it->is_array()) return out;
    for (const auto& e : *it)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

std::vector<float> Params::getFloats(const std::string& key) const {
    std::vector<float> out;
    auto it = impl_->j.find(key);
    if (it == impl_->j.end() || !it->is_array()) return out;
    // Entries that are not numbers drop out and later ones move up: [1, "x", 3] gives two floats,
    // so getVec3() then returns its default.
    for (const auto& e : *it)
        if (e.is_number()) out.push_back(e.get<float>());
    return out;
}

Vec3 Params::getVec3(const std::string& key, Vec3 def) const {
    auto f = getFloats(key);
    if (f.size() < 3) return def;
    return {f[0], f[1], f[2]};
}

Color Params::getColor(const std::string& key, Color def) const {
    auto f = getFloats(key);
    if (f.size() < 3) return def;
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

std::vector<std::string> Params::keys() const {
    std::vector<std::string> out;
    // The library's default object type is sorted, so keys come in alphabetical order, not in the
    // order of the text.
    for (auto it = impl_->j.begin(); it != impl_->j.end(); ++it) out.push_back(it.key());
    return out;
}

std::string Params::dump() const { return impl_->j.dump(); }

}  // namespace eng
