/*
 * Turns table entries into StateFields registrations. For a shown entry, showFields picks the
 * template matching its kind; locate builds a closure that finds the variable, and the getter and
 * setter wrapped around it go to the matching add overload. Registering reads no variable: the
 * closures look it up again at each access, so they follow an owner that comes and goes.
 */
#include "engine/driver/field_binding.h"

#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/driver/state_fields.h"

namespace eng {
namespace {

// How StateFields takes a value of T: texts by reference, the rest by value.
template <class T>
using Arg = std::conditional_t<std::is_same_v<T, std::string>, const std::string&, T>;

// The overloads are told apart by the exact std::function type. Callers therefore wrap the getter
// in std::function<T()> first, as a bare lambda returning int would fit the bool, int and float
// versions alike.
void add(const std::string& p, std::function<bool()> g, std::function<void(bool)> s) { StateFields::addBool(p, g, s); }
void add(const std::string& p, std::function<int()> g, std::function<void(int)> s) { StateFields::addInt(p, g, s); }
void add(const std::string& p, std::function<float()> g, std::function<void(float)> s) {
    StateFields::addFloat(p, g, s);
}
void add(const std::string& p, std::function<std::string()> g, std::function<void(const std::string&)> s) {
    StateFields::addString(p, g, s);
}
void add(const std::string& p, int n, std::function<int(int)> g, std::function<void(int, int)> s) {
    StateFields::addIntArray(p, n, g, s);
}
void add(const std::string& p, int n, std::function<std::string(int)> g,
         std::function<void(int, const std::string&)> s) {
    StateFields::addStringArray(p, n, g, s);
}

// The variable of a field (an array's first element), or null while its
// owner is absent.
template <class T>
std::function<T*()> locate(const FieldEntry& e, const std::function<void*()>& owner) {
    // Copied out of the entry, so the closures don't depend on the table living on.
    auto at = e.at;
    if (e.classWide) return [at]() { return static_cast<T*>(at(nullptr)); };
    // Thrown while registering, not at the first read.
    if (!owner) throw std::invalid_argument("field '" + e.name + "' is an instance field: its owner is needed");
    return [at, owner]() -> T* {
        void* o = owner();
        return o ? static_cast<T*>(at(o)) : nullptr;
    };
}

template <class T>
void showScalar(const FieldEntry& e, const std::function<void*()>& owner) {
    auto var = locate<T>(e, owner);
    // Left empty for a read-only field, which StateFields takes as having no setter.
    std::function<void(Arg<T>)> set;
    if (!e.readOnly)
        set = [var](Arg<T> v) {
            if (T* p = var()) *p = v;
        };
    add(e.driverPath(), std::function<T()>([var] {
            T* p = var();
            return p ? *p : T{};
        }),
        set);
}

// The variable found is element 0, and p[i] is not range-checked here: addArray in
// state_fields.cpp keeps i within 0 to length - 1, so e.length must not exceed the real array.
template <class E>
void showArray(const FieldEntry& e, const std::function<void*()>& owner) {
    auto var = locate<E>(e, owner);
    std::function<void(int, Arg<E>)> set;
    if (!e.readOnly)
        set = [var](int i, Arg<E> v) {
            if (E* p = var()) p[i] = v;
        };
    add(e.driverPath(), e.length, std::function<E(int)>([var](int i) {
            E* p = var();
            return p ? p[i] : E{};
        }),
        set);
}

}  // namespace

void showFields(const std::vector<FieldEntry>& entries, std::function<void*()> owner) {
    for (const auto& e : entries) {
        if (!e.shown) continue;
        switch (e.kind) {
            case FieldKind::Bool: showScalar<bool>(e, owner); break;
            case FieldKind::Int: showScalar<int>(e, owner); break;
            case FieldKind::Float: showScalar<float>(e, owner); break;
            case FieldKind::String: showScalar<std::string>(e, owner); break;
            case FieldKind::IntArray: showArray<int>(e, owner); break;
            case FieldKind::StringArray: showArray<std::string>(e, owner); break;
            // Reached only by entries marked shown. The throw ends the loop, and the fields
            // registered before it stay.
            case FieldKind::Long:
            case FieldKind::Strings:
            case FieldKind::Color:
            case FieldKind::Vec3:
                throw std::invalid_argument("field '" + e.name + "': longs, lists, colours and vectors are not shown");
        }
    }
}

}  // namespace eng
