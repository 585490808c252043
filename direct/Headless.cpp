/*
 * Runs the speed test once without a window, through a RunSurface that keeps the count's text in a
 * string and collects the result lines. When limited, the text is cut to the box's maximum length
 * and the count is clamped; --no-limit skips both. Lines are echoed as they are added unless JSON
 * is requested, in which case one object is printed after a successful run. A RunError or an
 * allocation failure goes to err and returns 1.
 */
#include "direct/Headless.h"

#include <charconv>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "direct/RunError.h"
#include "direct/RunSurface.h"
#include "direct/TimedRun.h"
#include "direct/Val.h"

namespace rapalo {
namespace {

// The text's first `count` characters (UTF-8 sequences kept whole).
std::string FirstCharacters(std::string_view text, int count) {
  std::size_t end = 0;
  for (int taken = 0; end < text.size(); ++end) {
    // Bytes of the form 10xxxxxx continue a character. The loop stops at the start of character
    // count+1, so for "é12" (bytes C3 A9 31 32) with count 2 it stops at index 3 and keeps "é1".
    const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0u) != 0x80u;
    if (startsCharacter && taken++ == count) break;
  }
  return std::string(text.substr(0, end));
}

class HeadlessSurface final : public RunSurface {
 public:
  // echo, when given, gets each line as soon as the run adds it.
  HeadlessSurface(std::string_view typed, bool limited, std::ostream* echo) : limited_(limited), echo_(echo) {
    // The constructor goes through SetNumRecsText, so the typed text is cut exactly as any later
    // write to the box would be.
    SetNumRecsText(typed);
  }

  std::string NumRecsText() const override { return text_; }
  void SetNumRecsText(std::string_view text) override {
    text_ = limited_ ? FirstCharacters(text, kNumRecsMaxLength) : std::string(text);
  }
  void SetStartEnabled(bool) override {}
  void AddLine(const ResultLine& line) override {
    lines_.push_back(line);
    // std::endl flushes, so each line shows while the run is still going.
    if (echo_ != nullptr) *echo_ << line.text << std::endl;
  }

  const std::vector<ResultLine>& Lines() const { return lines_; }

 private:
  bool limited_;
  std::ostream* echo_;
  std::string text_;
  std::vector<ResultLine> lines_;
};

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

// The shortest text that reads back as the same double.
std::string JsonNumber(double value) {
  char text[32];
  // to_chars with no format gives the shortest text that reads back exactly, and 32 bytes is
  // enough for any double.
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// The keys in the order in which Tempix's JSON writer puts them.
void PrintJson(std::ostream& out, const HeadlessSurface& surface, bool limited) {
  out << "{\"lines\":[";
  const char* separator = "";
  for (const ResultLine& line : surface.Lines()) {
    out << separator << "{\"milliseconds\":" << JsonNumber(line.steadyMs)
        << ",\"seconds\":" << JsonNumber(line.seconds) << ",\"text\":" << JsonString(line.text) << '}';
    separator = ",";
  }
  out << "],\"noLimit\":" << (limited ? "false" : "true")
      << ",\"records\":" << RowsForCount(Val(surface.NumRecsText())) << "}\n";
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, const std::function<dao::DBEngine&()>& engine, RunClock& clock,
                std::ostream& out, std::ostream& err) {
  const bool limited = !options.noLimit;
  // With JSON requested there is no echo, so standard output holds only the one object.
  HeadlessSurface surface(options.records, limited, options.json ? nullptr : &out);
  try {
    RunSpeedTest(engine(), surface, clock, limited ? CountRule::Clamped : CountRule::AsGiven);
  } catch (const RunError& error) {
    err << error.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    err << OutOfMemoryError().what() << '\n';
    return 1;
  }
  // A failed run has already returned 1 by this point, so JSON is only ever printed for a
  // completed run.
  if (options.json) PrintJson(out, surface, limited);
  out.flush();
  return 0;
}

}  // namespace rapalo
