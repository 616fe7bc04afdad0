/* Name and version of the firmware, as the shell's banner prints them. */
#define FIRMWARE_NAME "Tixa free firmware"
#define FIRMWARE_VERSION "0.1"
