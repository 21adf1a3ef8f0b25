#include "platform/PL_Draw.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstddef>

#include "platform/PL_Texture.h"

namespace {

const int kBatchQuads = 1024;

struct DrawState {
    SDL_GLContext context = nullptr;  // the context the objects below belong to
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLint viewportUniform = -1;
    int32_t viewport[4] = {0, 0, 800, 600};
    PL_Texture* texture = nullptr;
    PL_Vertex pending[kBatchQuads * 4];
    int pendingQuads = 0;
    bool pendingTranslucent = false;  // a held-back quad's colour has a transparency
    bool batching = true;
    uint32_t drawCalls = 0;
};

DrawState m_draw;

const char* const kVertexBody = R"(
uniform vec2 viewportSize;
void main() {
    gl_Position = vec4(position.x / viewportSize.x * 2.0 - 1.0, 1.0 - position.y / viewportSize.y * 2.0, 0.0, 1.0);
    shade = colour.zyxw;  // 0xAARRGGBB lies in memory as B, G, R, A
    uv = texcoord;
}
)";

const char* const kFragmentBody = R"(
void main() {
    vec4 texel = SAMPLE(picture, uv);
    RESULT = vec4(texel.rgb * shade.rgb, max(texel.a - shade.a, 0.0));
}
)";

GLuint m_plCompile(GLenum kind, const char* head, const char* body) {
    GLuint shader = glCreateShader(kind);
    const char* parts[2] = {head, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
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
    const char* fragmentHead = modern ? "#version 330 core\nin vec4 shade;\nin vec2 uv;\nuniform sampler2D picture;\n"
                                        "out vec4 result;\n#define SAMPLE texture\n#define RESULT result\n"
                                      : "#version 120\nvarying vec4 shade;\nvarying vec2 uv;\nuniform sampler2D picture;\n"
                                        "#define SAMPLE texture2D\n#define RESULT gl_FragColor\n";
    GLuint vertex = m_plCompile(GL_VERTEX_SHADER, vertexHead, kVertexBody);
    GLuint fragment = m_plCompile(GL_FRAGMENT_SHADER, fragmentHead, kFragmentBody);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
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
        const GLushort quad[6] = {base, GLushort(base + 1), GLushort(base + 2), GLushort(base + 2), GLushort(base + 1),
                                  GLushort(base + 3)};
        for (int i = 0; i < 6; ++i) indices[q * 6 + i] = quad[i];
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_draw.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_draw.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof m_draw.pending, nullptr, GL_STREAM_DRAW);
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
    if (m_draw.context == current && m_draw.program) return true;
    // A new context: objects of an earlier one are gone with it.
    m_draw.program = m_draw.vertexArray = m_draw.vertexBuffer = m_draw.indexBuffer = 0;
    m_draw.context = current;
    return m_plCreateObjects();
}

// The device's own passes (clear, present) may leave other state behind.
void m_plBindObjects(int32_t x, int32_t y, int32_t width, int32_t height, GLuint texture) {
    glUseProgram(m_draw.program);
    if (m_draw.vertexArray) glBindVertexArray(m_draw.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_draw.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_draw.indexBuffer);
    if (!m_draw.vertexArray) {
        const GLsizei stride = sizeof(PL_Vertex);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PL_Vertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(PL_Vertex, colour)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PL_Vertex, u)));
    }
    glViewport(x, y, width, height);
    glUniform2f(m_draw.viewportUniform, float(width), float(height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void m_plSubmit(const PL_Vertex* vertices, int quads) {
    glBufferData(GL_ARRAY_BUFFER, sizeof m_draw.pending, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads) * 4 * sizeof(PL_Vertex), vertices);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    ++m_draw.drawCalls;
}

}  // namespace

void PL_SetDrawViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    PL_FlushDraws();
    m_draw.viewport[0] = x;
    m_draw.viewport[1] = y;
    m_draw.viewport[2] = width > 0 ? width : 1;
    m_draw.viewport[3] = height > 0 ? height : 1;
}

void PL_SetTexture(PL_Texture* texture) {
    if (texture != m_draw.texture) PL_FlushDraws();
    m_draw.texture = texture;
}

PL_Texture* PL_GetBoundTexture() { return m_draw.texture; }

bool PL_DrawQuad(const PL_Vertex quad[4]) {
    if (!m_draw.texture || !SDL_GL_GetCurrentContext()) return false;
    PL_Vertex* out = m_draw.pending + m_draw.pendingQuads * 4;
    for (int i = 0; i < 4; ++i) {
        out[i] = quad[i];
        if (quad[i].colour >> 24) m_draw.pendingTranslucent = true;
    }
    ++m_draw.pendingQuads;
    if (!m_draw.batching || m_draw.pendingQuads == kBatchQuads) PL_FlushDraws();
    return true;
}

void PL_FlushDraws() {
    if (m_draw.pendingQuads == 0) return;
    int quads = m_draw.pendingQuads;
    bool translucent = m_draw.pendingTranslucent;
    m_draw.pendingQuads = 0;
    m_draw.pendingTranslucent = false;
    if (!m_draw.texture || !m_plReady()) return;
    m_plBindObjects(m_draw.viewport[0], m_draw.viewport[1], m_draw.viewport[2], m_draw.viewport[3],
                    PL_GetTextureName(m_draw.texture));
    // Where every fragment comes out with full alpha, blending gives the source
    // unchanged (the back buffer's alpha stays 1), so software drivers are spared it.
    if (translucent || !PL_IsTextureOpaque(m_draw.texture)) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    m_plSubmit(m_draw.pending, quads);
}

bool PL_DrawPicture(uint32_t texture, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                    int32_t width, int32_t height, bool smooth) {
    PL_FlushDraws();
    if (!m_plReady() || targetWidth <= 0 || targetHeight <= 0) return false;
    const float left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
    // GL textures run bottom up: the picture's top row is at v = 1.
    const PL_Vertex quad[4] = {{left, top, 0, 1, 0x00FFFFFF, 0, 1},
                               {right, top, 0, 1, 0x00FFFFFF, 1, 1},
                               {left, bottom, 0, 1, 0x00FFFFFF, 0, 0},
                               {right, bottom, 0, 1, 0x00FFFFFF, 1, 0}};
    m_plBindObjects(0, 0, targetWidth, targetHeight, texture);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // An opaque copy: blending would only cost time.
    glDisable(GL_BLEND);
    m_plSubmit(quad, 1);
    return true;
}

void PL_SetBatching(bool batching) {
    PL_FlushDraws();
    m_draw.batching = batching;
}

bool PL_IsBatching() { return m_draw.batching; }
uint32_t PL_GetDrawCallCount() { return m_draw.drawCalls; }
void PL_ResetDrawCallCount() { m_draw.drawCalls = 0; }

void PL_ReleaseDrawObjects() {
    m_draw.pendingQuads = 0;
    m_draw.pendingTranslucent = false;
    m_draw.texture = nullptr;
    if (m_draw.context && m_draw.context == SDL_GL_GetCurrentContext()) {
        if (m_draw.program) glDeleteProgram(m_draw.program);
        if (m_draw.vertexArray) glDeleteVertexArrays(1, &m_draw.vertexArray);
        if (m_draw.vertexBuffer) glDeleteBuffers(1, &m_draw.vertexBuffer);
        if (m_draw.indexBuffer) glDeleteBuffers(1, &m_draw.indexBuffer);
    }
    m_draw.program = m_draw.vertexArray = m_draw.vertexBuffer = m_draw.indexBuffer = 0;
    m_draw.context = nullptr;
}
