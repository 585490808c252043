// Tempix: reads its command line first (see CommandLine.h); arguments that
// cannot be used end it with its usage and status 2 before OLE, Qt or a
// window is started. Then it starts OLE, opens Form1 (with the number of
// records typed into it when --records gives one) and runs the message loop
// until the window closes, then shuts OLE down. With --headless it runs the
// speed test once without a window instead.
#include <QApplication>
#include <QtGlobal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "benchmark/CommandLine.h"
#include "benchmark/HeadlessRun.h"
#include "benchmark/Unit1.h"
#include "com/OleLifetime.h"

namespace {

// A headless run's standard error carries only its failure; Qt's notes about
// the session (a missing runtime folder and the like) stay out of it.
void KeepSeriousQtMessages(QtMsgType Type, const QMessageLogContext& /*Context*/, const QString& Message) {
  if (Type == QtCriticalMsg || Type == QtFatalMsg)
    std::cerr << Message.toStdString() << '\n';
}

// Whether Qt has somewhere to show a window: it aborts when it finds none.
bool HasDisplay() {
  for (const char* Name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* Value = std::getenv(Name);
    if (Value != nullptr && *Value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string_view> Arguments(argv + 1, argv + argc);
  const auto Parsed = ParseCommandLine(Arguments);
  if (const auto* Problem = std::get_if<std::string>(&Parsed)) {
    std::cerr << "tempix: " << *Problem << '\n' << CommandLineUsage << '\n';
    return 2;
  }
  const TCommandLine& Options = std::get<TCommandLine>(Parsed);
  if (Options.Help) {
    std::cout << CommandLineHelp << std::flush;
    return 0;
  }
  if (!Options.Headless && !HasDisplay()) {
    std::cerr << "tempix: no display to show the window on (DISPLAY is not set); --headless runs without one\n";
    return 1;
  }
  if (Options.Headless) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // no display needed
    qInstallMessageHandler(KeepSeriousQtMessages);
  }

  try {
    const TOleSession Ole;
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tempix"));
    if (Options.Headless)
      return RunHeadless(Options, std::cout, std::cerr);
    TForm1 Form1;
    if (Options.RecordsText)
      Form1.TypeRecords(QString::fromStdString(*Options.RecordsText));
    Form1.show();
    return QApplication::exec();
  } catch (const std::exception& E) {
    std::cerr << E.what() << '\n';
    return 1;
  }
}
