#pragma once
// A by-name call set in the scene or in code: an object name, a method and
// an optional argument, as a UI event sends it ("onClick", "onValueChanged").
// Scene values: {"target": "Panel-BoardChooser", "method": "setBoard0",
// "argument": 1}, or a list of such tables under the event's key.
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace eng {
class Params;
}

namespace eng::ui {

struct UICall {
    std::string target;
    std::string method;
    Value argument;  // used when the event has no value of its own
    bool hasArgument = false;
};

class UICallList {
public:
    void add(UICall c) { calls_.push_back(std::move(c)); }
    void clear() { calls_.clear(); }
    bool empty() const { return calls_.empty(); }
    const std::vector<UICall>& calls() const { return calls_; }
    // Reads "<key>" (a table or a list of tables) and, for a single call,
    // the flat "target"/"method"/"argument" values.
    void configure(const Params& values, const std::string& key, bool flat);
    // Sends every call; `eventValue` goes to calls without their own argument.
    void invoke(const Value& eventValue = {}) const;

private:
    std::vector<UICall> calls_;
};

}  // namespace eng::ui
