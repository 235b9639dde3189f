#pragma once
// Field tables: a component, or a struct of class-wide state, declares each
// of its fields once (its name, its variable, and so its type, and its
// default) and the table does what used to be written out by hand for every
// field:
//   configure(owner, values)  reads the fields from the scene data (Params)
//   reset(owner)              puts the fields back to their defaults (a fresh run)
//   showFields(table, owner)  shows the fields marked show() in the driver's
//                             `state` reply and lets `set` write them
//                             (engine/driver/field_binding.h)
//
// A component's scene values, declared where configure() reads them:
//   static const eng::FieldTable<Camera> table = eng::FieldTable<Camera>()
//       .param("fieldOfView", &Camera::fieldOfView)
//       .param("near", &Camera::nearClip)        // the scene key is not the member's name
//       .param("depth", &Camera::depth, 0.0f);   // a default that is not the initialiser
//   table.configure(*this, values);
// Class-wide state, its reset and what the driver shows of it:
//   inline const eng::FieldTable<> State::fields = eng::FieldTable<>()
//       .state("showMainMenu", &showMainMenu).show()
//       .state("popupText", &popupText).show("popup.text")
//       .param("DebugMode", &DebugMode).show()
//       .shown("players", &players)               // reset by its own owner
//       .state("focusChip", &focusChip).show().readOnly();
//
// Kinds of entry:
//   param   read by configure() from the scene key `name`, and reset
//   state   not in the scene data; reset
//   shown   only in the driver; another owner sets and resets it
// A field is an instance member (a member pointer, also of a base class, or a
// function that returns it) or class-wide (a pointer to a static variable);
// a table may hold both, and the driver's order is the table's order.
//
// Defaults. A field declared with a default: configure() writes the default
// when the scene has no usable value, reset() writes it. Without one,
// configure() keeps the value the field holds (its initialiser, on a fresh
// component), reset() leaves an instance field alone and gives a class-wide
// one the value it held when the table was made. So the variable's
// initialiser is the one place its default is written, provided the table is
// made during static initialisation: a static data member or namespace-scope
// variable defined after the variables, never a function-local static.
//
// Bad values from the scene data are handled as Params does (params.h): a
// missing key or a value of the wrong kind gives the default, a number is
// cut to an int, a number reads as a flag (non-zero: true). Arrays (of ints
// or texts) are state or shown only; colours, vectors, longs and lists of
// texts are not shown.
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/params.h"

namespace eng {

// What a field holds, for code that shows fields without knowing their types.
enum class FieldKind { Bool, Int, Long, Float, String, Strings, Color, Vec3, IntArray, StringArray };

enum class FieldEntryKind { Param, State, Shown };

// One declared field with its type erased (see FieldTable for the typed side).
struct FieldEntry {
    std::string name;  // scene key (params) and, unless shownAs says otherwise, driver path
    FieldKind kind = FieldKind::Int;
    FieldEntryKind entry = FieldEntryKind::Param;
    int length = 0;          // elements of an array field
    bool classWide = false;  // a static variable: needs no owner
    bool shown = false;      // in the driver's state
    std::string shownAs;     // the driver path when it is not the name
    bool readOnly = false;   // the driver's `set` refuses it
    // The variable in `owner` (ignored by a class-wide field), of the type
    // that `kind` names; for an array its first element.
    std::function<void*(void* owner)> at;
    std::function<void(void* owner, const Params&)> configure;  // empty: not a param
    std::function<void(void* owner)> reset;                     // empty: nothing to restore

    const std::string& driverPath() const { return shownAs.empty() ? name : shownAs; }
};

namespace field_detail {
template <class T>
struct Traits;  // per supported type: kind, length, how to read it from Params

template <>
struct Traits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static bool read(const Params& v, const std::string& k, bool d) { return v.getBool(k, d); }
};
template <>
struct Traits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static int read(const Params& v, const std::string& k, int d) { return v.getInt(k, d); }
};
template <>
struct Traits<long> {
    static constexpr FieldKind kind = FieldKind::Long;
    static long read(const Params& v, const std::string& k, long d) {
        return v.has(k) ? static_cast<long>(v.getInt(k, static_cast<int>(d))) : d;
    }
};
template <>
struct Traits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static float read(const Params& v, const std::string& k, float d) { return v.getFloat(k, d); }
};
template <>
struct Traits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string read(const Params& v, const std::string& k, const std::string& d) { return v.getString(k, d); }
};
// A list of texts: a key that is there but holds no list reads as an empty
// list (Params::getStrings); a missing key gives the default.
template <>
struct Traits<std::vector<std::string>> {
    static constexpr FieldKind kind = FieldKind::Strings;
    static std::vector<std::string> read(const Params& v, const std::string& k, const std::vector<std::string>& d) {
        return v.has(k) ? v.getStrings(k) : d;
    }
};
template <>
struct Traits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static Color read(const Params& v, const std::string& k, Color d) { return v.getColor(k, d); }
};
template <>
struct Traits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static Vec3 read(const Params& v, const std::string& k, Vec3 d) { return v.getVec3(k, d); }
};
// Arrays: C arrays and std::array of ints or texts (no scene reading).
template <class E>
constexpr FieldKind arrayKind() {
    static_assert(std::is_same_v<E, int> || std::is_same_v<E, std::string>, "arrays of int or std::string only");
    return std::is_same_v<E, int> ? FieldKind::IntArray : FieldKind::StringArray;
}
template <class E, std::size_t N>
struct Traits<E[N]> {
    static constexpr FieldKind kind = arrayKind<E>();
    static constexpr int length = static_cast<int>(N);
};
template <class E, std::size_t N>
struct Traits<std::array<E, N>> {
    static constexpr FieldKind kind = arrayKind<E>();
    static constexpr int length = static_cast<int>(N);
};

template <class T>
constexpr bool isArray = std::is_array_v<T> || requires {
    std::tuple_size<T>::value;
};

// A value that can be kept as a default: C arrays become std::array.
template <class T>
struct Stored {
    using type = T;
};
template <class E, std::size_t N>
struct Stored<E[N]> {
    using type = std::array<E, N>;
};
template <class T>
typename Stored<T>::type keep(const T& v) {
    if constexpr (std::is_array_v<T>) {
        typename Stored<T>::type out;
        std::copy(std::begin(v), std::end(v), out.begin());
        return out;
    } else {
        return v;
    }
}
template <class T>
void restore(T& dst, const typename Stored<T>::type& src) {
    if constexpr (std::is_array_v<T>) std::copy(src.begin(), src.end(), std::begin(dst));
    else dst = src;
}
}  // namespace field_detail

// The typed side: declare fields, then configure, reset or show them.
// `Owner` is the class whose instance fields the table holds; a table of
// class-wide fields only may use any type (FieldTable<> by convention).
template <class Owner = void>
class FieldTable {
public:
    // --- instance fields (member pointers)
    template <class T, class O = Owner>
    requires(!std::is_void_v<O>) FieldTable& param(std::string name, T O::*m) {
        static_assert(!field_detail::isArray<T>, "an array cannot be read from the scene data");
        return add<T>(std::move(name), FieldEntryKind::Param, member(m), {}, false);
    }
    template <class T, class O = Owner>
    requires(!std::is_void_v<O>) FieldTable& param(std::string name, T O::*m, std::type_identity_t<T> def) {
        static_assert(!field_detail::isArray<T>, "an array cannot be read from the scene data");
        return add<T>(std::move(name), FieldEntryKind::Param, member(m), field_detail::keep(def), false);
    }
    template <class T, class O = Owner>
    requires(!std::is_void_v<O>) FieldTable& state(std::string name, T O::*m) {
        return add<T>(std::move(name), FieldEntryKind::State, member(m), {}, false);
    }
    template <class T, class O = Owner>
    requires(!std::is_void_v<O>) FieldTable& shown(std::string name, T O::*m) {
        add<T>(std::move(name), FieldEntryKind::Shown, member(m), {}, false);
        return show();
    }

    // A field reached through a function of the owner, for what a member
    // pointer cannot name (a reference member): `at` returns the variable.
    template <class F, class O = Owner>
    requires(!std::is_void_v<O> && std::is_invocable_v<F, O&>) FieldTable& shown(std::string name, F at) {
        using T = std::remove_reference_t<std::invoke_result_t<F, O&>>;
        add<T>(
            std::move(name), FieldEntryKind::Shown, [at](void* o) -> T& { return at(*static_cast<O*>(o)); }, {}, false);
        return show();
    }

    // --- class-wide fields (static variables); the default without an
    // explicit one is the value the variable holds now.
    template <class T>
    FieldTable& param(std::string name, T* var) {
        static_assert(!field_detail::isArray<T>, "an array cannot be read from the scene data");
        return add<T>(std::move(name), FieldEntryKind::Param, global(var), field_detail::keep(*var), true);
    }
    template <class T>
    FieldTable& param(std::string name, T* var, std::type_identity_t<T> def) {
        static_assert(!field_detail::isArray<T>, "an array cannot be read from the scene data");
        return add<T>(std::move(name), FieldEntryKind::Param, global(var), field_detail::keep(def), true, true);
    }
    template <class T>
    FieldTable& state(std::string name, T* var, std::type_identity_t<T> def) {
        return add<T>(std::move(name), FieldEntryKind::State, global(var), field_detail::keep(def), true);
    }
    template <class T>
    FieldTable& state(std::string name, T* var) {
        return add<T>(std::move(name), FieldEntryKind::State, global(var), field_detail::keep(*var), true);
    }
    template <class T>
    FieldTable& shown(std::string name, T* var) {
        add<T>(std::move(name), FieldEntryKind::Shown, global(var), {}, true);
        return show();
    }

    // --- what the last declared field is to the driver
    // In the driver's state, under its name or `path` ("popup.open" nests it).
    FieldTable& show(std::string path = {}) {
        entries_.back().shown = true;
        entries_.back().shownAs = std::move(path);
        return *this;
    }
    // Shown, but the driver's `set` refuses it.
    FieldTable& readOnly() {
        entries_.back().readOnly = true;
        return *this;
    }

    // Reads every param from the scene data (class-wide ones too).
    void configure(Owner* owner, const Params& v) const {
        for (const auto& e : entries_)
            if (e.configure) e.configure(owner, v);
    }
    template <class O = Owner>
    requires(!std::is_void_v<O>) void configure(O& owner, const Params& v) const { configure(&owner, v); }
    void configure(const Params& v) const { configure(nullptr, v); }  // class-wide fields only

    // Every param and state field back to its default.
    void reset(Owner* owner = nullptr) const {
        for (const auto& e : entries_)
            if (e.reset && (owner || e.classWide)) e.reset(owner);
    }

    const std::vector<FieldEntry>& entries() const { return entries_; }

private:
    template <class T>
    using Where = std::function<T&(void*)>;

    // The owner travels as a void* made from an Owner*: cast back to Owner,
    // then to the member's class (a base class may sit at an offset).
    template <class T, class O>
    static Where<T> member(T O::*m) {
        static_assert(std::is_base_of_v<O, Owner>, "a member of the table's owner or of one of its bases");
        return [m](void* o) -> T& { return static_cast<Owner*>(o)->*m; };
    }
    template <class T>
    static Where<T> global(T* var) {
        return [var](void*) -> T& { return *var; };
    }

    // `def` empty: no default (configure keeps the value, reset leaves it);
    // `explicitDefault`: configure writes the default when the scene has none.
    template <class T>
    FieldTable& add(std::string name, FieldEntryKind kind, Where<T> where,
                    std::optional<typename field_detail::Stored<T>::type> def, bool classWide,
                    bool explicitDefault = false) {
        using Tr = field_detail::Traits<T>;
        FieldEntry e;
        e.name = std::move(name);
        e.kind = Tr::kind;
        e.entry = kind;
        e.classWide = classWide;
        if constexpr (field_detail::isArray<T>) e.length = Tr::length;
        if constexpr (field_detail::isArray<T>) e.at = [where](void* o) -> void* { return std::data(where(o)); };
        else e.at = [where](void* o) -> void* { return &where(o); };
        if constexpr (!field_detail::isArray<T>) {
            if (kind == FieldEntryKind::Param) {
                // An explicit default on an instance field is what configure
                // writes when the scene has none; without one the field keeps
                // its value. Class-wide fields without an explicit default
                // keep their value too (the default is for reset only).
                const bool useDefault = def.has_value() && (!classWide || explicitDefault);
                e.configure = [where, def, useDefault, key = e.name](void* o, const Params& v) {
                    T& f = where(o);
                    f = Tr::read(v, key, useDefault ? *def : f);
                };
            }
        }
        if (kind != FieldEntryKind::Shown && def)
            e.reset = [where, d = *def](void* o) { field_detail::restore(where(o), d); };
        entries_.push_back(std::move(e));
        return *this;
    }

    std::vector<FieldEntry> entries_;
};

}  // namespace eng
