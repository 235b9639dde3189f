#pragma once
// The one argument of a by-name message: nothing, a flag, an integer, a
// float, a text, a scene object, or a table naming an object and a method
// ("Go" and "Func") through which a callee answers its caller.
#include <string>
#include <variant>

namespace eng {

class GameObject;

struct MessageTable {
    std::string go;    // "Go": name of the object to answer on
    std::string func;  // "Func": method to call there
    bool operator==(const MessageTable&) const = default;
};

class Value {
public:
    enum class Kind { None, Bool, Int, Float, Text, Object, Table };

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(i) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(static_cast<float>(d)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(GameObject* o) : v_(o) {}
    Value(MessageTable t) : v_(std::move(t)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNone() const { return kind() == Kind::None; }

    // Lenient reads: numbers convert between int and float; anything else
    // gives the type's empty value.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    std::string asText() const;
    GameObject* asObject() const;
    MessageTable asTable() const;

    std::string describe() const;  // for log lines
    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, int, float, std::string, GameObject*, MessageTable> v_;
};

}  // namespace eng
