// The peer an unseen window's cost is compared with: a plain SDL2 loop, written for the
// comparison, drawing the same scene at 50 frames a second with a swap interval of 1, as an SDL2
// program would. Ends on Escape or the window's close.

#include <SDL.h>

#include "bareScene.h"

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* const window = SDL_CreateWindow(
        "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 200, 200, SDL_WINDOW_OPENGL);
    if (!window || !SDL_GL_CreateContext(window))
        return 1;
    SDL_GL_SetSwapInterval(1);
    BareScene scene;
    Uint64 next = SDL_GetTicks64();
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                return 0;
        scene.draw(0, 0);
        SDL_GL_SwapWindow(window);
        next += 20;
        const Uint64 now = SDL_GetTicks64();
        if (next > now)
            SDL_Delay(static_cast<Uint32>(next - now));
        else
            next = now;
    }
}
