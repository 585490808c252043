// A steady clock read in milliseconds with sub-millisecond precision.
#pragma once

#include <chrono>

namespace speedtest {

class Stopwatch {
 public:
  Stopwatch() : Start_(std::chrono::steady_clock::now()) {}

  double ElapsedMilliseconds() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start_)
        .count();
  }

  // The milliseconds since the start or the last lap, and starts anew.
  double Lap() {
    const auto Now = std::chrono::steady_clock::now();
    const double Elapsed = std::chrono::duration<double, std::milli>(Now - Start_).count();
    Start_ = Now;
    return Elapsed;
  }

 private:
  std::chrono::steady_clock::time_point Start_;
};

}  // namespace speedtest
