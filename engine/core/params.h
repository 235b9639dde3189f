#pragma once
// Scene values: the editor-set values of a component or object, read from
// the scene data file (numbers, flags, texts, lists, vectors, colours).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Params {
public:
    Params();
    ~Params();
    Params(const Params&);
    Params& operator=(const Params&);

    // Builds from the text of a JSON object; an invalid text gives no values
    // and returns false.
    bool parse(const std::string& jsonObjectText);

    bool has(const std::string& key) const;
    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    std::vector<std::string> getStrings(const std::string& key) const;
    std::vector<float> getFloats(const std::string& key) const;
    Vec3 getVec3(const std::string& key, Vec3 def = {}) const;
    Color getColor(const std::string& key, Color def = Color::white()) const;
    std::vector<std::string> keys() const;
    std::string dump() const;  // JSON text

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
