/*
 * Reads a message argument as the type its receiver wants: each reader checks which kind is stored
 * before it touches the variant, and gives an empty value when the kind does not fit. The kind is
 * the variant's index, so the Kind list and the variant's alternatives must keep the same order.
 */
#include "engine/core/value.h"

#include "engine/core/object.h"

namespace eng {

bool Value::asBool() const {
    switch (kind()) {
        case Kind::Bool: return std::get<bool>(v_);
        case Kind::Int: return std::get<int>(v_) != 0;
        case Kind::Float: return std::get<float>(v_) != 0.0f;
        default: return false;
    }
}

// A float is cut towards zero: 2.9 gives 2 and -2.9 gives -2. A text is not parsed, so "5" gives
// 0.
int Value::asInt() const {
    switch (kind()) {
        case Kind::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Kind::Int: return std::get<int>(v_);
        case Kind::Float: return static_cast<int>(std::get<float>(v_));
        default: return 0;
    }
}

float Value::asFloat() const {
    switch (kind()) {
        case Kind::Int: return static_cast<float>(std::get<int>(v_));
        case Kind::Float: return std::get<float>(v_);
        default: return 0.0f;
    }
}

std::string Value::asText() const {
    if (kind() == Kind::Text) return std::get<std::string>(v_);
    return {};
}

GameObject* Value::asObject() const {
    if (kind() == Kind::Object) return std::get<GameObject*>(v_);
    return nullptr;
}

MessageTable Value::asTable() const {
    if (kind() == Kind::Table) return std::get<MessageTable>(v_);
    return {};
}

std::string Value::describe() const {
    switch (kind()) {
        case Kind::None: return "none";
        case Kind::Bool: return std::get<bool>(v_) ? "true" : "false";
        case Kind::Int: return std::to_string(std::get<int>(v_));
        case Kind::Float: return std::to_string(std::get<float>(v_));
        case Kind::Text: return "\"" + std::get<std::string>(v_) + "\"";
        case Kind::Object: {
            // The kind can be Object while the pointer is null, so it is checked before the name
            // is read.
            auto* o = std::get<GameObject*>(v_);
            return o ? "object " + o->name() : "object null";
        }
        case Kind::Table: {
            const auto& t = std::get<MessageTable>(v_);
            return "{Go: " + t.go + ", Func: " + t.func + "}";
        }
    }
    return "?";
}

}  // namespace eng
