// A core unit that reads game controllers itself.
#include <SDL2/SDL_gamecontroller.h>

int controllers() { return SDL_CONTROLLER_BUTTON_MAX; }
