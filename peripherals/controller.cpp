// Game controllers through SDL's game-controller interface, input only: the
// first controller connected plays; when it goes, the next connected one
// does. SDL is started for controllers alone (no video, no audio, no signal
// handlers: the program's own handle SIGINT, SIGTERM and SIGHUP). The
// library is loaded when first needed (the window opens, or a key file names
// a controller input), so that a run without a window loads none of it or
// the sound and display libraries it depends on.
#include "peripherals/controller.h"

#include <SDL.h>
#include <dlfcn.h>

#include "driver/quit.h"
#include "peripherals/keymap.h"

static_assert(SDL_CONTROLLER_BUTTON_MAX == CONTROL_BUTTONS, "controller buttons as keymap.h numbers them");
static_assert(SDL_CONTROLLER_AXIS_MAX == 6 && SDL_CONTROLLER_AXIS_LEFTY == 1 &&
                  SDL_CONTROLLER_AXIS_TRIGGERRIGHT == 5,
              "controller axes as keymap.h numbers them");

// The functions used, each SDL_ and the name.
// clang-format off
#define SDL_FUNCTIONS(X)                     \
  X(SetHintWithPriority)               \
  X(Init)                              \
  X(GetError)                          \
  X(EventState)                        \
  X(PollEvent)                         \
  X(NumJoysticks)                      \
  X(IsGameController)                  \
  X(JoystickGetDeviceInstanceID)       \
  X(JoystickInstanceID)                \
  X(GameControllerOpen)                \
  X(GameControllerClose)               \
  X(GameControllerGetJoystick)         \
  X(GameControllerGetAttached)         \
  X(GameControllerUpdate)              \
  X(GameControllerGetButton)           \
  X(GameControllerGetAxis)             \
  X(GameControllerGetButtonFromString) \
  X(GameControllerGetAxisFromString)
// clang-format on

static struct {
#define X(name) decltype(&::SDL_##name) name;
  SDL_FUNCTIONS(X)
#undef X
} sdl;

constexpr const char *SDL_LIBRARY = "libSDL2-2.0.so.0";

// Loads SDL once; false, said once, when it cannot be.
static bool load_sdl() {
  static int loaded;  // 0 not tried, 1 loaded, -1 not to be had
  if (loaded) return loaded > 0;
  loaded = -1;
  void *lib = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    note("game controllers cannot be read (%s); the keyboard plays the pad", dlerror());
    return false;
  }
#define X(name)                                                                                   \
  if (!(sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(lib, "SDL_" #name)))) {             \
    note("game controllers cannot be read (%s has no SDL_" #name "); the keyboard plays the pad", \
         SDL_LIBRARY);                                                                            \
    return false;                                                                                 \
  }
  SDL_FUNCTIONS(X)
#undef X
  loaded = 1;
  return true;
}

constexpr int DEAD_ZONE = 16384;  // half of a stick's or trigger's travel: nearer the middle is no press

static bool started, failed;
static SDL_GameController *player;
static SDL_JoystickID player_id = -1;
static uint64_t inputs;

void controller_open() {
  if (started || failed) return;
  failed = true;
  if (!load_sdl()) return;
  sdl.SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1",
                          SDL_HINT_OVERRIDE);  // over SDL_NO_SIGNAL_HANDLERS too
  if (sdl.Init(SDL_INIT_GAMECONTROLLER) != 0) {
    note("game controllers cannot be read (%s); the keyboard plays the pad", sdl.GetError());
    return;
  }
  // the states are read at each poll: only connections and removals are queued
  for (Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
                      SDL_JOYBUTTONUP, SDL_JOYBATTERYUPDATED, SDL_CONTROLLERAXISMOTION,
                      SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP, SDL_CONTROLLERTOUCHPADDOWN,
                      SDL_CONTROLLERTOUCHPADMOTION, SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE})
    sdl.EventState(type, SDL_IGNORE);
  failed = false;
  started = true;
}

static void play(int device) {
  player = sdl.GameControllerOpen(device);
  if (!player) return;
  player_id = sdl.JoystickInstanceID(sdl.GameControllerGetJoystick(player));
}

// The playing controller went: its inputs are released, and another one
// connected plays.
static void drop_player() {
  SDL_JoystickID gone = player_id;
  sdl.GameControllerClose(player);
  player = nullptr;
  player_id = -1;
  inputs = 0;
  for (int i = 0; i < sdl.NumJoysticks() && !player; i++)
    if (sdl.IsGameController(i) && sdl.JoystickGetDeviceInstanceID(i) != gone) play(i);
}

static uint64_t read_inputs() {
  uint64_t down = 0;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++)
    if (sdl.GameControllerGetButton(player, static_cast<SDL_GameControllerButton>(b)))
      down |= uint64_t{1} << b;
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; a++) {
    int v = sdl.GameControllerGetAxis(player, static_cast<SDL_GameControllerAxis>(a));
    if (v <= -DEAD_ZONE) down |= uint64_t{1} << control_axis(a, false);
    if (v >= DEAD_ZONE) down |= uint64_t{1} << control_axis(a, true);
  }
  return down;
}

void controller_poll() {
  if (!started) return;
  sdl.GameControllerUpdate();  // with their events ignored, SDL's event pump leaves the controllers alone
  SDL_Event e;
  while (sdl.PollEvent(&e)) {
    if (e.type == SDL_CONTROLLERDEVICEADDED && !player)
      play(e.cdevice.which);  // a device index
    else if (e.type == SDL_CONTROLLERDEVICEREMOVED && player && e.cdevice.which == player_id)
      drop_player();  // an instance id
  }
  if (player && !sdl.GameControllerGetAttached(player)) drop_player();
  inputs = player ? read_inputs() : 0;
}

uint64_t controller_inputs() { return inputs; }

int32_t controller_input_named(const char *name) {
  if (!load_sdl()) return -1;
  SDL_GameControllerButton b = sdl.GameControllerGetButtonFromString(name);
  if (b != SDL_CONTROLLER_BUTTON_INVALID) return b;
  bool sign = name[0] == '+' || name[0] == '-';
  SDL_GameControllerAxis a = sdl.GameControllerGetAxisFromString(name);
  if (a == SDL_CONTROLLER_AXIS_INVALID) return -1;
  bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  if (trigger) return name[0] == '-' ? -1 : control_axis(a, true);  // a trigger has one half
  if (!sign) return -1;  // a stick axis needs its half: -leftx is left, +lefty is down
  return control_axis(a, name[0] == '+');
}

void controller_reset() { inputs = 0; }
