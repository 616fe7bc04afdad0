/* Prototypes of the firmware calls (bios.S) and the checks of check.c: a
   check that fails prints what was expected and what came; main ends with
   done(), which prints the tally. */
#ifndef TESTS_BIOS_H
#define TESTS_BIOS_H

#include <stddef.h>
#include <stdint.h>

unsigned long strtoul(const char *s, char **end, int base);
long strtol(const char *s, char **end, int base);
int abs(int v);
long labs(long v);
int atoi(const char *s);
long atol(const char *s);
__attribute__((returns_twice)) int setjmp(uint32_t *buf);
void longjmp(uint32_t *buf, int value);
char *strcat(char *dst, const char *src);
char *strncat(char *dst, const char *src, size_t n);
int strcmp(const char *a, const char *b);
int strncmp(const char *a, const char *b, size_t n);
char *strcpy(char *dst, const char *src);
char *strncpy(char *dst, const char *src, size_t n);
size_t strlen(const char *s);
char *index(const char *s, int c);
char *rindex(const char *s, int c);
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
int rand(void);
void srand(uint32_t seed);
void *malloc(size_t n);
void free(void *p);
void *calloc(size_t count, size_t size);
void *realloc(void *p, size_t n);
void InitHeap(void *addr, size_t size);
int putchar(int c);
void puts(const char *s);
void puts_b0(const char *s);
int printf(const char *fmt, ...);
void FlushCache(void);

void DeliverEvent(uint32_t class, uint32_t kind);
uint32_t OpenEvent(uint32_t class, uint32_t kind, uint32_t mode, void (*func)(void));
int CloseEvent(uint32_t event);
int WaitEvent(uint32_t event);
int TestEvent(uint32_t event);
int EnableEvent(uint32_t event);
int DisableEvent(uint32_t event);
int InitPad(uint8_t *buf1, size_t size1, uint8_t *buf2, size_t size2);
int StartPad(void);
void StopPad(void);
int InitPadOld(uint32_t type, uint8_t *buttons);
void ReturnFromException(void);
uint32_t SetDefaultExitFromException(void);
void SetCustomExitFromException(uint32_t *buf);

uint32_t call_a0(uint32_t function, uint32_t a, uint32_t b, uint32_t c);
uint32_t call_b0(uint32_t function, uint32_t a, uint32_t b, uint32_t c);
uint32_t call_c0(uint32_t function, uint32_t a, uint32_t b, uint32_t c);

#define CHECK(what, got, want) check_u32(__LINE__, what, (uint32_t)(got), (uint32_t)(want))
#define CHECK_STR(what, got, want) check_str(__LINE__, what, got, want)

/* check.c */
void check_u32(int line, const char *what, uint32_t got, uint32_t want);
void check_str(int line, const char *what, const char *got, const char *want);
int done(const char *name);  /* prints the tally; the number of failures */

#endif
