// A virtual game controller of SDL's (no device needed) with every input of
// the standard layout, attached to the SDL library the window started.
#pragma once

#include <SDL.h>

// Its device index, or -1 (SDL_GetError says why).
inline int attach_virtual_controller(const char *name) {
  SDL_VirtualJoystickDesc d;
  SDL_zero(d);
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  d.name = name;
  return SDL_JoystickAttachVirtualEx(&d);
}
