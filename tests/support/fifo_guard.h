// Runs work that must not wait on FIFOs. When it has not returned within a
// few seconds it is blocked opening the FIFO (a reader waits for a writer):
// the guard then opens the FIFO for writing and closes it again, which ends
// that wait, so a regression fails its test instead of hanging the run.
// Header-only and free of module headers, so host tests can use it too.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// True when `work` returned in time.
inline bool returnsWithoutWaitingOn(const std::vector<std::string>& fifos, const std::function<void()>& work) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&] {
    work();
    done.set_value();
  });
  const bool inTime = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  worker.join();
  return inTime;
}

}  // namespace testsupport
