/*
 * Seals and unseals short secrets with libsodium's secretbox under a per-user key file in
 * UserDataFolder. UserKey reads the key or, when asked, makes it once. SealSecret and UnsealSecret
 * hold it in a KeyBuffer that wipes it on return or throw. Sealed text is the hex of nonce, MAC
 * and ciphertext, in that order.
 */
#include "engine/security/SealedSecrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/storage/Errors.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// The key wiped when it goes.
struct KeyBuffer {
  Key bytes{};
  ~KeyBuffer() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool ReadKey(const fs::path& file, Key& key) {
  // O_NOFOLLOW refuses a symbolic link. The regular-file check, the exact-size check and a full
  // read must all pass, so a file of any other size reads as no key.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info{};
  bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(key.size()) &&
              ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  return read;
}

// This user's key, made when there is none yet (create: false only reads).
bool UserKey(Key& key, bool create) {
  const fs::path folder = UserDataFolder();
  if (folder.empty()) return false;
  const fs::path file = folder / "secrets.key";
  if (ReadKey(file, key)) return true;
  if (!create) return false;
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  // O_EXCL fails if the file exists, so two processes never both write a key; mode 0600 leaves it
  // readable by the user only.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    randombytes_buf(key.data(), key.size());
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
    ::close(fd);
    // A key that was not written and synced whole is removed, so a later call makes a new one
    // instead of reading a short file.
    if (!written) {
      fs::remove(file, ignored);
      return false;
    }
    return true;
  }
  // Made meanwhile by another process of the user's.
  return ReadKey(file, key);
}

}  // namespace

fs::path UserDataFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  fs::path data = dataHome ? fs::path(dataHome) : fs::path();
  // A relative or unset XDG_DATA_HOME falls back to HOME; XDG_DATA_HOME=/x/data/ gives
  // /x/data/tempix.
  if (!data.is_absolute()) {
    const char* home = std::getenv("HOME");
    if (!home || !fs::path(home).is_absolute()) return {};
    data = fs::path(home) / ".local" / "share";
  }
  return (data / "tempix").lexically_normal();
}

std::string SealSecret(const SecretText& secret) {
  if (sodium_init() < 0) Throw(dao::errInvalidArgument, "libsodium cannot start");
  KeyBuffer key;
  if (!UserKey(key.bytes, true))
    Throw(dao::errInvalidArgument, "no key to keep the password with (" + (UserDataFolder() / "secrets.key").string() + ")");
  const std::string_view plain = secret.View();
  // The nonce comes first, then the MAC and ciphertext that crypto_secretbox_easy writes together:
  // a 5-byte password gives 24 + 16 + 5 = 45 bytes, which is 90 hex digits.
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), sealed.data(), key.bytes.data());
  // One more byte for the NUL that sodium_bin2hex writes, dropped afterwards.
  std::string text(sealed.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), sealed.data(), sealed.size());
  text.pop_back();
  return text;
}

std::optional<SecretText> UnsealSecret(std::string_view sealed) {
  if (sodium_init() < 0) return std::nullopt;
  std::vector<unsigned char> bytes(sealed.size() / 2);
  std::size_t length = 0;
  // Text that is not whole hex, or fewer bytes than nonce and MAC, gives nothing; exactly that
  // many bytes unseals an empty secret.
  if (sodium_hex2bin(bytes.data(), bytes.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  KeyBuffer key;
  // create is false: unsealing never makes a key, because a new key could open nothing sealed
  // before.
  if (!UserKey(key.bytes, false)) return std::nullopt;
  std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), bytes.data() + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, bytes.data(), key.bytes.data()) != 0) {
    sodium_memzero(plain.data(), plain.size());
    return std::nullopt;
  }
  return SecretText(std::move(plain));
}

}  // namespace engine
