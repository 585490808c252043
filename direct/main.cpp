// Rapalo: the DAO speed test, driving DAO's interfaces directly.
//
//   rapalo                                  the window
//   rapalo --headless [--records TEXT] [--json] [--no-limit]
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>

#include "direct/Form1.h"
#include "direct/GlobalEngine.h"
#include "direct/Headless.h"
#include "direct/RunClock.h"
#include "platform/ole/OleSession.h"

namespace {

int RunWindow(int argc, char** argv, rapalo::GlobalEngine& engine) {
  QApplication app(argc, argv);
  rapalo::SystemClock clock;
  rapalo::Form1 form([&engine]() -> dao::DBEngine& { return engine.Get(); }, clock);
  // The platform's default handling of an untrapped error: report it, then
  // end the program.
  QObject::connect(&form, &rapalo::Form1::runFailed, &form, [&form](const QString& report) {
    QMessageBox::critical(&form, QStringLiteral("Rapalo"), report);
    QCoreApplication::exit(1);
  });
  form.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  // OLE for the program's thread, from start to end.
  const OleSession ole;
  if (!ole.Started()) {
    std::cerr << "rapalo: OLE could not be initialised\n";
    return 1;
  }
  rapalo::GlobalEngine engine;

  if (!rapalo::WantsHeadless(args)) return RunWindow(argc, argv, engine);

  std::string error;
  const auto options = rapalo::ParseHeadless(args, &error);
  if (!options) {
    std::cerr << "rapalo: " << error << "\nusage: rapalo --headless [--records TEXT] [--json] [--no-limit]\n";
    return 2;
  }
  rapalo::SystemClock clock;
  return rapalo::RunHeadless(*options, [&engine]() -> dao::DBEngine& { return engine.Get(); }, clock, std::cout,
                             std::cerr);
}
