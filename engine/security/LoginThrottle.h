// LoginThrottle: failed logins of one user name in a row, each answered after
// a longer wait (the engine's login delay times the failures, up to
// kMaxSteps times), the same whether the name is an account's or not; a
// login that succeeds starts its name's count again.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class LoginThrottle {
 public:
  static constexpr int kMaxSteps = 10;
  // Names kept at most; past it the counts start again.
  static constexpr std::size_t kMaxNames = 4096;

  // Counts a failure of name and waits delay times its failures in a row.
  void Failed(std::string_view name, std::chrono::milliseconds delay);
  void Succeeded(std::string_view name);

 private:
  static std::string Key(std::string_view name);

  std::mutex mutex_;
  std::unordered_map<std::string, int> failures_;
};

}  // namespace engine
