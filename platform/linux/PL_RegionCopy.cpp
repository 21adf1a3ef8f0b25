/*
 * Copies part of the back buffer straight to the window, on X11 with a software renderer only.
 * PL_FindRegionCopy needs the GL context current and keeps the display when all its checks pass;
 * until then PL_CopyRegion does nothing.
 */
#include "platform/PL_RegionCopy.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstring>

namespace {

Display* m_display = nullptr;

bool m_plIsSoftwareRenderer() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer &&
           (strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe") || strstr(renderer, "Software Rasterizer"));
}

}  // namespace

bool PL_FindRegionCopy() {
    // Cleared first, so a failed search also ends the use of an earlier display.
    m_display = nullptr;
    // Only SDL's X11 driver makes GLX contexts (unless told to use EGL); elsewhere GLX is not loaded.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0 || SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE))
        return false;
    if (!m_plIsSoftwareRenderer()) return false;
    Display* display = glXGetCurrentDisplay();
    if (!display || !glXGetCurrentDrawable()) return false;
    if (!epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer")) return false;
    m_display = display;
    return true;
}

void PL_CopyRegion(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!m_display || width <= 0 || height <= 0) return;
    // GLX counts y from the bottom of the window. The drawable is asked for anew, so the context
    // must be current here too.
    glXCopySubBufferMESA(m_display, glXGetCurrentDrawable(), x, y, width, height);
}
