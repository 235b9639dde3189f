/*
 * Keeps one process-wide list of fields and wraps their typed getters and setters as JSON
 * functions. The add functions build a Field and hand it to put; the bind functions make getters
 * and setters over a plain pointer and go through the add functions. A JSON setter checks the
 * value first and returns false, without calling the typed setter, when it does not fit. The list
 * has no lock, so callers on several threads must take turns.
 */
#include "engine/driver/state_fields.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/driver/arguments.h"
#include "engine/driver/state_fields_json.h"

namespace eng {
namespace StateFields {
namespace {
// Built on first use, so a registration made during static initialisation finds the list ready.
std::vector<Field>& fields() {
    static std::vector<Field> f;
    return f;
}
// A whole number an int can hold (1.5 or 1e10 must not be cut down silently).
using driver_args::fitsInt;
// A path already present is replaced where it stands: registering b again after a, b, c keeps the
// order a, b, c but drops b's old getter and setter.
void put(Field f) {
    auto& all = fields();
    for (auto& e : all)
        if (e.path == f.path) {
            e = std::move(f);
            return;
        }
    all.push_back(std::move(f));
}
}  // namespace

// The live list, not a copy: adding or removing fields can invalidate references to its elements.
const std::vector<Field>& all() { return fields(); }

void addInt(const std::string& path, std::function<int()> get, std::function<void(int)> set) {
    Field f{path, [get] { return Json(get()); }, {}};
    // With no typed setter, f.set stays empty and the field is read-only.
    if (set)
        f.set = [set](const Json& v) {
            if (!fitsInt(v)) return false;
            set(v.get<int>());
            return true;
        };
    put(std::move(f));
}

void addFloat(const std::string& path, std::function<float()> get, std::function<void(float)> set) {
    Field f{path, [get] { return Json(get()); }, {}};
    if (set)
        f.set = [set](const Json& v) {
            // A finite float only: 1e39 or an overflowing literal would become infinity.
            if (!driver_args::fitsFloat(v)) return false;
            set(v.get<float>());
            return true;
        };
    put(std::move(f));
}

void addBool(const std::string& path, std::function<bool()> get, std::function<void(bool)> set) {
    Field f{path, [get] { return Json(get()); }, {}};
    if (set)
        f.set = [set](const Json& v) {
            // Numbers are refused too: 1 does not count as true, and get<bool> would throw on it.
            if (!v.is_boolean()) return false;
            set(v.get<bool>());
            return true;
        };
    put(std::move(f));
}

void addString(const std::string& path, std::function<std::string()> get, std::function<void(const std::string&)> set) {
    Field f{path, [get] { return Json(get()); }, {}};
    if (set)
        f.set = [set](const Json& v) {
            if (!v.is_string()) return false;
            set(v.get<std::string>());
            return true;
        };
    put(std::move(f));
}

namespace {
// Gives an array two ways to be written: set replaces the whole value, setAt one element. Both
// stay empty for a read-only array.
template <class T, class Check>
void addArray(const std::string& path, int n, std::function<T(int)> get, std::function<void(int, T)> set, Check check) {
    Field f{path,
            [n, get] {
                Json a = Json::array();
                for (int i = 0; i < n; ++i) a.push_back(get(i));
                return a;
            },
            {}};
    f.length = n;
    if (set) {
        f.set = [n, set, check](const Json& v) {
            // Length and elements are all checked before the first write, so a refused value
            // changes nothing: for n = 3, both [1, 2] and [1, 2, "x"] leave the array as it was.
            if (!v.is_array() || static_cast<int>(v.size()) != n) return false;
            for (const auto& e : v)
                if (!check(e)) return false;
            for (int i = 0; i < n; ++i) set(i, v[i].get<T>());
            return true;
        };
        // For n = 3 the indexes 0 to 2 pass; -1 and 3 return false.
        f.setAt = [n, set, check](int i, const Json& v) {
            if (i < 0 || i >= n || !check(v)) return false;
            set(i, v.get<T>());
            return true;
        };
    }
    put(std::move(f));
}
}  // namespace

void addIntArray(const std::string& path, int n, std::function<int(int)> get, std::function<void(int, int)> set) {
    addArray<int>(path, n, get, set, fitsInt);
}
void addStringArray(const std::string& path, int n, std::function<std::string(int)> get,
                    std::function<void(int, const std::string&)> set) {
    std::function<void(int, std::string)> s;
    // Adapts the by-reference setter to addArray's by-value one. Wrapped only if present, since a
    // lambda around an empty setter would make a read-only array look writable.
    if (set) s = [set](int i, std::string v) { set(i, v); };
    addArray<std::string>(path, n, get, s, [](const Json& e) { return e.is_string(); });
}

void addStringList(const std::string& path, std::function<std::vector<std::string>()> get) {
    put(Field{path, [get] { return Json(get()); }, {}});
}

// Only the pointer is kept, here and in the other bind functions: the variable must outlive the
// field, or the field be removed first.
void bindInt(const std::string& path, int* v) {
    addInt(
        path, [v] { return *v; }, [v](int x) { *v = x; });
}
void bindFloat(const std::string& path, float* v) {
    addFloat(
        path, [v] { return *v; }, [v](float x) { *v = x; });
}
void bindBool(const std::string& path, bool* v) {
    addBool(
        path, [v] { return *v; }, [v](bool x) { *v = x; });
}
void bindString(const std::string& path, std::string* v) {
    addString(
        path, [v] { return *v; }, [v](const std::string& x) { *v = x; });
}
void bindIntArray(const std::string& path, int* v, int n) {
    addIntArray(
        path, n, [v](int i) { return v[i]; }, [v](int i, int x) { v[i] = x; });
}
void bindStringArray(const std::string& path, std::string* v, int n) {
    addStringArray(
        path, n, [v](int i) { return v[i]; }, [v](int i, const std::string& x) { v[i] = x; });
}

// The added dot limits the match to whole path parts: "popup" removes "popup" and "popup.open" but
// leaves "popups".
void remove(const std::string& path) {
    auto& all = fields();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const Field& f) { return f.path == path || f.path.rfind(path + ".", 0) == 0; }),
              all.end());
}

// Exact paths only: with just "popup.open" registered, "popup" gives false.
bool has(const std::string& path) {
    for (const auto& f : fields())
        if (f.path == path) return true;
    return false;
}

std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& f : fields()) out.push_back(f.path);
    return out;
}

void clear() { fields().clear(); }

}  // namespace StateFields
}  // namespace eng
