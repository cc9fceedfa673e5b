/* launch: runs one command and prints how long it ran and the most memory it held, for
 * bench/run.py.
 *
 *   launch PROGRAM [ARGUMENT ...]
 *
 * The command runs with its standard input and output on /dev/null and the launcher's standard
 * error. When it has ended, the launcher prints one line: the seconds from before it was started
 * to after it ended, its peak resident memory in KiB (ru_maxrss of wait4) and its exit status
 * (128 + the signal when a signal ended it), then exits 0; 127 when it cannot start it.
 *
 * The peak is the command's own: a child's high-water mark starts from what its parent held when
 * it forked (exec keeps it), which is why a child of a Python process reports Python's; this
 * launcher holds about 1 MiB, as GNU time does.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: launch PROGRAM [ARGUMENT ...]\n", stderr);
    return 2;
  }
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (quiet < 0) {
    fprintf(stderr, "launch: cannot open /dev/null: %s\n", strerror(errno));
    return 127;
  }
  fflush(stdout);
  const double started = Now();
  const pid_t child = fork();
  if (child < 0) {
    fprintf(stderr, "launch: cannot fork: %s\n", strerror(errno));
    return 127;
  }
  if (child == 0) {
    dup2(quiet, STDIN_FILENO);
    dup2(quiet, STDOUT_FILENO);
    execvp(argv[1], argv + 1);
    fprintf(stderr, "launch: cannot run %s: %s\n", argv[1], strerror(errno));
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      fprintf(stderr, "launch: cannot wait for %s: %s\n", argv[1], strerror(errno));
      return 127;
    }
  }
  const double seconds = Now() - started;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  return 0;
}
