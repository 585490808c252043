// Rapalo: the DAO speed test, driving DAO's interfaces directly.
//
//   rapalo [--records TEXT]                        the window
//   rapalo --headless [--records TEXT] [--json] [--no-limit]
//   rapalo --help
//
// The command line is read first (see CommandLine.h): arguments that cannot
// be used end the program with its usage and status 2 before OLE, Qt or a
// window is started.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>

#include "direct/CommandLine.h"
#include "direct/Form1.h"
#include "direct/GlobalEngine.h"
#include "direct/Headless.h"
#include "direct/RunClock.h"
#include "platform/ole/OleSession.h"

namespace {

int RunWindow(int argc, char** argv, const rapalo::CommandLine& line, rapalo::GlobalEngine& engine) {
  QApplication app(argc, argv);
  rapalo::SystemClock clock;
  rapalo::Form1 form([&engine]() -> dao::DBEngine& { return engine.Get(); }, clock);
  if (line.records) form.TypeNumRecs(*line.records);
  // The platform's default handling of an untrapped error: report it, then
  // end the program.
  QObject::connect(&form, &rapalo::Form1::runFailed, &form, [&form](const QString& report) {
    QMessageBox::critical(&form, QStringLiteral("Rapalo"), report);
    QCoreApplication::exit(1);
  });
  form.show();
  return app.exec();
}

// Whether Qt has somewhere to show a window: it aborts when it finds none.
bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto line = rapalo::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!line) {
    std::cerr << "rapalo: " << error << '\n' << rapalo::kUsage << '\n';
    return 2;
  }
  if (line->help) {
    std::cout << rapalo::kHelp << std::flush;
    return 0;
  }

  if (!line->headless && !HasDisplay()) {
    std::cerr << "rapalo: no display to show the window on (DISPLAY is not set); --headless runs without one\n";
    return 1;
  }

  // OLE for the program's thread, from start to end.
  const OleSession ole;
  if (!ole.Started()) {
    std::cerr << "rapalo: OLE could not be initialised\n";
    return 1;
  }
  rapalo::GlobalEngine engine;
  if (!line->headless) return RunWindow(argc, argv, *line, engine);

  rapalo::SystemClock clock;
  return rapalo::RunHeadless({line->HeadlessRecords(), line->json, line->noLimit},
                             [&engine]() -> dao::DBEngine& { return engine.Get(); }, clock, std::cout, std::cerr);
}
