#include "platform/PL_Draw.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/PL_Device.h"
#include "platform/PL_DrawAccess.h"
#include "platform/PL_FrameDiff.h"
#include "platform/PL_Texture.h"

namespace {

// A full batch uses vertex indices up to 1023 * 4 + 3 = 4095, which fit the 16-bit index buffer.
// The staging array and the index buffer are both sized from this.
const int kBatchQuads = 1024;
const int kFrameQuads = 4096;

// Quads are held back until the picture is needed, then drawn; a frame that
// starts with a clear redraws only where it differs from the frame before.
struct Frame {
    // Texture serial, viewport and corners of each quad. The next frame is compared by them, so
    // they must outlive the drawing.
    PL_DrawnQuad quads[kFrameQuads];
    PL_Texture* textures[kFrameQuads];  // valid while the frame is held back
    bool batchStarts[kFrameQuads];
    int count = 0;
    bool cleared = false;  // began with a clear of the whole back buffer
    uint32_t clearColour = 0;
};

struct DrawState {
    SDL_GLContext context = nullptr;  // the context the objects below belong to
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLint viewportUniform = -1;
    int32_t viewport[4] = {0, 0, 800, 600};
    PL_Texture* texture = nullptr;
    PL_Vertex staging[kBatchQuads * 4];
    Frame frames[2];
    int current = 0;             // the frame held back; the other one is the frame drawn last
    bool lastDrawnKept = false;  // the back buffer holds exactly the frame drawn last
    bool batchBreak = true;      // the next quad starts a draw call
    int batchQuads = 0;
    bool batching = true;
    uint32_t drawCalls = 0;
    // Counted in back-buffer pixels, before scaling to the drawn size; frames that do not begin
    // with a clear add nothing.
    uint64_t redrawnPixels = 0;
    PL_PixelRect changed = {0, 0, 0, 0};  // drawn since the device last asked
    bool changedElsewhere = true;         // ... or all of it
};

DrawState m_draw;

// Pixels become clip coordinates with y turned over, since GL's y points up. In an 800 × 600
// viewport the point (400, 150) becomes x = 0, y = 1 - 0.25 * 2 = 0.5. The version line and the
// inputs come from the head put before this text.
const char* const kVertexBody = R"(
uniform vec2 viewportSize;
void main() {
    gl_Position = vec4(position.x / viewportSize.x * 2.0 - 1.0, 1.0 - position.y / viewportSize.y * 2.0, 0.0, 1.0);
    shade = colour.zyxw;  // 0xAARRGGBB lies in memory as B, G, R, A
    uv = texcoord;
}
)";

// Vertex alpha is a transparency, so it is subtracted: an opaque texel with a vertex alpha byte of
// 0x40 gives 1 - 64/255, about 0.75. The head defines SAMPLE and RESULT for the GLSL version in
// use.
const char* const kFragmentBody = R"(
void main() {
    vec4 texel = SAMPLE(picture, uv);
    RESULT = vec4(texel.rgb * shade.rgb, max(texel.a - shade.a, 0.0));
}
)";

// What the driver said about the last program it refused, for the caller's log.
char m_refusal[2048];

// The driver's own words after what was being done; cut to the buffer.
void m_plKeepRefusal(const char* doing, GLuint object, bool shader) {
    int length = std::snprintf(m_refusal, sizeof m_refusal, "%s\n", doing);
    if (length < 0 || size_t(length) >= sizeof m_refusal) return;
    GLsizei said = 0;
    char* rest = m_refusal + length;
    const GLsizei room = GLsizei(sizeof m_refusal - size_t(length));
    if (shader) glGetShaderInfoLog(object, room, &said, rest);
    else glGetProgramInfoLog(object, room, &said, rest);
    if (said <= 0) std::snprintf(rest, size_t(room), "(the driver gave no reason)");
    // One line end after the driver's last line, however many it gave.
    size_t end = std::strlen(m_refusal);
    while (end > 0 && (m_refusal[end - 1] == '\n' || m_refusal[end - 1] == ' ')) --end;
    if (end + 1 < sizeof m_refusal) std::memcpy(m_refusal + end, "\n", 2);
}

GLuint m_plCompile(GLenum kind, const char* head, const char* body) {
    GLuint shader = glCreateShader(kind);
    if (!shader) {
        std::snprintf(m_refusal, sizeof m_refusal, "the driver made no shader object\n");
        return 0;
    }
    const char* parts[2] = {head, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        m_plKeepRefusal(kind == GL_VERTEX_SHADER ? "compiling the vertex program failed:"
                                                 : "compiling the fragment program failed:",
                        shader, true);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool m_plCreateObjects() {
    bool modern = epoxy_gl_version() >= 33;
    const char* vertexHead = modern ? "#version 330 core\nlayout(location = 0) in vec2 position;\n"
                                      "layout(location = 1) in vec4 colour;\nlayout(location = 2) in vec2 texcoord;\n"
                                      "out vec4 shade;\nout vec2 uv;\n"
                                    : "#version 120\nattribute vec2 position;\nattribute vec4 colour;\n"
                                      "attribute vec2 texcoord;\nvarying vec4 shade;\nvarying vec2 uv;\n";
    const char* fragmentHead = modern
                                   ? "#version 330 core\nin vec4 shade;\nin vec2 uv;\nuniform sampler2D picture;\n"
                                     "out vec4 result;\n#define SAMPLE texture\n#define RESULT result\n"
                                   : "#version 120\nvarying vec4 shade;\nvarying vec2 uv;\nuniform sampler2D picture;\n"
                                     "#define SAMPLE texture2D\n#define RESULT gl_FragColor\n";
    // The first refusal is the one told.
    GLuint vertex = m_plCompile(GL_VERTEX_SHADER, vertexHead, kVertexBody);
    GLuint fragment = vertex ? m_plCompile(GL_FRAGMENT_SHADER, fragmentHead, kFragmentBody) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "colour");
    glBindAttribLocation(program, 2, "texcoord");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        m_plKeepRefusal("linking the drawing program failed:", program, false);
        glDeleteProgram(program);
        return false;
    }
    m_draw.program = program;
    m_draw.viewportUniform = glGetUniformLocation(program, "viewportSize");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);

    if (modern) glGenVertexArrays(1, &m_draw.vertexArray);
    if (m_draw.vertexArray) glBindVertexArray(m_draw.vertexArray);
    glGenBuffers(1, &m_draw.vertexBuffer);
    glGenBuffers(1, &m_draw.indexBuffer);
    static GLushort indices[kBatchQuads * 6];
    for (int q = 0; q < kBatchQuads; ++q) {
        // The strip's two triangles, top-left/top-right/bottom-left and bottom-left/top-right/bottom-right.
        const GLushort base = GLushort(q * 4);
        const GLushort quad[6] = {
            base, GLushort(base + 1), GLushort(base + 2), GLushort(base + 2), GLushort(base + 1), GLushort(base + 3)};
        for (int i = 0; i < 6; ++i) indices[q * 6 + i] = quad[i];
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_draw.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_draw.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof m_draw.staging, nullptr, GL_STREAM_DRAW);
    const GLsizei stride = sizeof(PL_Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PL_Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PL_Vertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PL_Vertex, u)));
    return true;
}

bool m_plReady() {
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (!current) return false;
    if (m_draw.context == current) return m_draw.program != 0;
    // A new context: objects of an earlier one are gone with it. A context that refused the
    // programs is not asked again every frame.
    m_draw.program = m_draw.vertexArray = m_draw.vertexBuffer = m_draw.indexBuffer = 0;
    m_draw.context = current;
    m_refusal[0] = '\0';
    PL_ForgetDrawnFrame();
    return m_plCreateObjects();
}

// Back-buffer pixels to the texels the back buffer is drawn at: left and bottom edges
// round down, right and top ones up, so a rectangle covers every texel it touches.
struct DrawScale {
    double x = 1, y = 1;
};

DrawScale m_plDrawScale() {
    DrawScale s;
    const int32_t width = PL_GetBackBufferWidth(), height = PL_GetBackBufferHeight();
    if (width > 0 && height > 0) {
        s.x = double(PL_GetDrawnWidth()) / width;
        s.y = double(PL_GetDrawnHeight()) / height;
    }
    return s;
}

// At a scale of 1.5 the columns 1 to 3 become 1.5 to 4.5 and are widened to 1 to 5.
PL_PixelRect m_plToDrawn(const PL_PixelRect& r, const DrawScale& s) {
    return {int32_t(std::floor(r.x0 * s.x)), int32_t(std::floor(r.y0 * s.y)), int32_t(std::ceil(r.x1 * s.x)),
            int32_t(std::ceil(r.y1 * s.y))};
}

// The device's own passes (clear, present) may leave other state behind. The viewport is
// in the target's pixels; the shader maps the quads' own pixels onto it.
void m_plBindObjects(const int32_t viewport[4], GLuint texture, const int32_t* uniform = nullptr) {
    glUseProgram(m_draw.program);
    if (m_draw.vertexArray) glBindVertexArray(m_draw.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_draw.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_draw.indexBuffer);
    // Without a vertex array the pointers are plain context state, and each refers to the buffer
    // bound to GL_ARRAY_BUFFER at the call, so they follow the binding.
    if (!m_draw.vertexArray) {
        const GLsizei stride = sizeof(PL_Vertex);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PL_Vertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(PL_Vertex, colour)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PL_Vertex, u)));
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (!uniform) uniform = viewport;
    glUniform2f(m_draw.viewportUniform, float(uniform[2]), float(uniform[3]));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Needs m_plBindObjects first and at most kBatchQuads quads, the length of the index buffer. New
// storage for each call lets the driver keep the old data for draws still under way.
void m_plSubmit(const PL_Vertex* vertices, int quads) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads) * 4 * sizeof(PL_Vertex), vertices, GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
}

// The top byte of the colour is ignored and alpha becomes 1: 0x00FF8000 clears to red 1, green
// 128/255, blue 0. An enabled scissor limits the clear too, which PL_FlushDraws relies on.
void m_plClearTo(uint32_t colour) {
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// One draw call per batch; with an area, batches that reach nowhere into it are left out.
void m_plReplay(const Frame& frame, const PL_PixelRect* area, int32_t width, int32_t height, const PL_DrawTarget& target) {
    const DrawScale scale = m_plDrawScale();
    for (int first = 0, next = 0; first < frame.count; first = next) {
        next = first + 1;
        while (next < frame.count && !frame.batchStarts[next]) ++next;
        if (area) {
            PL_PixelRect reach = {0, 0, 0, 0};
            for (int q = first; q < next; ++q) reach = PL_UniteRects(reach, PL_QuadRect(frame.quads[q], width, height));
            if (PL_IsEmptyRect(PL_IntersectRects(reach, *area))) continue;
        }
        bool translucent = false;
        for (int q = first; q < next; ++q) {
            memcpy(m_draw.staging + (q - first) * 4, frame.quads[q].corners, sizeof frame.quads[q].corners);
            for (const PL_Vertex& corner : frame.quads[q].corners) translucent = translucent || (corner.colour >> 24);
        }
        PL_Texture* texture = frame.textures[first];
        const uint32_t name = PL_GetTextureName(texture);
        if (texture && !name) continue;  // refused by the device: drawn as nothing, not as black
        const int32_t* own = frame.quads[first].viewport;
        const PL_PixelRect drawn = m_plToDrawn({own[0], own[1], own[0] + own[2], own[1] + own[3]}, scale);
        const int32_t viewport[4] = {target.x + drawn.x0, target.y + drawn.y0, drawn.x1 - drawn.x0, drawn.y1 - drawn.y0};
        m_plBindObjects(viewport, name, own);
        // Point sampling where texels meet the drawn pixels one to one, and where they are shrunk
        // by less than an eighth: bilinear filtering there would soften every edge by up to half
        // a pixel, and point sampling drops only one texel row in eight or more of pictures drawn
        // at four texels per pixel.
        const float share = scale.x / float(PL_GetTextureScale(texture));
        PL_SetTextureSmooth(texture, !(scale.x == 1 && scale.y == 1 && PL_GetTextureScale(texture) == 1) &&
                                         !(scale.x == scale.y && share >= 0.875f && share < 1.0f));
        // Where every fragment comes out with full alpha, blending gives the source
        // unchanged (the back buffer's alpha stays 1), so software drivers are spared it.
        if (translucent || !PL_IsTextureOpaque(texture)) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        } else {
            glDisable(GL_BLEND);
        }
        m_plSubmit(m_draw.staging, next - first);
    }
}

// Drops whatever the current frame holds and forces a new batch. The other frame is left alone, so
// the comparison with it stays possible.
void m_plStartFrame(bool cleared, uint32_t colour) {
    Frame& frame = m_draw.frames[m_draw.current];
    frame.count = 0;
    frame.cleared = cleared;
    frame.clearColour = colour;
    m_draw.batchBreak = true;
}

// The whole back buffer, or the part where the frame differs from the frame drawn last.
PL_PixelRect m_plAreaToDraw(const Frame& frame, int32_t width, int32_t height) {
    const Frame& last = m_draw.frames[1 - m_draw.current];
    // A different clear colour changes pixels that no quad covers, so comparing quads would miss
    // them.
    if (!m_draw.lastDrawnKept || last.clearColour != frame.clearColour) return {0, 0, width, height};
    return PL_ChangedRect(last.quads, last.count, frame.quads, frame.count, width, height);
}

}  // namespace

void PL_SetDrawViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_draw.viewport[0] = x;
    m_draw.viewport[1] = y;
    // The shader divides by the size, so it is kept at 1 or more.
    m_draw.viewport[2] = width > 0 ? width : 1;
    m_draw.viewport[3] = height > 0 ? height : 1;
    m_draw.batchBreak = true;
}

void PL_SetTexture(PL_Texture* texture) {
    if (texture != m_draw.texture) m_draw.batchBreak = true;
    m_draw.texture = texture;
}

PL_Texture* PL_GetBoundTexture() { return m_draw.texture; }

// True means the quad was copied into the held-back frame, not that it has been drawn; the caller
// may reuse its corners at once.
bool PL_DrawQuad(const PL_Vertex quad[4]) {
    if (!m_draw.texture || !SDL_GL_GetCurrentContext()) return false;
    // A full frame is drawn early. Quads after that go into a frame without a clear, which is
    // drawn over it, so the next cleared frame is drawn whole.
    if (m_draw.frames[m_draw.current].count == kFrameQuads) PL_FlushDraws();
    // Fetched after the flush, which may have switched the current frame.
    Frame& frame = m_draw.frames[m_draw.current];
    const int q = frame.count++;
    const bool starts = m_draw.batchBreak || !m_draw.batching || m_draw.batchQuads == kBatchQuads;
    if (starts) {
        m_draw.batchQuads = 0;
        ++m_draw.drawCalls;
    }
    m_draw.batchBreak = false;
    ++m_draw.batchQuads;
    frame.batchStarts[q] = starts;
    frame.textures[q] = m_draw.texture;
    PL_DrawnQuad& drawn = frame.quads[q];
    // The frame is still compared after it is drawn, when its texture pointers may be stale, so
    // the serial is kept for that.
    drawn.texture = PL_GetTextureSerial(m_draw.texture);
    memcpy(drawn.viewport, m_draw.viewport, sizeof drawn.viewport);
    memcpy(drawn.corners, quad, sizeof drawn.corners);
    return true;
}

void PL_FlushDraws() {
    Frame& frame = m_draw.frames[m_draw.current];
    if (!frame.cleared && frame.count == 0) return;
    if (!m_plReady()) {
        m_plStartFrame(false, 0);
        return;
    }
    const int32_t width = PL_GetBackBufferWidth(), height = PL_GetBackBufferHeight();
    const PL_DrawTarget target = PL_GetDrawTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (frame.cleared && width > 0 && height > 0) {
        const PL_PixelRect area = m_plAreaToDraw(frame, width, height);
        if (!PL_IsEmptyRect(area)) {
            const PL_PixelRect drawn = m_plToDrawn(area, m_plDrawScale());
            glEnable(GL_SCISSOR_TEST);
            glScissor(target.x + drawn.x0, target.y + drawn.y0, drawn.x1 - drawn.x0, drawn.y1 - drawn.y0);
            m_plClearTo(frame.clearColour);
            m_plReplay(frame, &area, width, height, target);
            glDisable(GL_SCISSOR_TEST);
            m_draw.redrawnPixels += uint64_t(area.x1 - area.x0) * uint64_t(area.y1 - area.y0);
            m_draw.changed = PL_UniteRects(m_draw.changed, area);
        }
        m_draw.lastDrawnKept = true;
        m_draw.current = 1 - m_draw.current;
    } else {
        // Drawn over what is there: the next frame has nothing to be compared with. Kept to the
        // picture's place: in the window's own back buffer the bars lie around it.
        glEnable(GL_SCISSOR_TEST);
        glScissor(target.x, target.y, target.width, target.height);
        if (frame.cleared) m_plClearTo(frame.clearColour);
        m_plReplay(frame, nullptr, width, height, target);
        glDisable(GL_SCISSOR_TEST);
        PL_ForgetDrawnFrame();
    }
    m_plStartFrame(false, 0);
}

// No GL call here: the colour is kept, and the clear happens in PL_FlushDraws, perhaps for a part
// only.
void PL_ClearDraws(uint32_t colour) {
    // Whatever was held back would be painted over.
    m_plStartFrame(true, colour);
}

bool PL_IsTextureHeldBack(const PL_Texture* texture) {
    const Frame& frame = m_draw.frames[m_draw.current];
    for (int q = 0; q < frame.count; ++q)
        if (frame.textures[q] == texture) return true;
    return false;
}

// Two effects: the next cleared frame is drawn whole, and the next PL_TakeChangedArea returns
// everything.
void PL_ForgetDrawnFrame() {
    m_draw.lastDrawnKept = false;
    m_draw.changedElsewhere = true;
}

uint64_t PL_GetRedrawnPixelCount() { return m_draw.redrawnPixels; }

bool PL_IsAllDrawingTaken() {
    const Frame& frame = m_draw.frames[m_draw.current];
    return !frame.cleared && frame.count == 0 && !m_draw.changedElsewhere && PL_IsEmptyRect(m_draw.changed);
}

// Taking resets both records, so a second call with no drawing between gives an empty area. Quads
// still held back are not included; they count after a flush.
PL_PixelRect PL_TakeChangedArea(int32_t width, int32_t height) {
    const PL_PixelRect changed = m_draw.changedElsewhere ? PL_PixelRect{0, 0, width, height} : m_draw.changed;
    m_draw.changed = {0, 0, 0, 0};
    m_draw.changedElsewhere = false;
    return changed;
}

bool PL_PrepareDrawing() {
    if (!m_plReady()) {
        if (!m_refusal[0]) std::snprintf(m_refusal, sizeof m_refusal, "no OpenGL context is current\n");
        return false;
    }
    if (!PL_GetBackBufferFramebuffer()) {
        std::snprintf(m_refusal, sizeof m_refusal, "there is no back buffer to draw into\n");
        return false;
    }
    // One transparent texel drawn with blending and without, where every frame clears.
    const uint8_t texel[4] = {0, 0, 0, 0};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const PL_Vertex quad[4] = {{0, 0, 0, 1, 0x00FFFFFF, 0, 0},
                               {1, 0, 0, 1, 0x00FFFFFF, 1, 0},
                               {0, 1, 0, 1, 0x00FFFFFF, 0, 1},
                               {1, 1, 0, 1, 0x00FFFFFF, 1, 1}};
    glBindFramebuffer(GL_FRAMEBUFFER, PL_GetDrawTarget().framebuffer);
    m_plBindObjects(m_draw.viewport, name);
    glDisable(GL_BLEND);
    m_plSubmit(quad, 1);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    m_plSubmit(quad, 1);
    glDisable(GL_BLEND);
    glFlush();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
    PL_ForgetDrawnFrame();
    return true;
}

const char* PL_GetDrawingRefusal() { return m_refusal; }

// Draws at once into the framebuffer the caller has bound, past the held-back frame. False, with
// nothing drawn, for no context or an empty target.
bool PL_DrawPicture(uint32_t texture, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool smooth, const PL_PixelRect* clip) {
    if (!m_plReady() || targetWidth <= 0 || targetHeight <= 0) return false;
    const float left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
    // GL textures run bottom up: the picture's top row is at v = 1.
    const PL_Vertex quad[4] = {{left, top, 0, 1, 0x00FFFFFF, 0, 1},
                               {right, top, 0, 1, 0x00FFFFFF, 1, 1},
                               {left, bottom, 0, 1, 0x00FFFFFF, 0, 0},
                               {right, bottom, 0, 1, 0x00FFFFFF, 1, 0}};
    const int32_t target[4] = {0, 0, targetWidth, targetHeight};
    m_plBindObjects(target, texture);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // An opaque copy: blending would only cost time.
    glDisable(GL_BLEND);
    // Rows count from the bottom here, while y above counts from the top.
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
    }
    m_plSubmit(quad, 1);
    // Turned off even when no clip was given, so later drawing is not cut.
    glDisable(GL_SCISSOR_TEST);
    return true;
}

// The break keeps the next quad from joining a batch begun under the old setting.
void PL_SetBatching(bool batching) {
    m_draw.batching = batching;
    m_draw.batchBreak = true;
}

bool PL_IsBatching() { return m_draw.batching; }
uint32_t PL_GetDrawCallCount() { return m_draw.drawCalls; }
void PL_ResetDrawCallCount() { m_draw.drawCalls = 0; }

void PL_ReleaseDrawObjects() {
    m_plStartFrame(false, 0);
    PL_ForgetDrawnFrame();
    m_draw.texture = nullptr;
    // GL names have meaning only in their own context: in another one the same numbers could
    // belong to other objects.
    if (m_draw.context && m_draw.context == SDL_GL_GetCurrentContext()) {
        if (m_draw.program) glDeleteProgram(m_draw.program);
        if (m_draw.vertexArray) glDeleteVertexArrays(1, &m_draw.vertexArray);
        if (m_draw.vertexBuffer) glDeleteBuffers(1, &m_draw.vertexBuffer);
        if (m_draw.indexBuffer) glDeleteBuffers(1, &m_draw.indexBuffer);
    }
    // Zeroed in either case, so the next m_plReady builds everything anew.
    m_draw.program = m_draw.vertexArray = m_draw.vertexBuffer = m_draw.indexBuffer = 0;
    m_draw.context = nullptr;
}
