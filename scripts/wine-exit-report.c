/* Preloaded by scripts/wine-run.sh into Wine's Unix processes: writes the status a process ends
 * with at the moment it calls exit().
 * Wine calls exit() with the program's own exit code once its last Windows thread has ended, and
 * Wine's server kills the process within half a second if it is still there. On a busy machine the
 * Unix side's teardown (the GL driver's threads, the X and sound connections) can outlast that,
 * and the killed process then tells its parent only "killed", not how the program ended. A process
 * killed before it ended never calls exit(), so it writes nothing.
 * One line "PID STATUS" goes to the file HALCYRA_WINE_EXIT_REPORT names, if that file exists: the
 * wrapper makes it, and other processes that inherit the setting write lines with their own pid. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef void (*ExitFunction)(int);

static ExitFunction real_exit;
static char report_path[PATH_MAX];
static pid_t reporting_process;
static int reported;

/* Read while the environment is still the one the process started with. */
__attribute__((constructor)) static void ReadReportSetting(void) {
  real_exit = (ExitFunction)dlsym(RTLD_NEXT, "exit");
  const char* path = getenv("HALCYRA_WINE_EXIT_REPORT");
  if (path != NULL && strlen(path) < sizeof report_path) strcpy(report_path, path);
  reporting_process = getpid();
}

static void WriteReport(int status) {
  /* A forked child that exits is not the process that was started. */
  if (report_path[0] == '\0' || getpid() != reporting_process) return;
  if (__atomic_exchange_n(&reported, 1, __ATOMIC_SEQ_CST)) return;
  /* Never creates the file: a process that outlives the wrapper (Wine's server) finds it gone. */
  int file = open(report_path, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (file < 0) return;
  char line[64];
  /* The parent sees only the low byte of the status. */
  int length = snprintf(line, sizeof line, "%ld %d\n", (long)getpid(), status & 0xff);
  if (write(file, line, (size_t)length) != length) {
    /* A line cut short does not match: the wrapper then keeps the status it saw. */
  }
  close(file);
}

void exit(int status) {
  WriteReport(status);
  if (real_exit != NULL) real_exit(status);
  _exit(status);
}
