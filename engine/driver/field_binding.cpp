#include "engine/driver/field_binding.h"

#include <stdexcept>
#include <string>

#include "engine/driver/state_fields.h"

namespace eng {
namespace {

// The variable of a field, or null while its owner is absent.
template <class T>
std::function<T*()> locate(const FieldEntry& e, const std::function<void*()>& owner) {
    auto at = e.at;
    if (e.classWide) return [at]() { return static_cast<T*>(at(nullptr)); };
    if (!owner) throw std::invalid_argument("field '" + e.name + "' is an instance field: its owner is needed");
    return [at, owner]() -> T* {
        void* o = owner();
        return o ? static_cast<T*>(at(o)) : nullptr;
    };
}

template <class T, class Add>
void showScalar(const FieldEntry& e, const std::function<void*()>& owner, Add add) {
    auto var = locate<T>(e, owner);
    std::function<void(const T&)> set;
    if (!e.readOnly) set = [var](const T& v) {
        if (T* p = var()) *p = v;
    };
    add(e.driverPath(), [var] { T* p = var(); return p ? *p : T{}; }, set);
}

template <class E, class Add>
void showArray(const FieldEntry& e, const std::function<void*()>& owner, Add add) {
    // The entry gives the first element (of a C array or a std::array).
    auto var = locate<E>(e, owner);
    std::function<void(int, const E&)> set;
    if (!e.readOnly) set = [var](int i, const E& v) {
        if (E* p = var()) p[i] = v;
    };
    add(e.driverPath(), e.length, [var](int i) { E* p = var(); return p ? p[i] : E{}; }, set);
}

}  // namespace

void showFields(const std::vector<FieldEntry>& entries, std::function<void*()> owner) {
    namespace SF = StateFields;
    for (const auto& e : entries) {
        if (!e.shown) continue;
        switch (e.kind) {
        case FieldKind::Bool:
            showScalar<bool>(e, owner, [](const std::string& p, auto get, std::function<void(const bool&)> set) {
                std::function<void(bool)> s;
                if (set) s = [set](bool v) { set(v); };
                SF::addBool(p, get, s);
            });
            break;
        case FieldKind::Int:
            showScalar<int>(e, owner, [](const std::string& p, auto get, std::function<void(const int&)> set) {
                std::function<void(int)> s;
                if (set) s = [set](int v) { set(v); };
                SF::addInt(p, get, s);
            });
            break;
        case FieldKind::Float:
            showScalar<float>(e, owner, [](const std::string& p, auto get, std::function<void(const float&)> set) {
                std::function<void(float)> s;
                if (set) s = [set](float v) { set(v); };
                SF::addFloat(p, get, s);
            });
            break;
        case FieldKind::String:
            showScalar<std::string>(e, owner, [](const std::string& p, auto get, auto set) {
                SF::addString(p, get, set);
            });
            break;
        case FieldKind::IntArray:
            showArray<int>(e, owner, [](const std::string& p, int n, auto get, std::function<void(int, const int&)> set) {
                std::function<void(int, int)> s;
                if (set) s = [set](int i, int v) { set(i, v); };
                SF::addIntArray(p, n, get, s);
            });
            break;
        case FieldKind::StringArray:
            showArray<std::string>(e, owner, [](const std::string& p, int n, auto get, auto set) {
                SF::addStringArray(p, n, get, set);
            });
            break;
        case FieldKind::Long:
        case FieldKind::Strings:
        case FieldKind::Color:
        case FieldKind::Vec3:
            throw std::invalid_argument("field '" + e.name + "': longs, lists, colours and vectors are not shown");
        }
    }
}

}  // namespace eng
