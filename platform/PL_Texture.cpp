#include "platform/PL_Texture.h"

#include "platform/PL_Draw.h"
#include "platform/PL_System.h"
#include "platform/PL_Watch.h"
#include "platform/PL_TextureAccess.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

struct PL_Texture {
    GLuint name;
    uint32_t width;  // in the pixels the texture stands for
    uint32_t height;
    uint32_t scale;  // texels per pixel in each direction
    PL_Pool pool;
    bool smooth;      // the device filters it bilinearly (else point sampling)
    bool opaque;      // every texel has full alpha
    bool grey;        // every texel's red, green and blue are one value
    bool refused;     // the device would not take the texels: the texture draws as nothing
    bool dropTexels;  // a managed one whose owner gives the texels again after a reset
    uint64_t serial;  // never repeats, unlike the address
    // The texels until the first draw sends them; the managed pool keeps them for re-uploading.
    uint8_t* texels;
    PL_Texture* next;
    PL_Texture* previous;
};

namespace {

PL_Texture* m_managed = nullptr;
uint64_t m_lastSerial = 0;
int32_t m_counts[2] = {0, 0};
int32_t m_defaultsOnDevice = 0;
bool m_uploadsRefused = false;

// Grey texels (the glyph sheets) go to the device as grey and alpha, read back as
// grey, grey, grey, alpha: the same samples from half the device's memory.
bool m_plSendGrey(const uint8_t* texels, uint32_t width, uint32_t height) {
    if (epoxy_gl_version() < 33 && !epoxy_has_gl_extension("GL_ARB_texture_swizzle")) return false;
    const size_t count = size_t(width) * height;
    uint8_t* pairs = static_cast<uint8_t*>(malloc(count * 2));
    if (!pairs) return false;
    for (size_t i = 0; i < count; ++i) {
        pairs[i * 2] = texels[i * 4];
        pairs[i * 2 + 1] = texels[i * 4 + 3];
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, GLsizei(width), GLsizei(height), 0, GL_RG, GL_UNSIGNED_BYTE, pairs);
    free(pairs);
    const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    return true;
}

GLuint m_plUpload(const uint8_t* texels, uint32_t width, uint32_t height, bool smooth, bool grey) {
    if (m_uploadsRefused) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    if (!grey || !m_plSendGrey(texels, width, height)) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    return name;
}

// Whether every texel has full alpha, and whether every one is grey.
void m_plSurvey(PL_Texture* texture) {
    const size_t count = size_t(texture->width) * texture->scale * texture->height * texture->scale;
    const uint8_t* t = texture->texels;
    bool opaque = true, grey = true;
    for (size_t i = 0; i < count && (opaque || grey); ++i, t += 4) {
        opaque = opaque && t[3] == 0xFF;
        grey = grey && t[0] == t[1] && t[1] == t[2];
    }
    texture->opaque = opaque;
    texture->grey = grey;
}

bool m_plHasContext() {
    // Every GL call needs a current context; without one the device refuses.
    return SDL_GL_GetCurrentContext() != nullptr;
}

// The picture in the top-left corner of texelWidth × texelHeight texels, transparent
// black beyond; the picture itself when it has that size (image is left empty then).
uint8_t* m_plTakeTexels(PL_Image& image, uint32_t texelWidth, uint32_t texelHeight) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (texelWidth == 0 || texelHeight == 0 || texelWidth > uint32_t(maxSide) || texelHeight > uint32_t(maxSide))
        return nullptr;
    if (texelWidth == image.width && texelHeight == image.height) {
        uint8_t* texels = image.pixels;
        image = PL_Image{};
        return texels;
    }
    uint8_t* texels = static_cast<uint8_t*>(calloc(size_t(texelWidth) * texelHeight * 4, 1));
    if (!texels) return nullptr;
    uint32_t copyWidth = image.width < texelWidth ? image.width : texelWidth;
    uint32_t copyHeight = image.height < texelHeight ? image.height : texelHeight;
    for (uint32_t y = 0; y < copyHeight; ++y)
        memcpy(texels + size_t(y) * texelWidth * 4, image.pixels + size_t(y) * image.width * 4, size_t(copyWidth) * 4);
    return texels;
}

// Lets the device's copy go (the next draw sends the texels again, if they are kept).
void m_plForgetDeviceCopy(PL_Texture* texture) {
    if (texture->name && texture->pool == PL_POOL_DEFAULT) --m_defaultsOnDevice;
    if (texture->name && m_plHasContext()) glDeleteTextures(1, &texture->name);
    texture->name = 0;
}

}  // namespace

PL_Texture* PL_CreateTexture(PL_Image& image, uint32_t width, uint32_t height, PL_Pool pool) {
    const PL_WatchedSpan watched(PL_CALL_TEXTURE);
    if (!image.pixels || !m_plHasContext()) return nullptr;
    if (width == 0) width = image.width;
    if (height == 0) height = image.height;
    const uint32_t scale = 1;
    uint8_t* texels = m_plTakeTexels(image, width, height);
    PL_Texture* texture = texels ? static_cast<PL_Texture*>(calloc(1, sizeof(PL_Texture))) : nullptr;
    if (!texture) {
        if (texels != image.pixels) free(texels);
        return nullptr;
    }

    // Nothing goes to the device yet: many textures are released unseen, as when a
    // full-screen start resets the device before its first frame.
    texture->width = width;
    texture->height = height;
    texture->scale = scale;
    texture->pool = pool;
    texture->serial = ++m_lastSerial;
    texture->texels = texels;
    m_plSurvey(texture);
    if (pool == PL_POOL_MANAGED) {
        texture->next = m_managed;
        if (m_managed) m_managed->previous = texture;
        m_managed = texture;
    }
    ++m_counts[pool];
    return texture;
}

PL_Texture* PL_CreateTextureFromPng(const uint8_t* bytes, size_t size, uint32_t width, uint32_t height, PL_Pool pool,
                                    const char** error) {
    PL_Image image;
    if (!PL_DecodePng(bytes, size, image, error)) return nullptr;
    PL_Texture* texture = PL_CreateTexture(image, width, height, pool);
    PL_FreeImage(image);
    if (!texture && error) *error = "the device refused the texture";
    return texture;
}

void PL_ReleaseTexture(PL_Texture* texture) {
    if (!texture) return;
    if (PL_IsTextureHeldBack(texture)) PL_FlushDraws();
    if (PL_GetBoundTexture() == texture) PL_SetTexture(nullptr);
    m_plForgetDeviceCopy(texture);
    if (texture->pool == PL_POOL_MANAGED) {
        if (texture->previous) texture->previous->next = texture->next;
        else m_managed = texture->next;
        if (texture->next) texture->next->previous = texture->previous;
    }
    free(texture->texels);
    --m_counts[texture->pool];
    free(texture);
}

void PL_KeepTexelsAfterSending(PL_Texture* texture, bool keep) {
    if (!texture || texture->pool != PL_POOL_MANAGED) return;
    texture->dropTexels = !keep;
    if (!keep && texture->name && texture->texels) {
        free(texture->texels);
        texture->texels = nullptr;
    }
}

bool PL_SetTextureScale(PL_Texture* texture, uint32_t scale) {
    if (!texture || scale == 0) return false;
    const uint32_t texelWidth = texture->width * texture->scale, texelHeight = texture->height * texture->scale;
    if (texelWidth % scale != 0 || texelHeight % scale != 0) return false;
    texture->width = texelWidth / scale;
    texture->height = texelHeight / scale;
    texture->scale = scale;
    return true;
}

bool PL_ReplaceTexels(PL_Texture* texture, PL_Image& image, uint32_t scale) {
    if (!texture || !image.pixels || !m_plHasContext() || scale == 0) return false;
    uint8_t* texels = m_plTakeTexels(image, texture->width * scale, texture->height * scale);
    if (!texels) return false;
    if (PL_IsTextureHeldBack(texture)) PL_FlushDraws();
    m_plForgetDeviceCopy(texture);
    free(texture->texels);
    texture->texels = texels;
    texture->scale = scale;
    texture->refused = false;
    m_plSurvey(texture);
    // Other texels: frames drawn with the old ones are not the same picture.
    texture->serial = ++m_lastSerial;
    return true;
}

uint32_t PL_GetTextureWidth(const PL_Texture* texture) { return texture ? texture->width : 0; }
uint32_t PL_GetTextureScale(const PL_Texture* texture) { return texture ? texture->scale : 0; }
uint32_t PL_GetTextureHeight(const PL_Texture* texture) { return texture ? texture->height : 0; }
PL_Pool PL_GetTexturePool(const PL_Texture* texture) { return texture ? texture->pool : PL_POOL_DEFAULT; }
int32_t PL_GetTextureCount(PL_Pool pool) { return m_counts[pool]; }
int32_t PL_GetDefaultTexturesOnDevice() { return m_defaultsOnDevice; }
bool PL_IsTextureUnseen(const PL_Texture* texture) { return texture && !texture->name && !texture->refused; }
bool PL_IsTextureRefused(const PL_Texture* texture) { return texture && texture->refused; }
void PL_SetTextureUploadsRefusedForTests(bool refused) { m_uploadsRefused = refused; }

uint32_t PL_GetTextureName(PL_Texture* texture) {
    const PL_WatchedSpan watched(PL_CALL_SEND_TEXELS);
    if (!texture || texture->name || texture->refused || !texture->texels) return texture ? texture->name : 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    texture->name = m_plUpload(texture->texels, texture->width * texture->scale, texture->height * texture->scale,
                               texture->smooth, texture->grey);
    if (texture->pool == PL_POOL_DEFAULT || (texture->dropTexels && texture->name)) {
        free(texture->texels);
        texture->texels = nullptr;
    }
    if (texture->pool == PL_POOL_DEFAULT && texture->name) ++m_defaultsOnDevice;
    // Tried once, not every frame; the graphics layer tells the log which picture it was.
    texture->refused = texture->name == 0;
    return texture->name;
}

bool PL_IsTextureOpaque(const PL_Texture* texture) { return texture && texture->opaque; }

void PL_SetTextureSmooth(PL_Texture* texture, bool smooth) {
    if (!texture || texture->smooth == smooth) return;
    texture->smooth = smooth;
    if (!texture->name) return;
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
}
uint64_t PL_GetTextureSerial(const PL_Texture* texture) { return texture ? texture->serial : 0; }

void PL_RestoreManagedTextures() {
    // The next draw sends each one again.
    for (PL_Texture* texture = m_managed; texture; texture = texture->next) {
        if (texture->name && glIsTexture(texture->name)) continue;
        texture->name = 0;
        texture->refused = false;
    }
}
