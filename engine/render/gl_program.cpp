/*
 * Builds GL programs from the shader bodies at the end and looks up their uniforms. build() puts a
 * version header in front of both bodies, which therefore carry none, compiles and links them, and
 * leaves the result in id_ for use() and uniform(). Vertex attributes sit in the same four slots
 * in each program, so one vertex layout can feed them all. The bodies cover lit surfaces, a depth
 * pass from the light, particles and text.
 */
#include "engine/render/gl_program.h"

// Has to come before the GL headers: glext.h declares the extension functions as callable
// prototypes only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/core/log.h"

namespace eng {
namespace {

// Returns the shader, which the caller must delete, or 0 after logging the error. GL does not hand
// out 0 as a shader name, so it can stand for failure.
unsigned compile(GLenum kind, const std::string& src, const std::string& name) {
    GLuint s = glCreateShader(kind);
    const char* text = src.c_str();
    // With no length array given, GL reads the text up to its terminating zero.
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        // A log longer than the buffer is cut off by GL and still ends in a zero, so it can be
        // appended as a string.
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        Log::error("Renderer: shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool GlProgram::build(const std::string& name, const char* vs, const char* fs, bool gles) {
    // GLSL wants the version directive ahead of all other code, so the header goes in front of the
    // body. The ES variant also names precisions, because ES has no default for floats in fragment
    // shaders or for shadow samplers.
    std::string head =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
    // Both stages are compiled before either result is tested, so errors in the two are logged in
    // one go.
    unsigned v = compile(GL_VERTEX_SHADER, head + vs, name);
    unsigned f = compile(GL_FRAGMENT_SHADER, head + fs, name);
    if (!v || !f) {
        // One stage may have compiled while the other failed; it belongs to no program yet and has
        // to be freed here.
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    // Slots take effect at the next link, so they are set before it. Naming an attribute that a
    // body lacks, such as aNormal in the text shader, is not an error.
    glBindAttribLocation(id_, 0, "aPos");
    glBindAttribLocation(id_, 1, "aNormal");
    glBindAttribLocation(id_, 2, "aUV");
    glBindAttribLocation(id_, 3, "aColor");
    glLinkProgram(id_);
    // GL only marks an attached shader for deletion, so it lives on until the program goes and
    // needs no further care, whether the link succeeds or not.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(id_, sizeof buf, nullptr, buf);
        Log::error("Renderer: shader " + name + " does not link: " + buf);
        // Sets id_ back to 0 as well, so a failed link does not leave a dead program name behind.
        destroy();
        return false;
    }
    return true;
}

void GlProgram::use() const { glUseProgram(id_); }

// Asks GL once per name and remembers the answer, including the -1 of an absent uniform, which
// glUniform calls silently ignore. Locations hold for one linked program only, which is why
// destroy() clears them.
int GlProgram::uniform(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    int loc = glGetUniformLocation(id_, name);
    locations_[name] = loc;
    return loc;
}

void GlProgram::destroy() {
    // With id_ at 0 there is nothing to delete, so calling this twice or before build() does no
    // harm.
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    locations_.clear();
}

namespace Shaders {

// One world position serves three ends: lighting, the light's clip space for the shadow lookup and
// the camera's clip space. The shadow position is passed on undivided, and the fragment stage
// divides it by w.
const char* litVertex = R"(
in vec3 aPos; in vec3 aNormal; in vec2 aUV; in vec4 aColor;
uniform mat4 uModel; uniform mat4 uViewProj; uniform mat4 uLightVP; uniform mat3 uNormalMat;
out vec3 vWorld; out vec3 vNormal; out vec2 vUV; out vec4 vColor; out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUV = aUV;
    vColor = aColor;
    vShadow = uLightVP * w;
    gl_Position = uViewProj * w;
}
)";

// Lighting in linear space: hemispheric ambient, Lambert key lights with a
// Blinn highlight, soft shadows from the first shadowing light, then back to
// display gamma. Gamma is 2 (square in, square root out) rather than 2.2: it
// looks the same and is several times cheaper on software rasterizers.
// Unlit surfaces keep their colour exactly.
const char* litFragment = R"(
in vec3 vWorld; in vec3 vNormal; in vec2 vUV; in vec4 vColor; in vec4 vShadow;
uniform vec4 uColor; uniform vec3 uEmissive;
uniform int uUnlit; uniform int uUseTex; uniform sampler2D uTex;
uniform int uLightCount; uniform vec3 uLightDir[2]; uniform vec3 uLightColor[2];
uniform vec3 uSky; uniform vec3 uGround; uniform vec3 uCamPos;
uniform float uSpecular; uniform float uShininess;
uniform int uShadowLight; uniform int uReceiveShadow; uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap; uniform vec2 uShadowTexel;
out vec4 fragColor;
float shadowFactor(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, ndl);
    // Four taps half a texel around the point, each filtered 2x2 by the hardware.
    vec2 o = uShadowTexel * 0.75;
    float z = p.z - bias;
    float lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), z)) +
                        texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), z)) +
                        texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), z)) +
                        texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), z)));
    return 1.0 - uShadowStrength * (1.0 - lit);
}
void main() {
    vec4 base = uColor * vColor;
    if (uUseTex == 1) base *= texture(uTex, vUV);
    if (uUnlit == 1) { fragColor = vec4(base.rgb + uEmissive, base.a); return; }
    vec3 albedo = base.rgb * base.rgb;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCamPos - vWorld);
    vec3 light = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 spec = vec3(0.0);
    // The shadowing light's shadow, sampled once before the loop: inside it
    // the sampling was compiled once per light, which doubled the software
    // rasteriser's compile of this shader.
    float shadowOfLight = 1.0;
    if (uReceiveShadow == 1 && uShadowLight >= 0 && uShadowLight < uLightCount && uShadowLight < 2)
        shadowOfLight = shadowFactor(max(dot(n, -uLightDir[uShadowLight]), 0.0));
    for (int i = 0; i < 2; ++i) {
        if (i >= uLightCount) break;
        vec3 l = -uLightDir[i];
        float ndl = max(dot(n, l), 0.0);
        float sh = i == uShadowLight ? shadowOfLight : 1.0;
        light += uLightColor[i] * ndl * sh;
        if (ndl > 0.0) {
            vec3 h = normalize(l + v);
            spec += uLightColor[i] * pow(max(dot(n, h), 0.0), uShininess) * uSpecular * sh;
        }
    }
    vec3 c = albedo * light + spec + uEmissive * uEmissive;
    fragColor = vec4(sqrt(max(c, vec3(0.0))), base.a);
}
)";

// Applies uModel and then uLightVP, just as the lit vertex shader does for vShadow, so the depths
// written here can be compared with the ones looked up there.
const char* depthVertex = R"(
in vec3 aPos;
uniform mat4 uModel; uniform mat4 uLightVP;
void main() { gl_Position = uLightVP * uModel * vec4(aPos, 1.0); }
)";

// The constant colour carries no information; what counts is the depth that GL takes from the
// position.
const char* depthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Particles arrive in world space, already turned towards the camera.
const char* particleVertex = R"(
in vec3 aPos; in vec2 aUV; in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV; out vec4 vColor;
void main() { vUV = aUV; vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// Draws a soft round dot without a texture. The distance d is 0 at the centre and 1 at the middle
// of an edge; alpha is full up to 0.35, half at 0.675 and gone from 1 on, so the corners are
// discarded. In additive mode the colour is already multiplied by alpha, otherwise alpha is left
// to the blending.
const char* particleFragment = R"(
in vec2 vUV; in vec4 vColor;
uniform int uAdditive;
out vec4 fragColor;
void main() {
    float d = length(vUV * 2.0 - 1.0);
    float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, d));
    if (a <= 0.002) discard;
    fragColor = uAdditive == 1 ? vec4(vColor.rgb * a, 1.0) : vec4(vColor.rgb, a);
}
)";

// Text vertices are in the text's own space and need uModel, unlike particles, which arrive in
// world space.
const char* textVertex = R"(
in vec3 aPos; in vec2 aUV;
uniform mat4 uModel; uniform mat4 uViewProj;
out vec2 vUV;
void main() { vUV = aUV; gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// Only the texture's red channel is read, as coverage; the colour comes from uColor. Discarding
// nearly empty pixels also keeps them from writing depth.
const char* textFragment = R"(
in vec2 vUV;
uniform sampler2D uTex; uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float a = texture(uTex, vUV).r * uColor.a;
    if (a <= 0.01) discard;
    fragColor = vec4(uColor.rgb, a);
}
)";

}  // namespace Shaders
}  // namespace eng
