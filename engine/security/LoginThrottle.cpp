/*
 * Counts failed logins per user name, ignoring ASCII case, and each failure waits longer; a
 * success erases the name's count.
 */
#include "engine/security/LoginThrottle.h"

#include <thread>

namespace engine {

std::string LoginThrottle::Key(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

void LoginThrottle::Failed(std::string_view name, std::chrono::milliseconds delay) {
  int steps = 0;
  {
    std::lock_guard lock(mutex_);
    if (failures_.size() >= kMaxNames) failures_.clear();
    int& count = failures_[Key(name)];
    if (count < kMaxSteps) ++count;
    steps = count;
  }
  // Sleeps outside the lock. With a 200 ms delay the third failure waits 600 ms, and waits stop
  // growing at ten failures.
  if (delay.count() > 0) std::this_thread::sleep_for(delay * steps);
}

void LoginThrottle::Succeeded(std::string_view name) {
  std::lock_guard lock(mutex_);
  failures_.erase(Key(name));
}

}  // namespace engine
