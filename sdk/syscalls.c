/* The system calls that newlib's libc.a is built to call (it has none of its
   own, and its wrappers call them by these names), over the firmware:
   standard output and error print through B0 0x3D, standard input is always
   at its end, the heap grows from the end of the bss up to __stack_size
   below the stack's top (console.ld), and _exit is the firmware's A0 0x3A
   (bios.S). */
#include <bios.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

/* newlib's _r wrappers read the system calls' own errno, a variable, and
   copy it into the program's (the errno of <errno.h>); a program that calls
   these directly reads its own. Both are set. */
extern int system_errno __asm__("errno");

#define PID 1 /* the only process */

extern char *__sdk_stack_top; /* crt0.S */
extern char __stack_size[];   /* console.ld: a symbol whose address is the size */

static int is_std(int fd) { return fd >= 0 && fd <= 2; }

static int fail(int e) {
  system_errno = errno = e;
  return -1;
}

ssize_t write(int fd, const void *buf, size_t n) {
  if (fd != 1 && fd != 2) return fail(EBADF);
  const unsigned char *p = buf;
  for (size_t i = 0; i < n; i++) bios_b0(0x3d, p[i], 0, 0, 0); /* putchar */
  return (ssize_t)n;
}

ssize_t read(int fd, void *buf, size_t n) {
  (void)buf, (void)n;
  return fd == 0 ? 0 : fail(EBADF); /* nothing to read: end of file */
}

int close(int fd) { return is_std(fd) ? 0 : fail(EBADF); }

off_t lseek(int fd, off_t offset, int whence) {
  (void)offset, (void)whence;
  return is_std(fd) ? fail(ESPIPE) : fail(EBADF);
}

int fstat(int fd, struct stat *st) {
  if (!is_std(fd)) return fail(EBADF);
  *st = (struct stat){.st_mode = S_IFCHR | 0620}; /* a terminal: stdout is line buffered */
  return 0;
}

int isatty(int fd) {
  if (is_std(fd)) return 1;
  fail(EBADF);
  return 0;
}

/* The heap steps over the word in which the machine counts frames until
   vsync_init moves the counter into the program: newlib's malloc takes the
   gap as another sbrk's. */
#define FRAME_COUNTER ((char *)0x80079d9c)

void *sbrk(ptrdiff_t increment) {
  static char *end;
  if (!end) end = __heap_start;
  char *start = end;
  if (increment > 0 && start < FRAME_COUNTER + 4 && increment > FRAME_COUNTER - start)
    start = FRAME_COUNTER + 4; /* 8-byte aligned */
  char *limit = __sdk_stack_top - (uintptr_t)__stack_size;
  if (increment > limit - start || increment < __heap_start - start) {
    fail(ENOMEM);
    return (void *)-1;
  }
  end = start + increment;
  return start;
}

/* A signal that the program does not catch (raise() calls the handlers)
   ends it, as abort() does: one line on standard error, then A0 0x3A. */
int kill(pid_t pid, int sig) {
  if (pid != PID) return fail(ESRCH);
  if (sig == 0) return 0;
  char line[24] = "killed by signal ";
  size_t n = 17;
  if (sig >= 10) line[n++] = (char)('0' + sig / 10 % 10);
  line[n++] = (char)('0' + sig % 10);
  line[n++] = '\n';
  write(2, line, n);
  _exit(128 + sig);
}

pid_t getpid(void) { return PID; }
