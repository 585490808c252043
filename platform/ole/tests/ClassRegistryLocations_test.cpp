// Which class registries the runtime reads and writes: an installed runtime
// reads the user's registry over the system one beside it, the build's own
// runtime only the build tree's, and OLE_CLASS_REGISTRY overrides both.
//
// The installed program is a copy of ole_registry_probe and libole.so in a
// temporary prefix (bin/, lib/): the runtime finds its system registry from
// where it lies.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ole/Ole.h"
#include "platform/ole/testing/TestServer.h"

namespace {

namespace fs = std::filesystem;

// A class that no test registers a server for, used to write a user registry entry for some other
// class.
constexpr CLSID kOtherClass{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Uses the probe's format, so S_OK becomes "0x00000000" and expected lines compare as plain
// strings.
std::string Hex(HRESULT hr) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "0x%08X", static_cast<unsigned>(hr));
  return text.data();
}

// Standard output and error of a shell command, one entry per line.
std::vector<std::string> OutputOf(const std::string& command) {
  std::vector<std::string> lines;
  // Standard error is merged in, so a usage message or a loader error shows up among the lines of
  // a failed comparison.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  // A single marker line that can never match a report, so the test fails and names the command.
  if (pipe == nullptr) return {"<cannot run " + command + ">"};
  std::array<char, 4096> buffer{};
  // A line longer than 4095 characters would arrive as several entries.
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    std::string line = buffer.data();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  ::pclose(pipe);
  return lines;
}

// Sets the variables that the lookup reads for one test, and puts back what
// was there before. std::nullopt unsets one.
class ScopedEnvironment {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    // Only the first Set of a name in a test saves the earlier value, so repeated Sets, as in the
    // case loop, still restore what was there before the test.
    if (saved_.find(name) == saved_.end()) {
      const char* before = std::getenv(name);
      saved_[name] = before == nullptr ? std::nullopt : std::optional<std::string>(before);
    }
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Runs when the fixture is destroyed, after TearDown, putting back each saved variable or
  // unsetting it if it was unset.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class ClassRegistryLocations : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, which is why it writes into the string's own buffer.
    std::string pattern = (fs::temp_directory_path() / "ole-prefix-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::create_directories(folder_ / "prefix/bin");
    fs::create_directories(folder_ / "prefix/lib");
    fs::copy_file(OLE_REGISTRY_PROBE_PATH, ProbePath());
    // The runtime finds its system registry from where the library lies, so the copy builds the
    // bin/ and lib/ layout of an installed prefix.
    fs::copy_file(OLE_LIBRARY_PATH, folder_ / "prefix/lib" / OLE_LIBRARY_SONAME);
    // No override, and user folders under the temporary folder, so the user's real registry is
    // never read or written.
    environment_.Set("OLE_CLASS_REGISTRY", std::nullopt);
    environment_.Set("XDG_DATA_HOME", (folder_ / "data").string());
    environment_.Set("HOME", (folder_ / "home").string());
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path ProbePath() const { return folder_ / "prefix/bin/ole_registry_probe"; }
  // The user registry under XDG_DATA_HOME; the system one under the prefix's lib/.
  std::string UserRegistry() const { return (folder_ / "data/tempix/ole-classes.reg").string(); }
  std::string SystemRegistry() const { return (folder_ / "prefix/lib/tempix/ole-classes.reg").string(); }

  static void WriteRegistry(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  }

  // What the installed program reports: its registries and its creation of
  // the test server's class.
  std::vector<std::string> Probe(const std::string& arguments = "") const {
    // The path is quoted so that a temporary folder with spaces survives the shell.
    std::string command = "'";
    command += ProbePath().string();
    command += "' ";
    command += arguments;
    return OutputOf(command);
  }

  // The lines a probe prints for these registries and this answer.
  static std::vector<std::string> Report(const std::vector<std::string>& read, const std::string& written,
                                         HRESULT created) {
    // Same order as the probe prints: every read line, then write, then create.
    std::vector<std::string> lines;
    for (const std::string& registry : read) lines.push_back("read " + registry);
    lines.push_back("write " + written);
    lines.push_back("create " + Hex(created));
    return lines;
  }

  fs::path folder_;
  ScopedEnvironment environment_;
};

TEST_F(ClassRegistryLocations, InstalledProgramReadsTheUsersRegistryOverTheSystemOne) {
  const std::string system = SystemRegistry();
  const std::string home = (folder_ / "home/.local/share/tempix/ole-classes.reg").string();
  const std::string mine = (folder_ / "mine.reg").string();
  struct Case {
    const char* what;
    std::optional<std::string> dataHome, home, override;
    std::vector<std::string> read;
    std::string written;
  };
  // Relative, empty or unset XDG_DATA_HOME falls back to HOME/.local/share; with neither set only
  // the system registry is read. An empty override is ignored. Writes go to the system registry
  // unless overridden.
  const std::vector<Case> cases{
      {"XDG_DATA_HOME set", (folder_ / "data").string(), (folder_ / "home").string(), {}, {UserRegistry(), system},
       system},
      {"XDG_DATA_HOME unset", {}, (folder_ / "home").string(), {}, {home, system}, system},
      {"XDG_DATA_HOME relative", "relative/data", (folder_ / "home").string(), {}, {home, system}, system},
      {"XDG_DATA_HOME empty", "", (folder_ / "home").string(), {}, {home, system}, system},
      {"no folder for the user", {}, {}, {}, {system}, system},
      {"OLE_CLASS_REGISTRY set", (folder_ / "data").string(), (folder_ / "home").string(), mine, {mine}, mine},
      {"OLE_CLASS_REGISTRY empty", (folder_ / "data").string(), (folder_ / "home").string(), "",
       {UserRegistry(), system}, system},
  };
  // Each case sets all three variables, so nothing carries over from the case before.
  for (const Case& each : cases) {
    environment_.Set("XDG_DATA_HOME", each.dataHome);
    environment_.Set("HOME", each.home);
    environment_.Set("OLE_CLASS_REGISTRY", each.override);
    // Nothing is registered in any case, so creation always answers REGDB_E_CLASSNOTREG.
    EXPECT_EQ(Probe(), Report(each.read, each.written, REGDB_E_CLASSNOTREG)) << each.what;
  }
}

TEST_F(ClassRegistryLocations, TheUsersRegistryServesTheClassesItNamesAndTheSystemOneTheRest) {
  const std::vector<std::string> read{UserRegistry(), SystemRegistry()};
  // Registering through the probe lands in the system registry, and its report starts with the
  // register line.
  std::vector<std::string> registered = Report(read, SystemRegistry(), S_OK);
  registered.insert(registered.begin(), "register " + Hex(S_OK));
  EXPECT_EQ(Probe(std::string("register '") + OLE_TEST_SERVER_PATH + "'"), registered);
  EXPECT_EQ(Probe(), Report(read, SystemRegistry(), S_OK));

  // A user registry that names only another class leaves the system's registration in force.
  WriteRegistry(UserRegistry(), GuidToString(kOtherClass) + " " + (folder_ / "other.so").string() + "\n");
  EXPECT_EQ(Probe(), Report(read, SystemRegistry(), S_OK)) << "a class that the user's registry does not name";

  WriteRegistry(UserRegistry(), GuidToString(CLSID_OleTestObject) + " " + (folder_ / "missing.so").string() + "\n");
  // The user's entry for the test class wins although its library is missing: creation fails with
  // CO_E_DLLNOTFOUND instead of falling back to the system entry.
  EXPECT_EQ(Probe(), Report(read, SystemRegistry(), CO_E_DLLNOTFOUND)) << "the user's registration wins";

  const std::string empty = (folder_ / "empty.reg").string();
  // The override file does not exist, and it is read alone, so the class is not found.
  environment_.Set("OLE_CLASS_REGISTRY", empty);
  EXPECT_EQ(Probe(), Report({empty}, empty, REGDB_E_CLASSNOTREG)) << "the override is read alone";
}

TEST_F(ClassRegistryLocations, TheBuildsRuntimeReadsOnlyTheBuildTreesRegistry) {
  // This test process uses the build's runtime, so the user's entry must be ignored.
  WriteRegistry(UserRegistry(), GuidToString(CLSID_OleTestObject) + " " + OLE_TEST_SERVER_PATH + "\n");
  EXPECT_EQ(CoClassRegistrySearchOrder(), std::vector<std::string>{OLE_BUILD_CLASS_REGISTRY_PATH});
  EXPECT_EQ(CoClassRegistryPath(), OLE_BUILD_CLASS_REGISTRY_PATH);
  // Set to a non-null value to check that a failed creation clears it.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(CLSID_OleTestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassRegistryLocations, RegistrationToolWritesTheUsersRegistryWhenAsked) {
  auto run = [](const std::string& arguments) {
    const int status = std::system((std::string(OLEREGSVR_PATH) + " " + arguments + " >/dev/null 2>&1").c_str());
    // -1 when the tool did not exit normally, such as on a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto lines = [this] {
    std::vector<std::string> read;
    std::ifstream file(UserRegistry());
    for (std::string line; std::getline(file, line);) read.push_back(line);
    return read;
  };
  // --user writes one line, the class and the library's lexically normalized path, to the user
  // registry.
  ASSERT_EQ(run(std::string("--user ") + OLE_TEST_SERVER_PATH), 0);
  EXPECT_EQ(lines(), std::vector<std::string>{GuidToString(CLSID_OleTestObject) + " " +
                                              fs::path(OLE_TEST_SERVER_PATH).lexically_normal().string()});
  EXPECT_EQ(Probe(), Report({UserRegistry(), SystemRegistry()}, SystemRegistry(), S_OK))
      << "the installed program reads what the user registered";
  EXPECT_EQ(run(std::string("-u --user ") + OLE_TEST_SERVER_PATH), 0);
  // Empty both when the file is empty and when it is gone, so this checks only that no entry is
  // left.
  EXPECT_TRUE(lines().empty());

  // With neither variable set there is no folder for the user's registry, and the tool exits with
  // 1.
  environment_.Set("XDG_DATA_HOME", std::nullopt);
  environment_.Set("HOME", std::nullopt);
  EXPECT_EQ(run(std::string("--user ") + OLE_TEST_SERVER_PATH), 1) << "no folder for the user's registry";
}

}  // namespace
