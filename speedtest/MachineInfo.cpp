/*
 * Builds a one-line description of this machine from /proc, /etc/os-release, the core count and
 * uname, joining whatever parts could be read with commas, and stamps the local time.
 */
#include "speedtest/MachineInfo.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace speedtest {
namespace {

// The value after "Key" and its separator on the first line that starts
// with Key, without quotes and surrounding blanks.
std::string ValueOf(const char* File, const std::string& Key, char Separator) {
  std::ifstream In(File);
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.starts_with(Key))
      continue;
    const std::size_t At = Line.find(Separator);
    if (At == std::string::npos)
      continue;
    std::string Value = Line.substr(At + 1);
    const std::size_t First = Value.find_first_not_of(" \t\"");
    const std::size_t Last = Value.find_last_not_of(" \t\"");
    // Strips blanks and quotes at both ends, so PRETTY_NAME="Some OS 12" gives Some OS 12. A value
    // made only of blanks or quotes gives an empty string.
    return First == std::string::npos ? "" : Value.substr(First, Last - First + 1);
  }
  return "";
}

// Empty parts are dropped so that no stray comma appears.
void Append(std::string& Text, const std::string& Part) {
  if (Part.empty())
    return;
  if (!Text.empty())
    Text += ", ";
  Text += Part;
}

}  // namespace

MachineInfo DescribeMachine() {
  MachineInfo Info;
  Append(Info.Machine, ValueOf("/proc/cpuinfo", "model name", ':'));
  if (const unsigned Cores = std::thread::hardware_concurrency(); Cores > 0)
    Append(Info.Machine, std::to_string(Cores) + (Cores == 1 ? " core" : " cores"));
  const std::string Memory = ValueOf("/proc/meminfo", "MemTotal", ':');
  if (!Memory.empty())
    Append(Info.Machine, std::to_string(std::strtoll(Memory.c_str(), nullptr, 10) / (1024 * 1024)) + " GiB");
  Append(Info.Machine, ValueOf("/etc/os-release", "PRETTY_NAME", '='));
  utsname System{};
  if (uname(&System) == 0)
    Append(Info.Machine, std::string(System.sysname) + " " + System.release);

  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  char Date[64];
  // When strftime fails, Date keeps its default.
  if (std::strftime(Date, sizeof Date, "%Y-%m-%d %H:%M %Z", &Local) > 0)
    Info.Date = Date;
  return Info;
}

}  // namespace speedtest
