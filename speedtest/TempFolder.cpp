/*
 * mkdtemp makes a uniquely named folder under the system temporary folder, filling in the
 * template's X characters in place; the destructor removes it with its contents.
 */
#include "speedtest/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace speedtest {

TempFolder::TempFolder() {
  std::string Template = (std::filesystem::temp_directory_path() / "speedtest-XXXXXX").string();
  if (mkdtemp(Template.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "making a folder like " + Template);
  Path_ = Template;
}

TempFolder::~TempFolder() {
  std::error_code Ignored;
  // Errors are ignored so destruction never throws.
  std::filesystem::remove_all(Path_, Ignored);
}

}  // namespace speedtest
