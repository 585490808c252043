// SealedSecrets: a secret the engine must give back later, such as the
// password a linked table keeps when asked to (dbAttachSavePWD), sealed with
// a key of the user's own that lives outside every database file:
// $XDG_DATA_HOME/tempix/secrets.key (below ~/.local/share without it), 32
// random bytes made on first use, readable by the user only. The file that
// keeps a sealed secret shows none of it; another user, or the same file on
// another machine, cannot open it and is asked for the password again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/security/Secrets.h"

namespace engine {

// The engine's folder of the user's data: $XDG_DATA_HOME/tempix, or
// ~/.local/share/tempix; empty when neither is an absolute path.
std::filesystem::path UserDataFolder();

// The secret sealed as text (hexadecimal; authenticated encryption with a
// new nonce each time). 3001 when the key cannot be read or made.
std::string SealSecret(const SecretText& secret);
// The secret again; nothing when sealed is not text that this user's key
// sealed (another user's, damaged, or no key).
std::optional<SecretText> UnsealSecret(std::string_view sealed);

}  // namespace engine
