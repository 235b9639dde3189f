#pragma once
// The fields that the automation driver's `state` reply shows and `set`
// writes: class-wide and instance fields of the game under their code names.
// Game modules register them when their component is created; a dotted path
// ("popup.open") nests the field in an object of the reply. A field whose
// setter is empty is read-only.
#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace StateFields {

void addInt(const std::string& path, std::function<int()> get, std::function<void(int)> set = {});
void addFloat(const std::string& path, std::function<float()> get, std::function<void(float)> set = {});
void addBool(const std::string& path, std::function<bool()> get, std::function<void(bool)> set = {});
void addString(const std::string& path, std::function<std::string()> get,
               std::function<void(const std::string&)> set = {});
// Arrays of a fixed length n, by element getter and setter.
void addIntArray(const std::string& path, int n, std::function<int(int)> get, std::function<void(int, int)> set = {});
void addStringArray(const std::string& path, int n, std::function<std::string(int)> get,
                    std::function<void(int, const std::string&)> set = {});

// A read-only list of texts whose length changes (what a screen shows now).
void addStringList(const std::string& path, std::function<std::vector<std::string>()> get);

// Shorthands for plain variables (read and write).
void bindInt(const std::string& path, int* v);
void bindFloat(const std::string& path, float* v);
void bindBool(const std::string& path, bool* v);
void bindString(const std::string& path, std::string* v);
void bindIntArray(const std::string& path, int* v, int n);
void bindStringArray(const std::string& path, std::string* v, int n);

void remove(const std::string& path);  // the field, or every field under this prefix
bool has(const std::string& path);
std::vector<std::string> paths();
void clear();

}  // namespace StateFields
}  // namespace eng
