/* Kernel services that have nothing behind them on this machine, answered so
   that programs go on: events (B0 0x07-0x0d), the exception exit hooks
   (B0 0x17-0x19) and FlushCache (A0 0x44). OpenEvent hands out descriptors
   0xF1000000 and up; the other event calls report success. */
#include "firmware.h"

static uint32_t next_event = 0xf1000000;

uint32_t OpenEvent(uint32_t class, uint32_t kind, uint32_t mode, void (*func)(void)) {
  (void)class, (void)kind, (void)mode, (void)func;
  return next_event++;
}

void DeliverEvent(uint32_t class, uint32_t kind) { (void)class, (void)kind; }
int CloseEvent(uint32_t event) { return (void)event, 1; }
int WaitEvent(uint32_t event) { return (void)event, 1; }
int TestEvent(uint32_t event) { return (void)event, 1; }
int EnableEvent(uint32_t event) { return (void)event, 1; }
int DisableEvent(uint32_t event) { return (void)event, 1; }

/* No handler of the program ever runs inside an exception here. */
void ReturnFromException(void) {}
uint32_t SetDefaultExitFromException(void) { return 0; }
void SetCustomExitFromException(uint32_t *buf) { (void)buf; }

void FlushCache(void) {} /* code is fetched straight from memory */
