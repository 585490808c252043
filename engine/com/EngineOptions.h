// The engine's own SetDataAccessOption numbers, beside DAO's SetOption ones
// (dbLockRetry and the others), for what only this engine has. Each takes a
// whole number from 0.
#pragma once

namespace engine {

// The cost of a password's Argon2id hash (libsodium's opslimit, and its
// memlimit in KiB); INTERACTIVE (2 and 65536) unless set. A hash keeps the
// cost it was made at, so hashes made before still verify.
inline constexpr short kOptionHashOperations = 1001;
inline constexpr short kOptionHashMemoryKiB = 1002;
// Milliseconds a failed login waits, times the failures in a row of its user
// name (200 unless set).
inline constexpr short kOptionLoginDelay = 1003;

}  // namespace engine
