// A fresh temporary folder that is the current directory while it lives.
#pragma once

#include <QDir>
#include <QTemporaryDir>

class TWorkFolder {
 public:
  TWorkFolder() : FPrevious(QDir::currentPath()) { QDir::setCurrent(FFolder.path()); }
  ~TWorkFolder() { QDir::setCurrent(FPrevious); }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;

  bool IsValid() const { return FFolder.isValid(); }
  std::string File(const char* Name) const { return FFolder.filePath(QString::fromLatin1(Name)).toStdString(); }

 private:
  QString FPrevious;
  QTemporaryDir FFolder;
};
