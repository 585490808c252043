#include "engine/storage/WriteAheadLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {
namespace {

constexpr std::uint32_t kLogMagicLittleEndian = 0x377f0682;  // checksums of little-endian words
constexpr std::uint32_t kLogMagicBigEndian = 0x377f0683;     // checksums of big-endian words
constexpr std::uint32_t kLogVersion = 3007000;
constexpr std::size_t kLogHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t LittleEndian32(const unsigned char* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

bool ValidPageSize(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The log's checksum: pairs of 32-bit words (x0, x1) folded as
// s0 += x0 + s1, s1 += x1 + s0, in the byte order the magic number names.
struct Checksum {
  bool bigEndian = true;
  std::uint32_t s0 = 0, s1 = 0;
  void Add(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      const std::uint32_t x0 = bigEndian ? BigEndian32(data + i) : LittleEndian32(data + i);
      const std::uint32_t x1 = bigEndian ? BigEndian32(data + i + 4) : LittleEndian32(data + i + 4);
      s0 += x0 + s1;
      s1 += x1 + s0;
    }
  }
  bool Matches(const unsigned char* stored) const { return BigEndian32(stored) == s0 && BigEndian32(stored + 4) == s1; }
};

// Reads size bytes at offset; false at the end or on a failure.
bool ReadAt(int fd, unsigned char* buffer, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

DatabaseHeader ParseDatabaseHeader(const unsigned char* bytes, std::size_t size) {
  DatabaseHeader header;
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  if (size < kDatabaseHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return header;
  const std::uint32_t pageSize = (std::uint32_t{bytes[16]} << 8) | bytes[17];
  header.pageSize = pageSize == 1 ? 65536 : pageSize;
  header.valid = ValidPageSize(header.pageSize);
  header.stamp = BigEndian32(bytes + kStampOffset);
  return header;
}

LogOwner OwnerOfLog(int fd, const DatabaseHeader& database) {
  unsigned char header[kLogHeaderSize];
  if (!ReadAt(fd, header, sizeof header, 0)) return LogOwner::Nobody;
  const std::uint32_t magic = BigEndian32(header);
  if (magic != kLogMagicLittleEndian && magic != kLogMagicBigEndian) return LogOwner::Nobody;
  const std::uint32_t pageSize = BigEndian32(header + 8);
  if (!ValidPageSize(pageSize)) return LogOwner::Nobody;
  Checksum sum;
  sum.bigEndian = magic == kLogMagicBigEndian;
  sum.Add(header, 24);
  if (!sum.Matches(header + 24)) return LogOwner::Nobody;
  if (BigEndian32(header + 4) != kLogVersion) return LogOwner::OtherFormat;

  // Frames up to the last commit frame whose chain of checksums holds.
  std::vector<unsigned char> frame(kFrameHeaderSize + pageSize);
  bool committed = false;
  bool pageOneInTransaction = false;
  std::uint32_t pageOneStamp = 0;
  for (off_t offset = kLogHeaderSize; ReadAt(fd, frame.data(), frame.size(), offset);
       offset += static_cast<off_t>(frame.size())) {
    const unsigned char* page = frame.data() + kFrameHeaderSize;
    const std::uint32_t pageNumber = BigEndian32(frame.data());
    if (pageNumber == 0 || std::memcmp(frame.data() + 8, header + 16, 8) != 0) break;  // salts of another round
    sum.Add(frame.data(), 8);
    sum.Add(page, pageSize);
    if (!sum.Matches(frame.data() + 16)) break;
    if (pageNumber == 1) {
      const DatabaseHeader pageOne = ParseDatabaseHeader(page, pageSize);
      pageOneInTransaction = true;
      pageOneStamp = pageOne.valid ? pageOne.stamp : ~database.stamp;
    }
    if (BigEndian32(frame.data() + 4) == 0) continue;  // not a commit frame
    if (database.valid && pageSize != database.pageSize) return LogOwner::OtherPageSize;
    committed = true;
    // Every frame that holds belongs to one round of one log: one page 1
    // tells for all of them.
    if (pageOneInTransaction && database.stamp != 0)
      return pageOneStamp == database.stamp ? LogOwner::ThisDatabase : LogOwner::OtherDatabase;
    pageOneInTransaction = false;
  }
  return committed ? LogOwner::CannotTell : LogOwner::Nobody;
}

}  // namespace engine
