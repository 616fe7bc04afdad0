/* Functions behind the A0/B0/C0 call tables, and the few helpers they share. */
#ifndef FIRMWARE_H
#define FIRMWARE_H

#include <stddef.h>
#include <stdint.h>

/* tty: one character to the console through B0 0x3D (dispatch.S) */
void tty_putc(int c);

/* string.c: A0 0x15-0x2e */
char *strcat(char *dst, const char *src);
char *strncat(char *dst, const char *src, size_t n);
int strcmp(const char *a, const char *b);
int strncmp(const char *a, const char *b, size_t n);
char *strcpy(char *dst, const char *src);
char *strncpy(char *dst, const char *src, size_t n);
size_t strlen(const char *s);
char *strchr(const char *s, int c);
char *strrchr(const char *s, int c);
char *strpbrk(const char *s, const char *set);
size_t strspn(const char *s, const char *set);
size_t strcspn(const char *s, const char *set);
char *strtok(char *s, const char *set);
char *strstr(const char *s, const char *sub);
int toupper(int c);
int tolower(int c);
void *bcopy(const void *src, void *dst, size_t n);
void *bzero(void *dst, size_t n);
int bcmp(const void *a, const void *b, size_t n);
void *memcpy(void *dst, const void *src, size_t n);
void *memset(void *dst, int c, size_t n);
void *memmove(void *dst, const void *src, size_t n);
int memcmp(const void *a, const void *b, size_t n);
void *memchr(const void *s, int c, size_t n);

/* stdlib.c: A0 0x0c-0x11, 0x2f, 0x30 */
unsigned long strtoul(const char *s, char **end, int base);
long strtol(const char *s, char **end, int base);
int abs(int v);
long labs(long v);
int atoi(const char *s);
long atol(const char *s);
int rand(void);
void srand(uint32_t seed);

/* setjmp.S: A0 0x13, 0x14 */
int setjmp(uint32_t *buf);
void longjmp(uint32_t *buf, int value);

/* heap.c: A0 0x33, 0x34, 0x37-0x39 */
void *malloc(size_t n);
void free(void *p);
void *calloc(size_t count, size_t size);
void *realloc(void *p, size_t n);
void InitHeap(void *addr, size_t size);

/* printf.c: A0 0x3c, 0x3e, 0x3f; B0 0x3d, 0x3f */
int putchar(int c);
void puts(const char *s);
int printf(const char *fmt, ...);
int tty_discard(int c);

/* pad.c: B0 0x12-0x15 */
int InitPad(uint8_t *buf1, size_t size1, uint8_t *buf2, size_t size2);
int StartPad(void);
void StopPad(void);
int InitPadOld(uint32_t type, uint8_t *buttons);

/* kernel.c: B0 0x07-0x0d, 0x17-0x19; A0 0x44 */
void DeliverEvent(uint32_t class, uint32_t kind);
uint32_t OpenEvent(uint32_t class, uint32_t kind, uint32_t mode, void (*func)(void));
int CloseEvent(uint32_t event);
int WaitEvent(uint32_t event);
int TestEvent(uint32_t event);
int EnableEvent(uint32_t event);
int DisableEvent(uint32_t event);
void ReturnFromException(void);
uint32_t SetDefaultExitFromException(void);
void SetCustomExitFromException(uint32_t *buf);
void FlushCache(void);

#endif
