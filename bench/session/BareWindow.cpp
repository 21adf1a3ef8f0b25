// The yardstick for the game's start-up: an 800 × 600 OpenGL window that does
// nothing but clear itself, made the way the game makes its own (SDL, a core
// context, vsync). It runs until it is asked to end.
// With --full-screen it then covers the desktop before its first picture, as the
// game does on a display without a window manager (the benchmark's Xvfb has none):
// borderless, at the desktop's size and place.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

namespace {

void CoverDesktop(SDL_Window* window) {
    SDL_Rect desktop;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &desktop) != 0) return;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowSize(window, desktop.w, desktop.h);
    SDL_SetWindowPosition(window, desktop.x, desktop.y);
    SDL_RaiseWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
    const bool fullScreen = argc > 1 && std::strcmp(argv[1], "--full-screen") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return 1;
    SDL_GL_SetSwapInterval(1);
    if (fullScreen) CoverDesktop(window);
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = false;
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
