// A private Xvfb for the benchmarks that need a window.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

inline pid_t xvfb_pid;
inline int xvfb_fd = -1;  // kept open: the server may write to it again

inline void stop_xvfb() {
  if (xvfb_pid <= 0) return;
  kill(xvfb_pid, SIGTERM);
  waitpid(xvfb_pid, nullptr, 0);
  close(xvfb_fd);
  xvfb_pid = 0;
}

// Starts Xvfb with one screen of size ("WxH") and depth on a free display and
// points DISPLAY at it; false if it cannot.
inline bool start_xvfb(int depth, const char *size = "1024x768") {
  int fds[2];
  if (pipe(fds)) return false;
  xvfb_pid = fork();
  if (xvfb_pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]), screen = std::string(size) + "x" + std::to_string(depth);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[16] = {};
  pollfd p = {fds[0], POLLIN, 0};
  bool ok = xvfb_pid > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], number, sizeof number - 1) > 0;
  xvfb_fd = fds[0];
  if (!ok) stop_xvfb();
  return ok && setenv("DISPLAY", (":" + std::string(number, strcspn(number, "\n"))).c_str(), 1) == 0;
}
