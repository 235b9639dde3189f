#pragma once
// GL shader programs of the renderer (GLSL 330 core, or 300 es on GLES).
// Only called with a current GL context.
#include <string>
#include <unordered_map>

namespace eng {

class GlProgram {
public:
    // Compiles and links; on failure logs the compiler output and returns false.
    bool build(const std::string& name, const char* vertexBody, const char* fragmentBody, bool gles);
    void use() const;
    int uniform(const char* name);  // cached location, -1 when absent
    unsigned id() const { return id_; }
    void destroy();

private:
    unsigned id_ = 0;
    std::unordered_map<std::string, int> locations_;
};

namespace Shaders {
extern const char* litVertex;
extern const char* litFragment;
extern const char* depthVertex;
extern const char* depthFragment;
extern const char* particleVertex;
extern const char* particleFragment;
extern const char* textVertex;
extern const char* textFragment;
}  // namespace Shaders

}  // namespace eng
