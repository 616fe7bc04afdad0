// A core unit that starts SDL itself, through its include directory.
#include <SDL.h>

int start() { return SDL_INIT_GAMECONTROLLER; }
