/*
 * Holds passwords in SecretText, which copies into a buffer of its own and wipes each buffer it
 * leaves. Hashes and verifies them with libsodium's Argon2id string functions; each hash or verify
 * first calls EnsureSodium and Count, whose total HashComputations returns. VerifyOrDummy checks a
 * missing account's password against a made-up hash of the same cost. TakeConnectPassword moves a
 * PWD part out of a connect text into a SecretText.
 */
#include "engine/security/Secrets.h"

#include <sodium.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "engine/storage/Errors.h"

namespace engine {
namespace {

std::atomic<long> computations{0};

void EnsureSodium() {
  // A function-local static, so sodium_init runs once; a failure is remembered and every later
  // call throws.
  static const bool ready = sodium_init() >= 0;
  if (!ready) Throw(dao::errInvalidOperation, "libsodium could not start");
}

void Count() { computations.fetch_add(1, std::memory_order_relaxed); }

// A hash string of Argon2id at cost, of a random salt and random bytes that
// no password hashes to, as crypto_pwhash_str writes them: verifying against
// it does the work of a real one and fails.
std::string DummyHash(HashCost cost) {
  unsigned char salt[crypto_pwhash_SALTBYTES];
  unsigned char digest[32];
  randombytes_buf(salt, sizeof salt);
  randombytes_buf(digest, sizeof digest);
  char saltText[sodium_base64_ENCODED_LEN(sizeof salt, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
  char digestText[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
  sodium_bin2base64(saltText, sizeof saltText, salt, sizeof salt, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  sodium_bin2base64(digestText, sizeof digestText, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  char head[96];
  // The m and t fields carry the cost, so verifying against this hash does the work of a real hash
  // at that cost.
  std::snprintf(head, sizeof head, "$argon2id$v=19$m=%zu,t=%llu,p=1$", cost.memoryKiB, cost.operations);
  return std::string(head) + saltText + "$" + digestText;
}

}  // namespace

SecretText::SecretText(std::string&& value) {
  value_.reserve(value.size());
  value_.assign(value);
  // Wipes value's whole capacity, not just its size, so bytes past a shortened end are wiped too.
  sodium_memzero(value.data(), value.capacity());
  value.clear();
}

SecretText SecretText::FromUtf16(std::u16string_view text) {
  SecretText secret;
  // Reserved whole first: the buffer is never moved, so no copy is left.
  secret.value_.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x1F600,
    // written as F0 9F 98 80. A surrogate without its pair becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    std::string& out = secret.value_;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return secret;
}

SecretText::SecretText(SecretText&& other) noexcept {
  // Copies the text, then wipes other, so no bytes stay in the object moved from, not even in a
  // short string's inline buffer.
  value_.reserve(other.value_.size());
  value_.assign(other.value_);
  other.Wipe();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    Wipe();
    value_.reserve(other.value_.size());
    value_.assign(other.value_);
    other.Wipe();
  }
  return *this;
}

SecretText::~SecretText() { Wipe(); }

void SecretText::Wipe() {
  sodium_memzero(value_.data(), value_.capacity());
  value_.clear();
}

std::size_t SecretText::Characters() const {
  std::size_t count = 0;
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is 2 bytes and 1 character.
  for (const char c : value_)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// memoryKiB is libsodium's byte limit divided by 1024; HashSecret multiplies it back.
HashCost InteractiveCost() { return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024}; }
HashCost MinimumCost() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN / 1024}; }

std::string HashSecret(const SecretText& secret, HashCost cost) {
  EnsureSodium();
  char hash[crypto_pwhash_STRBYTES];
  // Counted before the work, so a hash that fails counts too.
  Count();
  if (crypto_pwhash_str(hash, secret.View().data(), secret.View().size(), cost.operations, cost.memoryKiB * 1024) != 0)
    Throw(dao::errInvalidArgument, "the password could not be hashed at this cost (operations " +
                                       std::to_string(cost.operations) + ", memory " +
                                       std::to_string(cost.memoryKiB) + " KiB)");
  return hash;
}

bool VerifySecret(const std::string& hash, const SecretText& secret) {
  EnsureSodium();
  Count();
  return crypto_pwhash_str_verify(hash.c_str(), secret.View().data(), secret.View().size()) == 0;
}

bool VerifyOrDummy(const std::optional<std::string>& hash, const SecretText& secret, HashCost cost) {
  if (hash) return VerifySecret(*hash, secret);
  // The dummy's result is ignored: without an account the answer is false, whatever the password.
  VerifySecret(DummyHash(cost), secret);
  return false;
}

SecretText TakeConnectPassword(std::string& connect) {
  SecretText password;
  for (std::size_t at = 0; at + 4 <= connect.size(); ++at) {
    // A part matches only at the text's start or right after ';', with P, W and D in any case and
    // '=' exact.
    if (at > 0 && connect[at - 1] != ';') continue;
    const auto lower = [&](std::size_t i) { return static_cast<char>(connect[at + i] | 0x20); };
    if (!(lower(0) == 'p' && lower(1) == 'w' && lower(2) == 'd' && connect[at + 3] == '=')) continue;
    std::size_t end = connect.find(';', at);
    if (end == std::string::npos) end = connect.size();
    password = SecretText(connect.substr(at + 4, end - at - 4));
    // The part and its ';' before it go; the bytes the text moves over are
    // wiped first, then those left beyond its new end.
    const std::size_t from = at > 0 ? at - 1 : at;
    // For "DSN=x;PWD=abc;UID=u", at is 6, end is 13 and from is 5, so ";PWD=abc" goes and
    // "DSN=x;UID=u" is left. At the start no ';' is taken, so "PWD=abc;X=1" leaves ";X=1".
    const std::size_t length = end - from;
    sodium_memzero(connect.data() + from, length);
    connect.erase(from, length);
    sodium_memzero(connect.data() + connect.size(), connect.capacity() - connect.size());
    break;
  }
  // Empty when no PWD part is found, and connect is then unchanged.
  return password;
}

long HashComputations() { return computations.load(std::memory_order_relaxed); }

}  // namespace engine
