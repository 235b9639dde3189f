#pragma once
// Messaging by name: a method name with at most one argument goes to every
// component of a named object that registered a method of that name
// (Component::bind). A message that finds no receiver writes one log line and
// does nothing else. Delayed messages run after a number of game seconds.
#include <string>

#include "engine/core/value.h"

namespace eng {

class Component;
class GameObject;

namespace Messaging {
// To the first active object called `objectName`. True when some component ran it.
bool send(const std::string& objectName, const std::string& method, const Value& arg = {});
// To a given object (active or not, as long as it lives).
bool sendTo(GameObject* obj, const std::string& method, const Value& arg = {});
// Answers a caller that passed a {"Go", "Func"} table.
bool reply(const MessageTable& to, const Value& arg = {});

// After `delay` game seconds, on the named object (looked up when due).
void sendDelayed(const std::string& objectName, const std::string& method, float delay, Value arg = {});
// After `delay` game seconds, on one component (dropped if it is destroyed).
void invokeOn(Component* target, const std::string& method, float delay, Value arg = {});
void cancelInvokes(Component* target, const std::string& method = "");

// Runs the delayed messages that are due (called once per frame).
void runDue();
void reset();
}  // namespace Messaging

}  // namespace eng
