// Secrets: passwords as the engine holds them. A password lives in a
// SecretText, whose bytes are wiped (sodium_memzero) when it goes; on disk
// only its slow hash is kept, Argon2id through libsodium's crypto_pwhash_str,
// whose string carries its own salt and cost, so a hash made at one cost
// verifies at any other setting.
//
// The cost (HashCost) is the engine's setting (EngineSettings), libsodium's
// INTERACTIVE values unless changed. Checking a password of an account that
// does not exist verifies it against a made-up hash of the current cost
// (VerifyOrDummy), so that it does the same work as a wrong password. Every
// hash computed or verified is counted (HashComputations), for the tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Text that is wiped when it goes; it is never copied, only moved.
class SecretText {
 public:
  SecretText() = default;
  // Takes value's bytes and wipes value.
  explicit SecretText(std::string&& value);
  // UTF-8 of a program's text (a BSTR's characters), written straight into
  // the secret's own buffer.
  static SecretText FromUtf16(std::u16string_view text);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText();

  // Another secret of the same text.
  SecretText Copy() const { return SecretText(std::string(value_)); }
  std::string_view View() const { return value_; }
  bool Empty() const { return value_.empty(); }
  // Length in characters (UTF-8 sequences), as DAO's limits count.
  std::size_t Characters() const;

 private:
  void Wipe();
  std::string value_;
};

struct HashCost {
  unsigned long long operations;  // libsodium's opslimit
  std::size_t memoryKiB;          // libsodium's memlimit, in KiB
};

// libsodium's INTERACTIVE and MIN costs.
HashCost InteractiveCost();
HashCost MinimumCost();

// The hash string of secret (3001 for a cost libsodium refuses).
std::string HashSecret(const SecretText& secret, HashCost cost);
// Whether secret is the one hash was made of, in constant time.
bool VerifySecret(const std::string& hash, const SecretText& secret);
// VerifySecret against hash, or, when there is none, against a hash of the
// current cost that no secret matches (false, after the same work).
bool VerifyOrDummy(const std::optional<std::string>& hash, const SecretText& secret, HashCost cost);

// Takes the password out of a connect text (";PWD=secret", any case, up to
// the next ';'): the text is left without it and the bytes it held are wiped.
SecretText TakeConnectPassword(std::string& connect);

// Hashes computed and verified since the program started.
long HashComputations();

}  // namespace engine
