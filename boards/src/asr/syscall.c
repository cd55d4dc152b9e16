/* What the C library expects the board to supply: the end of the program, the process
 * calls that abort() goes through, and the standard streams, which go to the log port.
 * All are weak so that a program can bring its own. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/types.h>

#include "asr_log.h"

/* Interrupts off, then sleep for good: nothing runs after the program. */
__attribute__((weak, noreturn)) void _exit(int status) {
  (void)status;
  __asm__ volatile("csrci mstatus, 8");
  for (;;) __asm__ volatile("wfi");
}

__attribute__((weak)) pid_t getpid(void) { return 1; }

/* The only process is the program: a signal to it ends it the way a host shell reports a
 * signal (128 + number). */
__attribute__((weak)) int kill(pid_t pid, int sig) {
  if (pid == getpid()) _exit(128 + sig);
  errno = ESRCH;
  return -1;
}

static int stream_put(char c, FILE *file) {
  (void)file;
  return log_putc(c) < 0 ? _FDEV_ERR : (unsigned char)c;
}

static int stream_get(FILE *file) {
  (void)file;
  const int c = log_getc();
  return c < 0 ? _FDEV_EOF : c;
}

static FILE board_stdio = FDEV_SETUP_STREAM(stream_put, stream_get, NULL, _FDEV_SETUP_RW);

__attribute__((weak)) FILE *const stdin = &board_stdio;
__attribute__((weak)) FILE *const stdout = &board_stdio;
__attribute__((weak)) FILE *const stderr = &board_stdio;
