/* Firmware calls. Each function jumps to the firmware's table A0, B0 or C0
   with its number in r9 (sdk/bios.S, sdk/bioslibc.S); arguments in r4-r7 and
   on the stack, result in r2, as for any C function.

   The firmware's string, memory, heap, printf and setjmp calls have the C
   library's names. A program built with the C library (newlib, the default)
   has the C library's functions under those names: this header then
   includes newlib's <stdio.h>, <stdlib.h>, <string.h>, <strings.h>,
   <ctype.h> and <setjmp.h> in place of its own declarations, and the
   firmware's calls are reached by number through bios_a0(). They differ
   from the C library's where the comments below say so (puts adds no
   newline, the heap is InitHeap's, rand is the firmware's own sequence, a
   jmp_buf is 12 words). A program built without the C library
   (add_console_program's NOLIBC) gets the firmware's, declared here. */
#ifndef CONSOLE_BIOS_H
#define CONSOLE_BIOS_H

#include <stddef.h>
#include <stdint.h>

#if __has_include(<newlib.h>)
#define CONSOLE_NEWLIB 1 /* newlib's headers are on the include path */
#include <ctype.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#else
#define CONSOLE_NEWLIB 0
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Any function by number: bios_a0(0x3f, (uint32_t)"hi\n", 0, 0, 0). */
uint32_t bios_a0(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t bios_b0(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
uint32_t bios_c0(uint32_t function, uint32_t a, uint32_t b, uint32_t c, uint32_t d);

/* A setjmp buffer as the firmware's setjmp (A0 0x13) and its exception hook
   (B0 0x19) take it: r31, sp, fp, s0-s7 and gp. */
typedef uint32_t bios_jmp_buf[12];

/* ---- A0 table ------------------------------------------------------------ */
#if !CONSOLE_NEWLIB
unsigned long strtoul(const char *s, char **end, int base); /* A0 0x0C */
long strtol(const char *s, char **end, int base);           /* A0 0x0D */
int abs(int v);                                             /* A0 0x0E */
long labs(long v);                                          /* A0 0x0F */
int atoi(const char *s);                                    /* A0 0x10 */
long atol(const char *s);                                   /* A0 0x11 */

/* A0 0x13 / 0x14: saves and restores r31, sp, fp, s0-s7 and gp. */
typedef bios_jmp_buf jmp_buf;
int setjmp(jmp_buf env) __attribute__((returns_twice));         /* A0 0x13 */
void longjmp(jmp_buf env, int value) __attribute__((noreturn)); /* A0 0x14 */

char *strcat(char *dst, const char *src);            /* A0 0x15 */
char *strncat(char *dst, const char *src, size_t n); /* A0 0x16 */
int strcmp(const char *a, const char *b);            /* A0 0x17 */
int strncmp(const char *a, const char *b, size_t n); /* A0 0x18 */
char *strcpy(char *dst, const char *src);            /* A0 0x19 */
char *strncpy(char *dst, const char *src, size_t n); /* A0 0x1A */
size_t strlen(const char *s);                        /* A0 0x1B */
char *index(const char *s, int c);                   /* A0 0x1C: as strchr */
char *rindex(const char *s, int c);                  /* A0 0x1D: as strrchr */
char *strchr(const char *s, int c);                  /* A0 0x1E */
char *strrchr(const char *s, int c);                 /* A0 0x1F */
char *strpbrk(const char *s, const char *set);       /* A0 0x20 */
size_t strspn(const char *s, const char *set);       /* A0 0x21 */
size_t strcspn(const char *s, const char *set);      /* A0 0x22 */
char *strtok(char *s, const char *set);              /* A0 0x23: s = NULL goes on */
char *strstr(const char *s, const char *find);       /* A0 0x24 */
int toupper(int c);                                  /* A0 0x25 */
int tolower(int c);                                  /* A0 0x26 */
void *bcopy(const void *src, void *dst, size_t n);   /* A0 0x27: returns src */
void *bzero(void *dst, size_t n);                    /* A0 0x28 */
int bcmp(const void *a, const void *b, size_t n);    /* A0 0x29 */
void *memcpy(void *dst, const void *src, size_t n);  /* A0 0x2A */
void *memset(void *dst, int c, size_t n);            /* A0 0x2B */
void *memmove(void *dst, const void *src, size_t n); /* A0 0x2C */
int memcmp(const void *a, const void *b, size_t n);  /* A0 0x2D */
void *memchr(const void *s, int c, size_t n);        /* A0 0x2E */
int rand(void);                                      /* A0 0x2F: 0..0x7FFF */
void srand(unsigned int seed);                       /* A0 0x30 */
#endif

/* The firmware's heap: InitHeap first, over memory the program owns, for
   example from __heap_start (the first byte after the program's bss) upward.
   With the C library, malloc and free are the C library's, over sbrk, from
   the same __heap_start: a program uses one heap or the other. */
extern char __heap_start[];
void InitHeap(void *start, size_t size); /* A0 0x39 */
#if !CONSOLE_NEWLIB
void *malloc(size_t size);           /* A0 0x33 */
void free(void *p);                  /* A0 0x34 */
void *calloc(size_t n, size_t size); /* A0 0x37 */
void *realloc(void *p, size_t size); /* A0 0x38 */
#endif

void _exit(int status) __attribute__((noreturn)); /* A0 0x3A: ends the run */
#if !CONSOLE_NEWLIB
void exit(int status) __attribute__((noreturn));                           /* A0 0x3A: as _exit */
int puts(const char *s);                                                   /* A0 0x3E: adds no newline */
int printf(const char *format, ...) __attribute__((format(printf, 1, 2))); /* A0 0x3F */
#endif
void FlushCache(void); /* A0 0x44: after writing code */

/* ---- B0 table ------------------------------------------------------------ */
/* Events: a class and a cause name the source, the mode what delivery does. */
#define EVENT_CLASS_VBLANK 0xF2000003u /* root counter 3 */
#define EVENT_CAUSE_INTERRUPT 0x0002u
#define EVENT_MODE_CALLBACK 0x1000u /* call func, stay busy */
#define EVENT_MODE_READY 0x2000u    /* no call, mark ready */

void DeliverEvent(uint32_t cls, uint32_t cause);                                     /* B0 0x07 */
uint32_t OpenEvent(uint32_t cls, uint32_t cause, uint32_t mode, void (*func)(void)); /* B0 0x08 */
int CloseEvent(uint32_t event);                                                      /* B0 0x09 */
int WaitEvent(uint32_t event);                                                       /* B0 0x0A */
int TestEvent(uint32_t event);    /* B0 0x0B: 1 when delivered */
int EnableEvent(uint32_t event);  /* B0 0x0C */
int DisableEvent(uint32_t event); /* B0 0x0D */

/* Pads: InitPad(buf1, 0x22, buf2, 0x22) then StartPad(); pad.h reads them. */
int InitPad(void *buf1, size_t size1, void *buf2, size_t size2); /* B0 0x12 */
int StartPad(void);                                              /* B0 0x13 */
int StopPad(void);                                               /* B0 0x14 */
int InitPadOld(int type, void *buf);                             /* B0 0x15: initialises and starts */

/* Exceptions: the end of a handler, and where an exception goes when it ends. */
void ReturnFromException(void);                     /* B0 0x17 */
void SetDefaultExitFromException(void);             /* B0 0x18 */
void SetCustomExitFromException(bios_jmp_buf hook); /* B0 0x19: a setjmp buffer */

#if !CONSOLE_NEWLIB
int putchar(int c); /* B0 0x3D */
#endif
void ChangeClearPad(int mode); /* B0 0x5B */

/* ---- C0 table ------------------------------------------------------------ */
int ChangeClearRCnt(int counter, int mode); /* C0 0x0A: returns the old mode */

#ifdef __cplusplus
}
#endif

#endif
