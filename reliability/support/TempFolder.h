// A fresh folder under the system's temporary folder, removed with all it
// holds when the owner goes.
#pragma once

#include <string>

namespace reliability {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "reliability");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& Path() const { return path_; }
  // Path of a file inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace reliability
