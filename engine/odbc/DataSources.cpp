/*
 * Registers an ODBC data source for the current user through the ODBC installer API.
 * RegisterDataSource checks the name and parses the attribute text into key/value pairs. Then,
 * with the installer switched to user data sources for as long as a UserSources lives, it checks
 * that the driver is installed, writes the source and writes each attribute into the source's
 * section of odbc.ini. Installer failures become ODBC failures that carry the installer's own
 * message when it gives one.
 */
#include "engine/odbc/DataSources.h"

#include <odbcinst.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/odbc/OdbcFailure.h"

namespace engine {
namespace {

std::string Text(std::string_view a, std::string_view b) {
  std::string joined(a);
  joined.append(b);
  return joined;
}

// The installer's own reason for its last failure.
[[noreturn]] void ThrowInstallerError(std::string_view what) {
  DWORD code = 0;
  char message[SQL_MAX_MESSAGE_LENGTH] = {};
  WORD length = 0;
  std::string reason(what);
  // Only the first error record is asked for; without one the reason is what alone.
  if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS) reason.append(": ").append(message);
  ThrowOdbcFailure(reason);
}

bool DriverInstalled(const std::string& driver) {
  std::vector<char> list(4096);
  WORD used = 0;
  for (;;) {
    if (!SQLGetInstalledDrivers(list.data(), static_cast<WORD>(list.size()), &used))
      ThrowInstallerError("the installed ODBC drivers cannot be read");
    // The list may have been cut short, so the buffer is doubled and read again while fewer than
    // two bytes are spare; growth stops once the buffer passes 32768 bytes.
    if (used + 2u < list.size()) break;
    list.resize(list.size() * 2);
    if (list.size() > 1u << 15) break;
  }
  // Names, each ended by a zero; a second zero ends the list.
  for (const char* name = list.data(); *name != '\0'; name += std::char_traits<char>::length(name) + 1)
    if (driver == name) return true;
  return false;
}

// "key=value" lines; keys trimmed of blanks, values kept as given.
bool IsPassword(std::string_view key) {
  std::string lower(key);
  // Lowercases ASCII only, so PWD and Password both match.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower == "pwd" || lower == "password";
}

// A line's text is never quoted back: it may hold a secret.
std::vector<std::pair<std::string, std::string>> ReadAttributes(std::string_view attributes) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int number = 1; !attributes.empty(); ++number) {
    const std::size_t end = attributes.find_first_of("\r\n");
    std::string_view line = attributes.substr(0, end);
    attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      ThrowOdbcFailure("attribute line " + std::to_string(number) + " has no '='");
    std::string_view key = line.substr(0, equals);
    // Trims blanks and tabs from both ends of the name; a name of blanks alone ends up empty and
    // is refused.
    key.remove_prefix(std::min(key.find_first_not_of(" \t"), key.size()));
    key.remove_suffix(key.size() - std::min(key.find_last_not_of(" \t") + 1, key.size()));
    if (key.empty()) ThrowOdbcFailure("attribute line " + std::to_string(number) + " has no name");
    if (IsPassword(key))
      ThrowOdbcFailure("a data source does not keep a password in its file: give it in the connect text");
    // The value keeps any blanks after '='.
    pairs.emplace_back(std::string(key), std::string(line.substr(equals + 1)));
  }
  return pairs;
}

// The installer writes the user's file while this lives.
class UserSources {
 public:
  UserSources() {
    // When the current mode cannot be read, ODBC_BOTH_DSN is what the destructor restores.
    if (!SQLGetConfigMode(&previous_)) previous_ = ODBC_BOTH_DSN;
    if (!SQLSetConfigMode(ODBC_USER_DSN)) ThrowInstallerError("the user's data sources cannot be chosen");
  }
  ~UserSources() { SQLSetConfigMode(previous_); }
  UserSources(const UserSources&) = delete;
  UserSources& operator=(const UserSources&) = delete;

 private:
  UWORD previous_ = ODBC_BOTH_DSN;
};

}  // namespace

void RegisterDataSource(std::string_view dsn, std::string_view driver, std::string_view attributes) {
  const std::string name(dsn), driverName(driver);
  if (name.empty()) ThrowOdbcFailure("a data source needs a name");
  // Carriage return and line feed are refused too, though the message does not list them.
  if (name.find_first_of("[]{}(),;?*=!@\\\r\n") != std::string::npos)
    ThrowOdbcFailure(Text("a data source's name cannot hold []{}(),;?*=!@\\: ", name));
  // Attributes are parsed before the mode changes, so a bad line throws while the installer's mode
  // is untouched.
  const auto pairs = ReadAttributes(attributes);
  const UserSources user;
  if (!DriverInstalled(driverName)) ThrowOdbcFailure(Text("no ODBC driver is installed as ", driverName));
  // The source is written first, naming its driver; the attributes follow in order, and the first
  // failing write throws naming its key.
  if (!SQLWriteDSNToIni(name.c_str(), driverName.c_str()))
    ThrowInstallerError(Text("the data source cannot be written: ", name));
  for (const auto& [key, value] : pairs)
    if (!SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), "odbc.ini"))
      ThrowInstallerError(Text("the data source's attribute cannot be written: ", key));
}

}  // namespace engine
