#include "engine/render/renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include <unordered_map>

#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/gl_program.h"
#include "engine/render/layer_cache.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/text_font.h"
#include "engine/render/text_mesh.h"

namespace eng {

// The Renderer constructor calls this, so these names are known to the component factory once a
// Renderer exists.
void registerRenderComponents() {
    ComponentFactory::add<Camera>("Camera");
    ComponentFactory::add<MeshRenderer>("MeshRenderer");
    ComponentFactory::add<Light>("Light");
    ComponentFactory::add<ParticleEmitter>("ParticleEmitter");
    ComponentFactory::add<TextMesh>("TextMesh");
}

namespace {

// 12 floats make 48 bytes. setVertexLayout(), pushVertex() and the packing in Gl::mesh() must
// agree on this order and count.
constexpr int kStride = 12;  // floats per vertex: position 3, normal 3, uv 2, colour 4

// GL names and upload state of one mesh. The owner is weak so that the cache does not keep a mesh
// alive after the game has dropped it.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t revision = 0;
    std::weak_ptr<MeshData> owner;
};

// Needs the target vertex array and its GL_ARRAY_BUFFER bound beforehand, because GL records the
// bound buffer with each attribute. The byte offsets are 0, 12, 24 and 32 for position, normal, uv
// and colour.
void setVertexLayout() {
    const GLsizei stride = kStride * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
}

// Text and particle quads carry a constant normal (0, 0, 1) just to fill the slot, so they can
// share the mesh vertex layout.
void pushVertex(std::vector<float>& v, Vec3 p, Vec2 uv, Color c) {
    v.insert(v.end(), {p.x, p.y, p.z, 0, 0, 1, uv.x, uv.y, c.r, c.g, c.b, c.a});
}

// Uploads every level of a mipmap chain made on the CPU by averaging 2x2
// blocks (an odd last row or column is repeated). The same filter as
// glGenerateMipmap, without the software rasteriser compiling its blit
// shaders at start-up, which takes longer than the averaging.
void uploadMipChain(const std::uint8_t* pixels, int w, int h, int channels, GLint internalFormat, GLenum format) {
    int lastLevel = 0;
    for (int lw = w, lh = h; lw > 1 || lh > 1; lw = std::max(1, lw / 2), lh = std::max(1, lh / 2)) ++lastLevel;
    // Told before the first level that a chain follows, Mesa makes the
    // storage for the whole chain at once; otherwise it keeps a level-0-only
    // copy beside the chain it makes at level 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lastLevel);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    // Each level is averaged from the one before, the first straight from `pixels`.
    const std::uint8_t* level = pixels;
    std::vector<std::uint8_t> current, next;
    for (int index = 1; index <= lastLevel; ++index) {
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        next.assign(static_cast<size_t>(nw) * nh * channels, 0);
        for (int y = 0; y < nh; ++y) {
            int y0 = std::min(h - 1, y * 2), y1 = std::min(h - 1, y * 2 + 1);
            for (int x = 0; x < nw; ++x) {
                int x0 = std::min(w - 1, x * 2), x1 = std::min(w - 1, x * 2 + 1);
                for (int c = 0; c < channels; ++c) {
                    auto at = [&](int xx, int yy) { return level[(static_cast<size_t>(yy) * w + xx) * channels + c]; };
                    int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                    next[(static_cast<size_t>(y) * nw + x) * channels + c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        current.swap(next);
        level = current.data();
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, index, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, level);
    }
}

int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// A GUI picture (one level, filtered linearly, clamped) is stored on a
// texture with power-of-two sides, its last column and row repeated into the
// rest, and drawn from the share it fills (Texture::uvScale): every sample
// then reads what the unpadded texture gives (the repeated texels are what
// clamping reads there), and the software rasteriser, which compiles a GUI
// program per kind of texture side, needs one for all GUI pictures and the
// font atlas (a second one took about 25 ms of the first frame).
void uploadGuiPicture(Texture& t) {
    const int w = powerOfTwoAtLeast(t.width), h = powerOfTwoAtLeast(t.height);
    t.uvScaleX = static_cast<float>(t.width) / static_cast<float>(w);
    t.uvScaleY = static_cast<float>(t.height) / static_cast<float>(h);
    if (w == t.width && h == t.height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
        return;
    }
    std::vector<std::uint8_t> padded(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = t.rgba.data() + static_cast<size_t>(std::min(y, t.height - 1)) * t.width * 4;
        std::uint8_t* out = padded.data() + static_cast<size_t>(y) * w * 4;
        std::memcpy(out, row, static_cast<size_t>(t.width) * 4);
        for (int x = t.width; x < w; ++x) std::memcpy(out + x * 4, row + (t.width - 1) * 4, 4);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
}

unsigned uploadTexture(Texture& t) {
    GLuint id = t.gpuHandle;
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.mipmaps) {
        t.uvScaleX = t.uvScaleY = 1;
        uploadMipChain(t.rgba.data(), t.width, t.height, 4, GL_RGBA8, GL_RGBA);
    } else {
        uploadGuiPicture(t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Planes of a GL view-projection, in world space (a x + b y + c z + d >= 0 inside).
struct Frustum {
    // Each plane is (a, b, c, d) with a normal that is not scaled to length 1; sees() divides by
    // the length itself.
    float p[6][4];
    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                // In clip space a visible point has -w <= x <= w, and the same for y and z. Row 3
                // plus row i gives w + x >= 0, row 3 minus row i gives w - x >= 0, so i = 0 yields
                // the left and right planes at p[0] and p[1].
                float* q = p[i * 2 + s];
                float sign = s ? -1.0f : 1.0f;
                for (int c = 0; c < 4; ++c) q[c] = m.at(3, c) + sign * m.at(i, c);
            }
    }
    // Tests the sphere around the box, not the box: a 2 x 2 x 2 box has a radius of about 1.73.
    // This can keep an object that is just out of view, but does not drop one whose box reaches
    // into it.
    bool sees(const Bounds& b) const {
        Vec3 c = b.center();
        float r = b.extents().length();
        for (const auto& q : p) {
            float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            // A plane without a direction cannot reject anything, and dividing by its length would
            // give no usable distance.
            if (l <= 0) continue;
            if ((q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3]) / l < -r) return false;
        }
        return true;
    }
};

// The inverse transpose keeps normals perpendicular under uneven scale: a model stretched by 2
// along x scales the x of its normals by 0.5. The nine floats are written column by column, as
// glUniformMatrix3fv expects without transposing.
void normalMatrix(const Mat4& model, float out[9]) {
    Mat4 n = model.inverse().transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.at(r, c);
}

// The first point replaces the box instead of extending it; a default Bounds is zero, so extending
// it would pull the origin into every fit.
void growBounds(Bounds& b, bool& empty, Vec3 p) {
    if (empty) {
        b.min = b.max = p;
        empty = false;
        return;
    }
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
}

// Corner i for i in 0..7, one bit per axis: bit 0 selects x, bit 1 y and bit 2 z, with a set bit
// meaning max.
Vec3 corner(const Bounds& b, int i) {
    return {(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
}

// A 64-bit hash of what a frame would draw, fed eight bytes at a time.
struct PictureHash {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void mix(std::uint64_t w) {
        h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, b + i, 8);
            mix(w);
        }
        std::uint64_t tail = 0;
        if (n > i) std::memcpy(&tail, b + i, n - i);  // none left: an empty array may have no storage
        mix(tail ^ (static_cast<std::uint64_t>(n) << 56));
    }
    template <class T>
    void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void add(const Color& c) { bytes(&c, sizeof c); }
    void add(const std::string& s) { bytes(s.data(), s.size()); }
};

void hashMaterial(PictureHash& ph, const Material& m) {
    ph.add(m.color);
    ph.add(m.emissive);
    ph.add(static_cast<const void*>(m.texture.get()));
    ph.add(m.texture ? m.texture->revision : 0u);
    ph.add(m.unlit);
    ph.add(m.transparent);
    ph.add(m.doubleSided);
    ph.add(m.specular);
    ph.add(m.shininess);
}

// The GUI's vertices, indices and commands (textures, clip rectangles).
void hashDrawData(PictureHash& ph) {
    if (!ImGui::GetCurrentContext()) return;
    ImDrawData* dd = ImGui::GetDrawData();
    if (!dd || !dd->Valid) return;
    ph.add(dd->DisplaySize);
    for (int i = 0; i < dd->CmdListsCount; ++i) {
        const ImDrawList* l = dd->CmdLists[i];
        ph.bytes(l->VtxBuffer.Data, static_cast<size_t>(l->VtxBuffer.Size) * sizeof(ImDrawVert));
        ph.bytes(l->IdxBuffer.Data, static_cast<size_t>(l->IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : l->CmdBuffer) {
            ph.add(c.ClipRect);
            ph.add(c.TextureId);
            ph.add(c.VtxOffset);
            ph.add(c.IdxOffset);
            ph.add(c.ElemCount);
        }
    }
}

// A rectangle of screen pixels, GL rows (from the bottom), half open.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect unite(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    PixelRect clip(const PixelRect& o) const {
        PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return r.empty() ? PixelRect{} : r;
    }
    bool overlaps(const PixelRect& o) const { return !clip(o).empty(); }
    bool operator==(const PixelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
};

// Rectangles that overlap become their union (no pixel is drawn twice, so
// blended GUI over them blends once); so do two whose union is no larger
// than both apart. The rest stay apart: far-apart moving things redraw
// only their own pixels, not everything between them.
void mergeRects(std::vector<PixelRect>& rects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                PixelRect u = rects[i].unite(rects[j]);
                if (rects[i].overlaps(rects[j]) || u.area() <= rects[i].area() + rects[j].area()) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<long>(j));
                    merged = true;
                }
            }
    }
}

// Where a world box lands in a viewport; false when part of it lies behind the camera.
bool project(const Mat4& vp, const Bounds& b, const PixelRect& view, PixelRect& out) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int k = 0; k < 8; ++k) {
        Vec3 p = corner(b, k);
        float cx = vp.at(0, 0) * p.x + vp.at(0, 1) * p.y + vp.at(0, 2) * p.z + vp.at(0, 3);
        float cy = vp.at(1, 0) * p.x + vp.at(1, 1) * p.y + vp.at(1, 2) * p.z + vp.at(1, 3);
        float cw = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
        if (cw <= 1e-4f) return false;
        float sx = view.x0 + (cx / cw * 0.5f + 0.5f) * static_cast<float>(view.x1 - view.x0);
        float sy = view.y0 + (cy / cw * 0.5f + 0.5f) * static_cast<float>(view.y1 - view.y0);
        x0 = std::min(x0, sx);
        y0 = std::min(y0, sy);
        x1 = std::max(x1, sx);
        y1 = std::max(y1, sy);
    }
    // A few pixels more for filtering and the edges of triangles.
    PixelRect r{static_cast<int>(std::floor(x0)) - 3, static_cast<int>(std::floor(y0)) - 3,
                static_cast<int>(std::ceil(x1)) + 3, static_cast<int>(std::ceil(y1)) + 3};
    out = out.unite(r.clip(view));
    return true;
}

}  // namespace

struct Renderer::Gl {
    void* context = nullptr;
    bool gles = false;
    std::string description;
    GlProgram lit, depth, particle, text;
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint dynVao = 0, dynVbo = 0;
    GLuint fontTex = 0;
    std::vector<float> verts;
    std::vector<GlyphQuad> glyphs;
    Mat4 lightVP;
    bool shadowValid = false;
    std::uint64_t drawnSignature = 0;   // of the picture last drawn; 0: none
    std::uint64_t shadowSignature = 0;  // of the still casters in the shadow map
    // The screen's framebuffer: its samples and a depth format a blit can fill.
    int screenSamples = 0;
    GLenum screenDepthFormat = GL_DEPTH24_STENCIL8;
    bool depthBlit = true;
    // Per camera: what holds still, drawn once (colour and depth).
    struct StaticLayer {
        GLuint fbo = 0, color = 0, depth = 0;  // textures, so a kept picture can be put back
        int w = 0, h = 0;
        bool complete = false;
        bool cacheTried = false;  // its first whole picture was looked up (or kept) between launches
        // The key of a first whole picture drawn but not yet kept: it is read
        // back after it was shown (next frame or quit), not before, so the
        // first frame's present does not wait for the read-back.
        std::uint64_t keepPending = 0;
        std::uint64_t signature = 0;
        // What the layer holds: each mesh's state and bounds, and the rest
        // (camera, lights) in one hash; a mesh that joins or leaves redraws
        // only the rectangle of it and its shadow.
        struct Held {
            std::uint64_t state;
            Bounds bounds;
        };
        std::unordered_map<const void*, Held> held;
        std::uint64_t frameSignature = 0;
    };
    std::unordered_map<const Camera*, StaticLayer> layers;
    // Partial frames: what the last frame showed apart from moving things,
    // and where those were on screen (per camera, in draw order).
    std::uint64_t lastBase = 0;
    bool warmedUp = false;  // the GUI's programs compiled during a first picture
    std::vector<std::vector<PixelRect>> lastMoving;
    bool ensureLayer(StaticLayer& l, int w, int h);
    void dropLayer(StaticLayer& l);

    GpuMesh* mesh(const MeshRef& m);
    void destroy();
    bool ensureShadowMap(int size);
};

// Returns the uploaded form of a mesh, uploading it first if needed, or null when there is nothing
// to draw. The pointer refers into the map; it survives later insertions and ends when the entry
// is erased at the end of render().
GpuMesh* Renderer::Gl::mesh(const MeshRef& m) {
    if (!m || m->vertices.empty() || m->indices.empty()) return nullptr;
    GpuMesh& g = meshes[m.get()];
    // The revision alone is not enough: a new mesh at the address of a dead one also starts at
    // revision 1 and would be drawn with the old buffers. The expired owner gives that case away.
    if (g.vao && g.revision == m->revision && !g.owner.expired()) return &g;
    // A changed mesh refills the buffers it already has, so GL names are created once per entry.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    std::vector<float> data;
    data.reserve(m->vertices.size() * kStride);
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        Vec3 p = m->vertices[i];
        // The optional arrays are checked per vertex, so one that is empty or too short is filled
        // up with an upward normal, uv 0 and white.
        Vec3 n = i < m->normals.size() ? m->normals[i] : Vec3{0, 1, 0};
        Vec2 uv = i < m->uvs.size() ? m->uvs[i] : Vec2{};
        Color c = i < m->colors.size() ? m->colors[i] : Color::white();
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    // Indices pointing past the vertices would read outside the buffer: drop those triangles.
    std::vector<std::uint32_t> idx;
    idx.reserve(m->indices.size());
    // One or two indices left over at the end are ignored: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        auto n = m->vertices.size();
        if (m->indices[i] < n && m->indices[i + 1] < n && m->indices[i + 2] < n)
            idx.insert(idx.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
    }
    // The vertex array has to be bound first because it records the index buffer binding. It is
    // unbound again below so that later buffer work cannot alter it.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    setVertexLayout();
    glBindVertexArray(0);
    // Counts the indices that were kept, not those in the mesh. If every triangle was dropped it
    // is 0 and the draw call does nothing.
    g.count = static_cast<GLsizei>(idx.size());
    g.revision = m->revision;
    g.owner = m;
    return &g;
}

bool Renderer::Gl::ensureShadowMap(int size) {
    if (shadowTex && shadowSize == size) return true;
    // A new size gets a new texture, while the framebuffer is kept and the texture attached to it
    // again below.
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares a reference depth with the stored one and returns the result instead of
    // the depth. Together with linear filtering this can soften the shadow edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    // The framebuffer holds depth alone. Without switching off colour drawing and reading, some GL
    // versions count it as incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) Log::warning("Renderer: no shadow map framebuffer; drawing without shadows");
    shadowSize = size;
    return ok;
}

void Renderer::Gl::destroy() {
    for (auto& [k, g] : meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    meshes.clear();
    for (auto& [cam, l] : layers) dropLayer(l);
    layers.clear();
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (fontTex) glDeleteTextures(1, &fontTex);
    if (dynVbo) glDeleteBuffers(1, &dynVbo);
    if (dynVao) glDeleteVertexArrays(1, &dynVao);
    lit.destroy();
    depth.destroy();
    particle.destroy();
    text.destroy();
}

Renderer::Renderer() { registerRenderComponents(); }

Renderer::~Renderer() {
    // GL names mean something only in their own context. Deleting them under another one could hit
    // unrelated objects that happen to have the same numbers.
    if (gl_ && SDL_GL_GetCurrentContext() == gl_->context) {
        gl_->destroy();
        Resources::setUploader(nullptr);
    }
}

bool Renderer::glReady() const { return gl_ != nullptr; }
std::string Renderer::glDescription() const { return gl_ ? gl_->description : std::string(); }

bool Renderer::ensureGl() {
    void* ctx = SDL_GL_GetCurrentContext();
    if (!ctx) return false;
    if (gl_ && gl_->context == ctx) return true;
    if (gl_) {
        // The context the objects lived in is gone: its objects went with it.
        gl_.reset();
        glFailed_ = false;
    }
    if (glFailed_) return false;
    auto g = std::make_unique<Gl>();
    g->context = ctx;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string v = version ? version : "";
    g->gles = v.rfind("OpenGL ES", 0) == 0;
    g->description = v + " | " + (rendererName ? rendererName : "");
    bool ok = g->lit.build("lit", Shaders::litVertex, Shaders::litFragment, g->gles) &&
              g->depth.build("depth", Shaders::depthVertex, Shaders::depthFragment, g->gles) &&
              g->particle.build("particle", Shaders::particleVertex, Shaders::particleFragment, g->gles) &&
              g->text.build("text", Shaders::textVertex, Shaders::textFragment, g->gles);
    if (!ok) {
        g->destroy();
        glFailed_ = true;
        Log::error("Renderer: shaders failed; the scene will not be drawn");
        return false;
    }
    glGenVertexArrays(1, &g->dynVao);
    glGenBuffers(1, &g->dynVbo);
    glBindVertexArray(g->dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, g->dynVbo);
    setVertexLayout();
    glBindVertexArray(0);
    Resources::setUploader(uploadTexture);
    GLint samples = 0, stencil = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    g->screenSamples = samples;
    g->screenDepthFormat = stencil > 0 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    while (glGetError() != GL_NO_ERROR) {
    }
    Log::info("Renderer: " + g->description);
    gl_ = std::move(g);
    return true;
}

void Renderer::beginFrame() {
    // Early, so GUI code of this frame can already turn textures into GL handles.
    ensureGl();
}

namespace {
void keepPendingLayers(Renderer::Gl& g, const std::string& dir);
}

void Renderer::shutdown() {
    if (gl_ && SDL_GL_GetCurrentContext() == gl_->context) {
        keepPendingLayers(*gl_, cacheDir);  // a launch that quits after its first frame
        gl_->destroy();
        Resources::setUploader(nullptr);
    }
    gl_.reset();
}

namespace {

// Lit drawing of meshes through one camera.
struct LitPass {
    Renderer::Gl& g;
    RenderStats& stats;
    GlProgram& p;

    void begin(const Mat4& vp, Vec3 camPos, const Lighting& lighting) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        p.use();
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, vp.m);
        glUniformMatrix4fv(p.uniform("uLightVP"), 1, GL_FALSE, g.lightVP.m);
        glUniform3f(p.uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
        glUniform1i(p.uniform("uLightCount"), lighting.directionalCount);
        float dirs[6] = {0}, cols[6] = {0};
        for (int i = 0; i < lighting.directionalCount; ++i) {
            dirs[i * 3] = lighting.direction[i].x;
            dirs[i * 3 + 1] = lighting.direction[i].y;
            dirs[i * 3 + 2] = lighting.direction[i].z;
            cols[i * 3] = lighting.color[i].r;
            cols[i * 3 + 1] = lighting.color[i].g;
            cols[i * 3 + 2] = lighting.color[i].b;
        }
        glUniform3fv(p.uniform("uLightDir"), 2, dirs);
        glUniform3fv(p.uniform("uLightColor"), 2, cols);
        glUniform3f(p.uniform("uSky"), lighting.ambientSky.r, lighting.ambientSky.g, lighting.ambientSky.b);
        glUniform3f(p.uniform("uGround"), lighting.ambientGround.r, lighting.ambientGround.g, lighting.ambientGround.b);
        glUniform1i(p.uniform("uShadowLight"), g.shadowValid ? lighting.shadowLight : -1);
        glUniform1f(p.uniform("uShadowStrength"), lighting.shadowStrength);
        glUniform1i(p.uniform("uTex"), 0);
        glUniform1i(p.uniform("uShadowMap"), 1);
        glUniform2f(p.uniform("uShadowTexel"), 1.0f / static_cast<float>(std::max(1, g.shadowSize)),
                    1.0f / static_cast<float>(std::max(1, g.shadowSize)));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g.shadowTex);
        glActiveTexture(GL_TEXTURE0);
    }

    void draw(MeshRenderer* mr) {
        GpuMesh* gm = g.mesh(mr->mesh());
        if (!gm) return;
        const Material& m = mr->material();
        Mat4 model = mr->localToWorld();
        float nm[9];
        normalMatrix(model, nm);
        glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, model.m);
        glUniformMatrix3fv(p.uniform("uNormalMat"), 1, GL_FALSE, nm);
        glUniform4f(p.uniform("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p.uniform("uEmissive"), m.emissive.r, m.emissive.g, m.emissive.b);
        glUniform1i(p.uniform("uUnlit"), m.unlit ? 1 : 0);
        glUniform1f(p.uniform("uSpecular"), m.specular);
        glUniform1f(p.uniform("uShininess"), std::max(1.0f, m.shininess));
        glUniform1i(p.uniform("uReceiveShadow"), mr->receiveShadows ? 1 : 0);
        if (m.texture && !m.texture->mipmaps) {
            m.texture->mipmaps = true;  // seen at a slant and from afar: filtered by level
            m.texture->dirty = true;
        }
        unsigned tex = m.texture ? Resources::gpuHandle(*m.texture) : 0;
        glUniform1i(p.uniform("uUseTex"), tex ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, tex);
        if (m.doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glBindVertexArray(gm->vao);
        glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
        stats.drawCalls++;
        stats.triangles += gm->count / 3;
    }

    // Opaque ones from near to far (what lies behind fails the depth test
    // before it is shaded), then blended ones from far to near.
    void drawAll(const std::vector<MeshRenderer*>& list, const std::vector<Bounds>& bounds,
                 const std::vector<size_t>& which, Vec3 camPos) {
        glDisable(GL_BLEND);
        std::vector<std::pair<float, MeshRenderer*>> opaque, blended;
        for (size_t i : which) {
            float d = distance(bounds[i].center(), camPos);
            (list[i]->material().blends() ? blended : opaque).emplace_back(d, list[i]);
        }
        std::stable_sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [d, mr] : opaque) draw(mr);
        std::stable_sort(blended.begin(), blended.end(), [](auto& a, auto& b) { return a.first > b.first; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (auto& [d, mr] : blended) draw(mr);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
    }
};

std::uint64_t rendererState(MeshRenderer* r) {
    PictureHash ph;
    ph.add(static_cast<const void*>(r->mesh().get()));
    ph.add(r->mesh()->revision);
    Mat4 m = r->localToWorld();
    ph.bytes(m.m, sizeof m.m);
    hashMaterial(ph, r->material());
    ph.add(r->layer);
    ph.add(r->castShadows);
    ph.add(r->receiveShadows);
    return ph.h;
}

}  // namespace

bool Renderer::Gl::ensureLayer(Gl::StaticLayer& l, int w, int h) {
    if (l.fbo && l.w == w && l.h == h) return l.complete;
    if (!l.fbo) {
        glGenFramebuffers(1, &l.fbo);
        glGenTextures(1, &l.color);
        glGenTextures(1, &l.depth);
    }
    const bool packed = screenDepthFormat == GL_DEPTH24_STENCIL8;
    auto storage = [&](GLuint tex, GLint internal, GLenum format, GLenum type) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    storage(l.color, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    storage(l.depth, static_cast<GLint>(screenDepthFormat), packed ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT,
            packed ? GL_UNSIGNED_INT_24_8 : GL_UNSIGNED_INT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, l.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, l.color, 0);
    GLenum attach = packed ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferTexture2D(GL_FRAMEBUFFER, attach, GL_TEXTURE_2D, l.depth, 0);
    l.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    l.w = w;
    l.h = h;
    l.frameSignature = 0;
    l.keepPending = 0;  // the picture waiting to be kept was of the old size
    l.held.clear();
    return l.complete;
}

void Renderer::Gl::dropLayer(Gl::StaticLayer& l) {
    if (l.fbo) glDeleteFramebuffers(1, &l.fbo);
    if (l.color) glDeleteTextures(1, &l.color);
    if (l.depth) glDeleteTextures(1, &l.depth);
    l = StaticLayer{};
}

namespace {

// What one frame draws from, gathered before the first GL call, and the
// plan made from it (what is drawn again and where).
struct Frame {
    Frame(Renderer::Gl& gl, RenderStats& frameStats, const Renderer& renderer)
        : g(gl), stats(frameStats), settings(renderer) {}
    Renderer::Gl& g;
    RenderStats& stats;
    const Renderer& settings;
    int W = 0, H = 0;
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> renderers;
    std::vector<Bounds> bounds;  // per renderer, in world space
    Lighting lighting;
    float floorY = 0;                   // the lowest surface: where shadows end
    std::vector<Mat4> viewProj;         // per camera
    std::vector<std::uint64_t> states;  // per renderer: pose, mesh and material
    std::vector<char> still;            // per renderer: drawn into the static layers
    bool redraw = false;
    std::uint64_t signature = 0;  // of the whole picture
    std::uint64_t base = 0;       // of the picture but for where moving things are
    bool particlesAlive = false;
    std::vector<std::vector<char>> seen;  // [camera][renderer]: in view
    bool layered = false;
    std::uint64_t staticSignature = 0;  // of what holds still
    // Per camera: where each moving mesh (its renderer index) and each
    // emitter's particles (npos) are now.
    struct Moving {
        size_t renderer;
        PixelRect rect;
    };
    std::vector<std::vector<Moving>> moving;
    bool partial = false;
    std::vector<Renderer::Gl::StaticLayer*> layer;  // per camera; null: none
    bool shadowsPending = false;                    // the shadow map is due, drawn before the first lit mesh
    // What the cameras draw anew: the whole screen, or (partial) rectangles
    // that do not overlap, each drawn by every camera that covers it.
    std::vector<PixelRect> dirty;
};

// The screen rectangles of what moves in camera `c` this frame.
std::vector<PixelRect> movingRects(const Frame& f, size_t c) {
    std::vector<PixelRect> rects;
    for (const Frame::Moving& m : f.moving[c]) rects.push_back(m.rect);
    return rects;
}

// A camera's viewport in screen pixels, GL rows (from the bottom); empty when it covers nothing.
PixelRect cameraView(const Camera& cam, int H) {
    Rect pr = cam.pixelRect();
    int vx = static_cast<int>(std::lround(pr.x));
    int vw = static_cast<int>(std::lround(pr.x + pr.width)) - vx;
    int vyTop = static_cast<int>(std::lround(pr.y));
    int vh = static_cast<int>(std::lround(pr.y + pr.height)) - vyTop;
    return {vx, H - (vyTop + vh), vx + vw, H - vyTop};
}

// The cameras, the meshes with their bounds, the lights and the floor.
void gatherScene(Frame& f) {
    f.cameras = Camera::allInDrawOrder();
    for (auto* r : Scene::current().findAll<MeshRenderer>())
        if (r->mesh() && !r->mesh()->indices.empty()) f.renderers.push_back(r);
    f.bounds.resize(f.renderers.size());
    for (size_t i = 0; i < f.renderers.size(); ++i) f.bounds[i] = f.renderers[i]->worldBounds();
    f.lighting = Lighting::fromScene();
    for (size_t i = 0; i < f.bounds.size(); ++i)
        f.floorY = i ? std::min(f.floorY, f.bounds[i].min.y) : f.bounds[i].min.y;
    f.viewProj.resize(f.cameras.size());
    for (size_t c = 0; c < f.cameras.size(); ++c) f.viewProj[c] = f.cameras[c]->viewProjectionGL();
}

// Render on demand: the hashes that tell whether this frame shows the same
// picture as the last one drawn.
void hashPicture(Frame& f) {
    PictureHash ph;
    ph.add(f.W);
    ph.add(f.H);
    ph.bytes(f.settings.screenClear, sizeof f.settings.screenClear);
    ph.add(f.settings.shadowsEnabled);
    ph.add(f.settings.shadowMapSize);
    ph.add(Resources::uploadCount());
    ph.bytes(&f.lighting, sizeof f.lighting);
    for (size_t c = 0; c < f.cameras.size(); ++c) {
        const Camera* cam = f.cameras[c];
        ph.bytes(f.viewProj[c].m, sizeof f.viewProj[c].m);
        ph.add(cam->pixelRect());
        ph.add(cam->clear);
        ph.add(cam->backgroundColor);
        ph.add(cam->cullingMask);
        ph.add(cam->transform().rotation());
    }
    // `base`: the picture but for where moving meshes and particles are.
    // The static layers bring in changes of what holds still themselves.
    PictureHash moving, holding;
    for (size_t i = 0; i < f.renderers.size(); ++i) {
        (f.still[i] ? holding : moving).add(f.states[i]);
        holding.add(f.still[i]);
        ph.add(i);
    }
    for (TextMesh* t : Scene::current().findAll<TextMesh>()) {
        ph.add(t->text);
        ph.add(t->characterSize);
        ph.add(t->anchor);
        ph.add(t->color);
        ph.add(t->layer);
        Mat4 m = worldMatrix(t->transform());
        ph.bytes(m.m, sizeof m.m);
    }
    for (ParticleEmitter* e : Scene::current().findAll<ParticleEmitter>())
        f.particlesAlive = f.particlesAlive || !e->particles().empty();  // they move every frame
    hashDrawData(ph);
    f.base = ph.h | 1;
    ph.add(moving.h);
    ph.add(holding.h);
    f.signature = ph.h | 1;  // never 0, which stands for "nothing drawn"
}

// Which renderers some camera sees (also bounds the shadow map).
void findSeen(Frame& f) {
    f.seen.assign(f.cameras.size(), std::vector<char>(f.renderers.size(), 0));
    for (size_t c = 0; c < f.cameras.size(); ++c) {
        Frustum fr(f.viewProj[c]);
        for (size_t i = 0; i < f.renderers.size(); ++i)
            f.seen[c][i] = f.cameras[c]->drawsLayer(f.renderers[i]->layer) && fr.sees(f.bounds[i]);
    }
}

// What every static layer depends on besides its meshes: lights, shadows, textures.
PictureHash layerHash(const Frame& f) {
    PictureHash ph;
    ph.bytes(&f.lighting, sizeof f.lighting);
    ph.add(f.settings.shadowsEnabled);
    ph.add(f.settings.shadowMapSize);
    return ph;
}

// What a texture's pixels come from, the same from one launch to the next:
// its file (path, size, time) or, made in memory, its pixels.
void hashTextureContent(PictureHash& ph, Texture& t) {
    ph.add(t.width);
    ph.add(t.height);
    ph.add(t.revision);
    if (!t.source.empty()) {
        std::error_code ec;
        ph.add(t.source);
        ph.add(static_cast<std::uint64_t>(std::filesystem::file_size(t.source, ec)));
        ph.add(static_cast<std::int64_t>(std::filesystem::last_write_time(t.source, ec).time_since_epoch().count()));
    } else {
        ph.add(t.path);
        ph.bytes(t.rgba.data(), t.rgba.size());
    }
}

// A renderer's mesh, pose and look by content (no addresses): what its
// pixels in a kept layer come from.
void hashContent(PictureHash& ph, MeshRenderer* r) {
    const MeshData& m = *r->mesh();
    ph.bytes(m.vertices.data(), m.vertices.size() * sizeof(Vec3));
    ph.bytes(m.normals.data(), m.normals.size() * sizeof(Vec3));
    ph.bytes(m.uvs.data(), m.uvs.size() * sizeof(Vec2));
    ph.bytes(m.colors.data(), m.colors.size() * sizeof(Color));
    ph.bytes(m.indices.data(), m.indices.size() * sizeof(std::uint32_t));
    Mat4 world = r->localToWorld();
    ph.bytes(world.m, sizeof world.m);
    const Material& mat = r->material();
    ph.add(mat.color);
    ph.add(mat.emissive);
    ph.add(mat.texture != nullptr);
    if (mat.texture) hashTextureContent(ph, *mat.texture);
    ph.add(mat.unlit);
    ph.add(mat.transparent);
    ph.add(mat.doubleSided);
    ph.add(mat.specular);
    ph.add(mat.shininess);
    ph.add(r->layer);
    ph.add(r->castShadows);
    ph.add(r->receiveShadows);
}

// The key of a layer's whole picture between launches: the program, the
// driver, the shaders, the size, the cameras, the lights and shadow map, and
// every mesh that holds still (they all cast into the shadow map), in draw order.
// This build of the program (its file's size and time): how it draws is its own.
std::uint64_t buildIdentity() {
    static const std::uint64_t id = [] {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        PictureHash ph;
        ph.add(exe.string());
        ph.add(static_cast<std::uint64_t>(std::filesystem::file_size(exe, ec)));
        ph.add(static_cast<std::int64_t>(std::filesystem::last_write_time(exe, ec).time_since_epoch().count()));
        return ph.h;
    }();
    return id;
}

std::uint64_t keptLayerKey(const Frame& f, size_t ci, int vw, int vh, const std::vector<size_t>& holding) {
    PictureHash ph = layerHash(f);
    ph.add(buildIdentity());
    ph.add(f.g.description);
    for (const char* src : {Shaders::litVertex, Shaders::litFragment, Shaders::depthVertex, Shaders::depthFragment})
        ph.add(std::string(src));
    ph.add(vw);
    ph.add(vh);
    ph.bytes(f.viewProj[ci].m, sizeof f.viewProj[ci].m);
    ph.add(f.cameras[ci]->backgroundColor);
    ph.add(f.cameras[ci]->transform().position());
    ph.add(f.floorY);
    // What every camera sees bounds the shadow map.
    for (size_t c = 0; c < f.cameras.size(); ++c) {
        ph.bytes(f.viewProj[c].m, sizeof f.viewProj[c].m);
        ph.add(f.cameras[c]->cullingMask);
    }
    for (size_t i = 0; i < f.renderers.size(); ++i)
        if (f.still[i]) hashContent(ph, f.renderers[i]);
    for (size_t i : holding) ph.add(static_cast<std::uint64_t>(i));
    return ph.h;
}

// The layer's whole picture put back from an earlier launch; false when none is kept.
// Depth as GL reads and writes it: 32 bits a pixel, with the stencil when packed.
std::pair<GLenum, GLenum> depthTransfer(GLenum depthFormat) {
    if (depthFormat == GL_DEPTH24_STENCIL8) return {GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    return {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
}

bool loadKeptLayer(const std::string& dir, std::uint64_t key, GLenum depthFormat, Renderer::Gl::StaticLayer& layer) {
    layer_cache::Stored pic;
    if (!layer_cache::load(dir, key, layer.w, layer.h, pic)) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, layer.color);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, layer.w, layer.h, GL_RGBA, GL_UNSIGNED_BYTE, pic.colour());
    glBindTexture(GL_TEXTURE_2D, layer.depth);
    auto [format, type] = depthTransfer(depthFormat);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, layer.w, layer.h, format, type, pic.depth());
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

// The layer's whole picture read back straight into its file, kept for the
// next launch.
void keepLayer(const Renderer::Gl& g, const std::string& dir, std::uint64_t key,
               const Renderer::Gl::StaticLayer& layer) {
    layer_cache::Writing out;
    if (!out.open(dir, key, layer.w, layer.h)) {
        Log::warning("Renderer: the first picture could not be kept in " + dir);
        return;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layer.fbo);
    glReadPixels(0, 0, layer.w, layer.h, GL_RGBA, GL_UNSIGNED_BYTE, out.colour());
    auto [format, type] = depthTransfer(g.screenDepthFormat);
    glReadPixels(0, 0, layer.w, layer.h, format, type, out.depth());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return;  // this driver cannot read depth back: nothing kept
    if (!out.commit()) Log::warning("Renderer: the first picture could not be kept in " + dir);
}

// The first pictures drawn in an earlier frame, read back into their files
// before anything draws into the layers again.
void keepPendingLayers(Renderer::Gl& g, const std::string& dir) {
    for (auto& [cam, layer] : g.layers) {
        if (!layer.keepPending) continue;
        if (layer.complete && !dir.empty()) keepLayer(g, dir, layer.keepPending, layer);
        layer.keepPending = 0;
    }
}

// Static layers need a single-sampled screen (a multisampled one cannot
// take their blit; GPUs draw the whole scene fast enough anyway).
void planStaticLayers(Frame& f) {
    f.layered = f.settings.staticLayers && f.g.screenSamples == 0;
    if (!f.layered) return;
    PictureHash ph = layerHash(f);
    for (size_t i = 0; i < f.renderers.size(); ++i)
        if (f.still[i]) ph.add(f.states[i]);
    f.staticSignature = ph.h | 1;
}

// Where an emitter's live particles are, their size included.
Bounds particleBounds(const ParticleEmitter& e) {
    Bounds pb;
    bool none = true;
    float grow = 0;
    for (const Particle& pt : e.particles()) {
        growBounds(pb, none, pt.position);
        grow = std::max(grow, e.sizeAt(pt) * 0.5f);
    }
    pb.min = pb.min - Vec3{grow, grow, grow};
    pb.max = pb.max + Vec3{grow, grow, grow};
    return pb;
}

// Partial frames: with every camera on its static layer and nothing but
// moving meshes and particles changed since the last frame, only the
// screen rectangles where they were and are now are drawn again (the
// back buffer keeps the rest of the last frame).
void planPartialFrame(Frame& f) {
    f.moving.assign(f.cameras.size(), {});
    f.partial = f.layered && !f.redraw && f.base == f.g.lastBase && f.g.lastMoving.size() == f.cameras.size();
    bool allLayered = f.layered;
    for (size_t c = 0; c < f.cameras.size() && allLayered; ++c) {
        const Camera* cam = f.cameras[c];
        const PixelRect view = cameraView(*cam, f.H);
        if (view.empty()) continue;
        if (cam->clear != ClearMode::Color) {
            allLayered = false;
            break;
        }
        for (size_t i = 0; i < f.renderers.size() && allLayered; ++i)
            if (f.seen[c][i] && !f.still[i]) {
                Frame::Moving m{i, {}};
                allLayered = project(f.viewProj[c], f.bounds[i], view, m.rect);
                f.moving[c].push_back(m);
            }
        for (ParticleEmitter* e : Scene::current().findAll<ParticleEmitter>()) {
            if (e->particles().empty() || !cam->drawsLayer(e->layer)) continue;
            Frame::Moving m{std::string::npos, {}};
            if (!project(f.viewProj[c], particleBounds(*e), view, m.rect)) allLayered = false;
            f.moving[c].push_back(m);
        }
    }
    f.partial = f.partial && allLayered;
}

// The view of a directional light travelling along `f`.
Mat4 lightViewMatrix(Vec3 f) {
    Vec3 up = std::fabs(f.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Vec3 r = cross(up, f).normalized();
    Vec3 u = cross(f, r);
    Mat4 lightView;
    for (int c = 0; c < 3; ++c) {
        float rc = c == 0 ? r.x : (c == 1 ? r.y : r.z);
        float uc = c == 0 ? u.x : (c == 1 ? u.y : u.z);
        float fc = c == 0 ? f.x : (c == 1 ? f.y : f.z);
        lightView.at(0, c) = rc;
        lightView.at(1, c) = uc;
        lightView.at(2, c) = fc;
    }
    return lightView;
}

// The casters' depth as the light sees them, into the shadow map.
void drawShadowCasters(Frame& f, const std::vector<char>& casts) {
    Renderer::Gl& g = f.g;
    // The map must not stay bound for sampling while it is drawn into.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    g.depth.use();
    glUniformMatrix4fv(g.depth.uniform("uLightVP"), 1, GL_FALSE, g.lightVP.m);
    for (size_t i = 0; i < f.renderers.size(); ++i) {
        MeshRenderer* mr = f.renderers[i];
        if (!casts[i] || !mr->castShadows || mr->material().unlit || mr->material().blends()) continue;
        GpuMesh* gm = g.mesh(mr->mesh());
        if (!gm) continue;
        Mat4 model = mr->localToWorld();
        glUniformMatrix4fv(g.depth.uniform("uModel"), 1, GL_FALSE, model.m);
        glBindVertexArray(gm->vao);
        glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
        f.stats.drawCalls++;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.shadowValid = true;
    f.stats.shadowPass = true;
}

// The shadow map: with static layers it holds what holds still and is
// drawn again only when that changes; moving meshes cast none meanwhile.
// It is drawn when a frame first draws a lit mesh (ensureShadows): a frame
// that only copies a layer and draws the GUI does not wait for it.
void planShadowMap(Frame& f) { f.shadowsPending = !f.layered || f.staticSignature != f.g.shadowSignature; }

// Leaves the screen's framebuffer bound; the caller sets its viewport.
void ensureShadows(Frame& f) {
    if (!f.shadowsPending) return;
    f.shadowsPending = false;
    Renderer::Gl& g = f.g;
    std::vector<char> casts(f.renderers.size(), 0);
    for (size_t i = 0; i < f.renderers.size(); ++i) casts[i] = !f.layered || f.still[i];
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    g.shadowValid = false;
    g.shadowSignature = f.staticSignature;
    const Lighting& lighting = f.lighting;
    if (!f.settings.shadowsEnabled || lighting.shadowLight < 0 || !g.ensureShadowMap(f.settings.shadowMapSize)) return;
    const Mat4 lightView = lightViewMatrix(lighting.direction[lighting.shadowLight]);
    // x and y fit the casters (nothing outside them can be shadowed); depth
    // also covers the receivers so that they compare inside the map's range.
    Bounds casters, all;
    bool noCasters = true, noneAll = true;
    for (size_t i = 0; i < f.renderers.size(); ++i) {
        bool visible = false;
        for (size_t c = 0; c < f.cameras.size(); ++c) visible = visible || f.seen[c][i];
        if (!visible || !casts[i] || f.renderers[i]->material().unlit) continue;
        for (int k = 0; k < 8; ++k) {
            Vec3 p = lightView.transformPoint(corner(f.bounds[i], k));
            if (f.renderers[i]->castShadows) growBounds(casters, noCasters, p);
            growBounds(all, noneAll, p);
        }
    }
    if (noCasters) return;
    float pad = 0.05f * std::max(casters.max.x - casters.min.x, casters.max.y - casters.min.y) + 0.01f;
    Mat4 proj = Mat4::orthoGL(casters.min.x - pad, casters.max.x + pad, casters.min.y - pad, casters.max.y + pad,
                              std::min(all.min.z, casters.min.z) - 1.0f, std::max(all.max.z, casters.max.z) + 1.0f);
    g.lightVP = proj * Mat4::mirrorZ() * lightView;
    drawShadowCasters(f, casts);
}

// The screen itself, cleared once the shadow map (its own framebuffer) is done.
void clearScreen(Frame& f) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, f.W, f.H);
    const float* clear = f.settings.screenClear;
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glDepthMask(GL_TRUE);
    // A first camera whose layer covers the whole screen overwrites every
    // pixel and its depth with the layer's copy: nothing to clear first.
    const bool covered =
        !f.cameras.empty() && f.layer[0] && cameraView(*f.cameras[0], f.H) == PixelRect{0, 0, f.W, f.H};
    if (!f.partial && !covered) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f.stats.partial = f.partial;
}

// Brings a camera's static layer up to date with what holds still: all of
// it, or the rectangle where meshes joined, left or changed (with their
// shadows). What changed joins `regions`, the screen parts drawn this frame.
void updateStaticLayer(Frame& f, size_t ci, Renderer::Gl::StaticLayer& layer, const PixelRect& view,
                       const std::vector<size_t>& holding, std::vector<PixelRect>& regions) {
    const Camera* cam = f.cameras[ci];
    const Mat4& vp = f.viewProj[ci];
    const Lighting& lighting = f.lighting;
    const int vw = view.x1 - view.x0, vh = view.y1 - view.y0;
    PictureHash ph = layerHash(f);
    ph.bytes(vp.m, sizeof vp.m);
    ph.add(cam->backgroundColor);
    std::uint64_t frameSig = ph.h | 1;
    std::unordered_map<const void*, Renderer::Gl::StaticLayer::Held> now;
    for (size_t i : holding) now[f.renderers[i]] = {f.states[i], f.bounds[i]};
    // Where the layer changes: each mesh that joined, left or changed, with its shadow.
    const PixelRect layerView{0, 0, vw, vh};
    bool whole = layer.frameSignature != frameSig;
    PixelRect changed;
    auto mark = [&](const Bounds& b) {
        if (whole) return;
        Bounds reach = b;
        if (f.settings.shadowsEnabled && lighting.shadowLight >= 0) {
            Vec3 d = lighting.direction[lighting.shadowLight];
            if (d.y > -0.05f) {
                whole = true;  // a grazing light throws shadows anywhere
                return;
            }
            bool none = false;
            for (int k = 0; k < 8; ++k) {
                Vec3 p = corner(b, k);
                growBounds(reach, none, p + d * ((f.floorY - p.y) / d.y));
            }
        }
        if (!project(vp, reach, layerView, changed)) whole = true;
    };
    for (const auto& [key, h] : now) {
        auto it = layer.held.find(key);
        if (it == layer.held.end()) {
            mark(h.bounds);
        } else if (it->second.state != h.state) {
            mark(h.bounds);
            mark(it->second.bounds);
        }
    }
    for (const auto& [key, h] : layer.held)
        if (!now.count(key)) mark(h.bounds);
    if (whole || !changed.empty()) {
        // The first whole picture of a layer is what the game opens on: kept
        // between launches (desktop GL), put back instead of drawn.
        const std::string& dir = f.settings.cacheDir;
        const bool keepable = whole && !layer.cacheTried && !dir.empty() && !f.g.gles;
        std::uint64_t key = 0;
        bool kept = false;
        if (keepable) {
            layer.cacheTried = true;
            key = keptLayerKey(f, ci, vw, vh, holding);
            kept = loadKeptLayer(dir, key, f.g.screenDepthFormat, layer);
            f.stats.layerFromCache = kept;
        }
        if (!kept) ensureShadows(f);
        // What holds still, drawn into the layer: all of it, or the changed rectangle.
        glBindFramebuffer(GL_FRAMEBUFFER, layer.fbo);
        glViewport(0, 0, vw, vh);
        if (whole) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(changed.x0, changed.y0, changed.x1 - changed.x0, changed.y1 - changed.y0);
        }
        if (!kept) {
            Color bg = cam->backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, bg.a);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            Vec3 camPos = cam->transform().position();
            LitPass lit{f.g, f.stats, f.g.lit};
            lit.begin(vp, camPos, lighting);
            lit.drawAll(f.renderers, f.bounds, holding, camPos);
            if (keepable) layer.keepPending = key;
        }
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        f.stats.staticLayerDraws++;
        if (whole) regions.push_back(view);
        else
            regions.push_back({changed.x0 + view.x0, changed.y0 + view.y0, changed.x1 + view.x0, changed.y1 + view.y0});
    }
    layer.held = std::move(now);
    layer.frameSignature = frameSig;
}

// The layer onto the screen, its depth too so that moving meshes hide
// behind it; leaves the viewport and scissor set for drawing over it.
void blitStaticLayer(Renderer::Gl& g, const Renderer::Gl::StaticLayer& layer, const PixelRect& view,
                     const PixelRect& region) {
    const int vx = view.x0, vy = view.y0;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layer.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLbitfield bits = GL_COLOR_BUFFER_BIT | (g.depthBlit ? GL_DEPTH_BUFFER_BIT : 0);
    const int sx0 = region.x0 - vx, sy0 = region.y0 - vy, sx1 = region.x1 - vx, sy1 = region.y1 - vy;
    glBlitFramebuffer(sx0, sy0, sx1, sy1, region.x0, region.y0, region.x1, region.y1, bits, GL_NEAREST);
    if (g.depthBlit && glGetError() != GL_NO_ERROR) {
        // This screen's depth buffer does not match: colour only, moving meshes in front.
        g.depthBlit = false;
        glBlitFramebuffer(sx0, sy0, sx1, sy1, region.x0, region.y0, region.x1, region.y1, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(vx, vy, view.x1 - vx, view.y1 - vy);
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
    if (!g.depthBlit) glClear(GL_DEPTH_BUFFER_BIT);
}

// A camera without a static layer: its viewport, cleared as the camera asks.
void clearCameraView(const Camera& cam, const PixelRect& view) {
    const int vx = view.x0, vy = view.y0, vw = view.x1 - view.x0, vh = view.y1 - view.y0;
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    if (cam.clear == ClearMode::Color) {
        Color bg = cam.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear == ClearMode::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// The font atlas as a texture, made the first time text is drawn.
void ensureFontTexture(Renderer::Gl& g, TextFont& font) {
    if (g.fontTex) return;
    const std::uint8_t* pixels = font.atlasPixels();
    if (!pixels) return;
    glGenTextures(1, &g.fontTex);
    glBindTexture(GL_TEXTURE_2D, g.fontTex);
    uploadMipChain(pixels, font.atlasWidth(), font.atlasHeight(), 1, GL_R8, GL_RED);
    font.releaseAtlasPixels();  // the texture holds them now
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// 3D text through one camera: a quad per glyph, in the text's own space.
void drawTexts(Renderer::Gl& g, RenderStats& stats, const Camera& cam, const Mat4& vp) {
    auto texts = Scene::current().findAll<TextMesh>();
    // The font is built the first time a text is to be shown, not for empty labels.
    auto shown = [&](const TextMesh* t) { return !t->text.empty() && cam.drawsLayer(t->layer); };
    if (std::none_of(texts.begin(), texts.end(), shown)) return;
    TextFont* font = &TextFont::get();
    if (!font->ready()) return;
    ensureFontTexture(g, *font);
    g.text.use();
    glUniformMatrix4fv(g.text.uniform("uViewProj"), 1, GL_FALSE, vp.m);
    glUniform1i(g.text.uniform("uTex"), 0);
    glBindTexture(GL_TEXTURE_2D, g.fontTex);
    glBindVertexArray(g.dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.dynVbo);
    for (TextMesh* t : texts) {
        if (!shown(t)) continue;
        font->layout(t->text, t->characterSize, t->anchor, g.glyphs);
        if (g.glyphs.empty()) continue;
        g.verts.clear();
        for (const auto& q : g.glyphs) {
            Vec3 a{q.x0, q.y0, 0}, b{q.x1, q.y0, 0}, c{q.x1, q.y1, 0}, d{q.x0, q.y1, 0};
            Color w = Color::white();
            pushVertex(g.verts, a, {q.u0, q.v0}, w);
            pushVertex(g.verts, b, {q.u1, q.v0}, w);
            pushVertex(g.verts, c, {q.u1, q.v1}, w);
            pushVertex(g.verts, a, {q.u0, q.v0}, w);
            pushVertex(g.verts, c, {q.u1, q.v1}, w);
            pushVertex(g.verts, d, {q.u0, q.v1}, w);
        }
        Mat4 model = worldMatrix(t->transform());
        glUniformMatrix4fv(g.text.uniform("uModel"), 1, GL_FALSE, model.m);
        glUniform4f(g.text.uniform("uColor"), t->color.r, t->color.g, t->color.b, t->color.a);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.verts.size() * sizeof(float)), g.verts.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.verts.size() / kStride));
        stats.drawCalls++;
    }
}

// Particles through one camera: camera-facing quads built here in world space.
void drawParticles(Renderer::Gl& g, RenderStats& stats, const Camera& cam, const Mat4& vp) {
    Quat cq = cam.transform().rotation();
    Vec3 right = cq.rotate({1, 0, 0}), upv = cq.rotate({0, 1, 0});
    g.particle.use();
    glUniformMatrix4fv(g.particle.uniform("uViewProj"), 1, GL_FALSE, vp.m);
    glBindVertexArray(g.dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.dynVbo);
    for (ParticleEmitter* e : Scene::current().findAll<ParticleEmitter>()) {
        if (e->particles().empty() || !cam.drawsLayer(e->layer)) continue;
        g.verts.clear();
        for (const Particle& pt : e->particles()) {
            float s = e->sizeAt(pt) * 0.5f;
            Color c = e->colorAt(pt);
            Vec3 rx = right * s, uy = upv * s;
            Vec3 a = pt.position - rx - uy, b = pt.position + rx - uy, c2 = pt.position + rx + uy,
                 d = pt.position - rx + uy;
            pushVertex(g.verts, a, {0, 0}, c);
            pushVertex(g.verts, b, {1, 0}, c);
            pushVertex(g.verts, c2, {1, 1}, c);
            pushVertex(g.verts, a, {0, 0}, c);
            pushVertex(g.verts, c2, {1, 1}, c);
            pushVertex(g.verts, d, {0, 1}, c);
        }
        stats.particles += e->aliveCount();
        glUniform1i(g.particle.uniform("uAdditive"), e->additive ? 1 : 0);
        if (e->additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.verts.size() * sizeof(float)), g.verts.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g.verts.size() / kStride));
        stats.drawCalls++;
    }
}

// The renderers camera `ci` sees, apart into moving ones and those held in its layer.
void splitSeen(const Frame& f, size_t ci, std::vector<size_t>& moving, std::vector<size_t>& holding) {
    for (size_t i = 0; i < f.renderers.size(); ++i)
        if (f.seen[ci][i]) (f.still[i] ? holding : moving).push_back(i);
}

// Each camera's static layer brought up to date, and where the screen is
// drawn anew: all of it, or (partial) where things move and were, and
// where layers changed, overlapping rectangles merged. Every camera draws
// each rectangle it covers, so one that overlays another is not wiped by
// the other's layer.
void planRegions(Frame& f) {
    Renderer::Gl& g = f.g;
    f.layer.assign(f.cameras.size(), nullptr);
    for (size_t ci = 0; ci < f.cameras.size(); ++ci) {
        Camera* cam = f.cameras[ci];
        const PixelRect view = cameraView(*cam, f.H);
        if (view.empty()) continue;
        if (f.partial) {
            for (const Frame::Moving& m : f.moving[ci]) f.dirty.push_back(m.rect);
            f.dirty.insert(f.dirty.end(), g.lastMoving[ci].begin(), g.lastMoving[ci].end());
        }
        if (f.layered && cam->clear == ClearMode::Color) {
            Renderer::Gl::StaticLayer* layer = &g.layers[cam];
            if (g.ensureLayer(*layer, view.x1 - view.x0, view.y1 - view.y0)) f.layer[ci] = layer;
        }
        if (f.layer[ci]) {
            std::vector<size_t> moving, holding;
            splitSeen(f, ci, moving, holding);
            updateStaticLayer(f, ci, *f.layer[ci], view, holding, f.dirty);
        } else {
            f.dirty.push_back(view);
        }
    }
    if (f.partial) mergeRects(f.dirty);
    else f.dirty = {PixelRect{0, 0, f.W, f.H}};
    for (const PixelRect& r : f.dirty) f.stats.redrawnPixels += r.area();
}

// One camera: its static layer (or a cleared viewport), the meshes over
// it, then 3D text and particles. A partial frame draws only the planned
// rectangles, each with the moving meshes that reach into it.
void drawCamera(Frame& f, size_t ci) {
    Renderer::Gl& g = f.g;
    Camera* cam = f.cameras[ci];
    const PixelRect view = cameraView(*cam, f.H);
    if (view.empty()) return;
    f.stats.cameras++;
    const Mat4& vp = f.viewProj[ci];
    Vec3 camPos = cam->transform().position();
    std::vector<size_t> moving, holding;
    splitSeen(f, ci, moving, holding);
    Renderer::Gl::StaticLayer* layer = f.layer[ci];
    if (!moving.empty() || (!layer && !holding.empty())) ensureShadows(f);  // before this camera's state is set
    std::vector<PixelRect> regions{view};
    if (!layer) {
        clearCameraView(*cam, view);
        moving.insert(moving.end(), holding.begin(), holding.end());
        std::sort(moving.begin(), moving.end());
    } else if (f.partial) {
        regions.clear();
        for (const PixelRect& r : f.dirty)
            if (!r.clip(view).empty()) regions.push_back(r.clip(view));
    }
    std::vector<size_t> here;
    for (const PixelRect& region : regions) {
        const std::vector<size_t>* draw = &moving;
        if (layer) {
            blitStaticLayer(g, *layer, view, region);
            if (f.partial) {
                // Only the moving meshes whose rectangle reaches into this one.
                here.clear();
                for (const Frame::Moving& m : f.moving[ci])
                    if (m.renderer != std::string::npos && m.rect.overlaps(region)) here.push_back(m.renderer);
                draw = &here;
            }
        }
        LitPass lit{g, f.stats, g.lit};
        lit.begin(vp, camPos, f.lighting);
        lit.drawAll(f.renderers, f.bounds, *draw, camPos);
        drawTexts(g, f.stats, *cam, vp);
        drawParticles(g, f.stats, *cam, vp);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
}

// Layers of cameras that no longer draw are given back; what this frame
// showed is kept for the next one's partial drawing.
void finishLayers(Frame& f) {
    Renderer::Gl& g = f.g;
    for (auto it = g.layers.begin(); it != g.layers.end();) {
        if (f.layered && std::find(f.cameras.begin(), f.cameras.end(), it->first) != f.cameras.end()) {
            ++it;
            continue;
        }
        g.dropLayer(it->second);
        it = g.layers.erase(it);
    }
    g.lastMoving.assign(f.cameras.size(), {});
    for (size_t c = 0; c < f.cameras.size(); ++c) g.lastMoving[c] = movingRects(f, c);
    g.lastBase = f.layered ? f.base : 0;
}

// The font atlas is sampled as every other GUI picture is (clamped at its
// edges; ImGui leaves it repeating): one program serves both. Nothing is
// drawn from the atlas's outermost texels, so the look is the same.
// Asked of the texture itself each frame: a grown atlas is a new texture,
// which may reuse the old one's name.
void clampFontAtlas() {
    const auto font = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(ImGui::GetIO().Fonts->TexID));
    if (!font) return;
    GLint bound = 0, wrap = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, font);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    if (wrap != GL_CLAMP_TO_EDGE) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// The software rasteriser compiles its programs for each new combination of
// shader and state when a draw first uses it, on the calling thread, and
// rasterises on its own threads once a picture is flushed. The first frame
// would compile the GUI's programs only after the layer's picture is done
// (the copy to the screen waits for it): instead they are compiled while
// it is rasterised, by drawing this frame's GUI once with every triangle
// collapsed to a point (nothing reaches a pixel), before the copy.
void warmUpGui() {
    if (!ImGui::GetCurrentContext() || !ImGui::GetIO().BackendRendererUserData) return;
    clampFontAtlas();
    ImDrawData* dd = ImGui::GetDrawData();
    if (!dd || !dd->Valid || dd->CmdListsCount == 0) return;
    std::vector<ImDrawList*> lists;
    for (int i = 0; i < dd->CmdListsCount; ++i) {
        ImDrawList* l = dd->CmdLists[i]->CloneOutput();
        for (ImDrawVert& v : l->VtxBuffer) v.pos = {0, 0};
        lists.push_back(l);
    }
    ImDrawData points = *dd;
    points.CmdLists = lists.data();
    ImGui_ImplOpenGL3_RenderDrawData(&points);
    for (ImDrawList* l : lists) IM_DELETE(l);
}

// The GUI on top of every camera. A partial frame draws it again only over
// what was drawn anew, clipped to each rectangle in turn.
void drawGui(const Frame& f) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, f.W, f.H);
    if (!ImGui::GetCurrentContext() || !ImGui::GetIO().BackendRendererUserData) return;
    clampFontAtlas();
    ImDrawData* dd = ImGui::GetDrawData();
    if (!dd || !dd->Valid) return;
    if (!f.partial) {
        ImGui_ImplOpenGL3_RenderDrawData(dd);
        return;
    }
    // Each command's clip rectangle, and the pixels its triangles can reach
    // (a pixel of margin around its vertices).
    std::vector<ImVec4> kept, reach;
    for (int i = 0; i < dd->CmdListsCount; ++i) {
        const ImDrawList* l = dd->CmdLists[i];
        for (const ImDrawCmd& c : l->CmdBuffer) {
            kept.push_back(c.ClipRect);
            ImVec4 b{1e9f, 1e9f, -1e9f, -1e9f};
            if (c.UserCallback) {
                b = c.ClipRect;
            } else {
                for (unsigned j = 0; j < c.ElemCount; ++j) {
                    const ImVec2& p =
                        l->VtxBuffer[static_cast<int>(c.VtxOffset + l->IdxBuffer[static_cast<int>(c.IdxOffset + j)])]
                            .pos;
                    b = {std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y)};
                }
                b = {std::floor(b.x) - 1, std::floor(b.y) - 1, std::ceil(b.z) + 1, std::ceil(b.w) + 1};
            }
            reach.push_back(b);
        }
    }
    std::vector<ImDrawList*> lists;
    for (const PixelRect& r : f.dirty) {
        // ImGui's rows run from the top; commands clipped away are skipped,
        // and lists with nothing in the rectangle are not sent at all.
        const float top = static_cast<float>(f.H - r.y1), bottom = static_cast<float>(f.H - r.y0);
        size_t k = 0;
        lists.clear();
        for (int i = 0; i < dd->CmdListsCount; ++i) {
            bool any = false;
            for (ImDrawCmd& c : dd->CmdLists[i]->CmdBuffer) {
                const ImVec4& o = kept[k];
                const ImVec4& b = reach[k++];
                c.ClipRect = {std::max({o.x, b.x, static_cast<float>(r.x0)}), std::max({o.y, b.y, top}),
                              std::min({o.z, b.z, static_cast<float>(r.x1)}), std::min({o.w, b.w, bottom})};
                any = any || (c.ClipRect.z > c.ClipRect.x && c.ClipRect.w > c.ClipRect.y);
            }
            if (any) lists.push_back(dd->CmdLists[i]);
        }
        if (lists.empty()) continue;
        ImDrawData part = *dd;
        part.CmdLists = lists.data();
        part.CmdListsCount = static_cast<int>(lists.size());
        ImGui_ImplOpenGL3_RenderDrawData(&part);
    }
    size_t k = 0;
    for (int i = 0; i < dd->CmdListsCount; ++i)
        for (ImDrawCmd& c : dd->CmdLists[i]->CmdBuffer) c.ClipRect = kept[k++];
}

// Meshes that no longer exist give back their buffers.
void releaseDeadMeshes(Renderer::Gl& g) {
    for (auto it = g.meshes.begin(); it != g.meshes.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = g.meshes.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// Which meshes hold still (same pose and look for a while): with a
// software rasteriser they are drawn once into each camera's static
// layer, and only what moves is drawn over it every frame.
void Renderer::trackMotion(const std::vector<MeshRenderer*>& renderers, std::vector<std::uint64_t>& states,
                           std::vector<char>& still) {
    const double now = realClock();
    states.assign(renderers.size(), 0);
    still.assign(renderers.size(), 0);
    for (size_t i = 0; i < renderers.size(); ++i) {
        states[i] = rendererState(renderers[i]);
        // Seen for the first time: taken as holding still (it has not moved yet),
        // so that the first picture already has every shadow.
        auto [it, fresh] = motion_.try_emplace(renderers[i], Motion{states[i], now - settleSeconds, 0});
        Motion& mo = it->second;
        if (!fresh && mo.state != states[i]) {
            mo.state = states[i];
            mo.changed = now;
        }
        mo.seenFrame = Time::frameCount;
        still[i] = now - mo.changed >= settleSeconds && !renderers[i]->material().blends();
    }
    for (auto it = motion_.begin(); it != motion_.end();)
        it = it->second.seenFrame == Time::frameCount ? std::next(it) : motion_.erase(it);
}

void Renderer::render() {
    if (!ensureGl()) return;
    keepPendingLayers(*gl_, cacheDir);
    Frame f{*gl_, stats_, *this};
    stats_ = {};
    f.W = Screen::width();
    f.H = Screen::height();
    if (f.W <= 0 || f.H <= 0) return;

    gatherScene(f);
    trackMotion(f.renderers, f.states, f.still);
    f.redraw = Application::get().takeRedrawRequest() || !renderOnDemand;
    hashPicture(f);
    if (!f.redraw && !f.particlesAlive && f.signature == gl_->drawnSignature) {
        stats_.unchanged = true;
        Application::get().setFrameUnchanged(true);
        return;
    }
    gl_->drawnSignature = f.signature;
    findSeen(f);
    planStaticLayers(f);
    planPartialFrame(f);

    planShadowMap(f);
    planRegions(f);
    if (!gl_->warmedUp && f.stats.staticLayerDraws > 0 && !f.stats.layerFromCache) {
        // A layer's first picture was drawn (no kept one): it goes to the
        // rasteriser now, and the GUI's programs are compiled meanwhile.
        gl_->warmedUp = true;
        glFlush();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, f.W, f.H);
        warmUpGui();
    }
    clearScreen(f);
    for (size_t ci = 0; ci < f.cameras.size(); ++ci) drawCamera(f, ci);
    finishLayers(f);
    drawGui(f);
    releaseDeadMeshes(*gl_);
}

}  // namespace eng
