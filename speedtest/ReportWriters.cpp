/*
 * Writes CountSummary figures three ways. WriteTable prints one text table per record count in
 * four blocks, each rendered by WriteBlock from a chosen StageSummary field. WriteCsv writes one
 * row per count, contender and stage. WriteJson nests the same figures under machine, date and
 * runs. FormatNumber turns missing figures into blanks and FormatCount groups digits for the
 * table, CsvField quotes names and failures for CSV, and JsonNumber turns missing figures into
 * JSON null.
 */
#include "speedtest/ReportWriters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <iomanip>
#include <ostream>

#include "speedtest/Options.h"

namespace speedtest {
namespace {

// Labels are left-aligned in 35 characters and each stage figure is right-aligned in 10; the peak
// column gets 12, so it stands apart.
constexpr int LabelWidth = 35;
constexpr int FigureWidth = 10;

// Converts the largest resident size from KiB to MiB, so 51200 KiB gives 50.0. A line without
// samples has no peak, gets nullopt and prints blank.
std::optional<double> PeakMebibytes(const ContenderSummary& Line) {
  if (!Line.PeakKibibytes)
    return std::nullopt;
  return static_cast<double>(*Line.PeakKibibytes) / 1024.0;
}

// Quotes a CSV field when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& Text) {
  if (Text.find_first_of(",\"\r\n") == std::string::npos)
    return Text;
  // Doubles each quote inside the field and wraps the whole field in quotes: a"b,c becomes
  // "a""b,c".
  std::string Quoted = "\"";
  for (char C : Text) {
    if (C == '"')
      Quoted += '"';
    Quoted += C;
  }
  return Quoted + '"';
}

QJsonValue JsonNumber(std::optional<double> Value) {
  return Value ? QJsonValue(*Value) : QJsonValue(QJsonValue::Null);
}

template <typename FigureOf>
void WriteBlock(std::ostream& Out, const CountSummary& Summary, const char* Title, int Decimals,
                FigureOf Figure, bool WithPeak) {
  Out << Title << '\n';
  for (const ContenderSummary& Line : Summary.Contenders) {
    if (Line.Runs == 0 && !WithPeak)
      continue;  // its failure shows once, in the first block
    // " *" marks lines run with --no-limit; the footnote that WriteTable prints explains it.
    std::string Label = "  " + Line.Label + (Line.NoLimit ? " *" : "");
    Out << std::left << std::setw(LabelWidth) << Label << std::right;
    if (Line.Runs == 0) {
      Out << "failed: " << Line.Failure << '\n';
      continue;
    }
    // Figure picks one optional field per stage. A missing value becomes an empty string that is
    // still padded to the width, so the columns stay aligned.
    for (Stage S : AllStages)
      Out << std::setw(FigureWidth) << FormatNumber(Figure(Line[S]), Decimals);
    if (WithPeak)
      Out << std::setw(FigureWidth + 2) << FormatNumber(PeakMebibytes(Line), 1);
    Out << '\n';
  }
}

}  // namespace

// Formats with printf's %.*f, so Decimals sets both the places and the rounding: 3.14159 with 2
// places gives "3.14".
std::string FormatNumber(std::optional<double> Value, int Decimals) {
  if (!Value)
    return "";
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.*f", Decimals, *Value);
  return Text;
}

// Walks the digits from the left and inserts a comma before each digit that has a multiple of
// three digits after it, counting itself. In "1234567" commas go before index 1 (6 left) and index
// 4 (3 left), giving 1,234,567. The minus check turns "-123456" into "-123,456", not "-,123,456".
std::string FormatCount(std::int64_t Count) {
  const std::string Digits = std::to_string(Count);
  std::string Grouped;
  for (std::size_t Index = 0; Index < Digits.size(); ++Index) {
    const std::size_t Left = Digits.size() - Index;
    if (Index > 0 && Left % 3 == 0 && Digits[Index - 1] != '-')
      Grouped += ',';
    Grouped += Digits[Index];
  }
  return Grouped;
}

// Prints a header line and a row of stage names, then four blocks: milliseconds with 2 places plus
// peak MiB, nanoseconds per row with 0 places, and the two ratios with 2 places. Failures after
// some runs and the --no-limit footnote come last.
void WriteTable(std::ostream& Out, const CountSummary& Summary, int Runs) {
  Out << FormatCount(Summary.Records) << " records, median of " << Runs << " run"
      << (Runs == 1 ? "" : "s") << " each\n";
  Out << std::setw(LabelWidth) << "";
  for (Stage S : AllStages)
    Out << std::setw(FigureWidth) << StageName(S);
  Out << std::setw(FigureWidth + 2) << "peak MiB" << '\n';

  // Only this block passes WithPeak, so it alone shows the peak column and the lines of contenders
  // without any runs.
  WriteBlock(Out, Summary, "milliseconds", 2,
             [](const StageSummary& F) { return F.MedianMilliseconds; }, true);
  WriteBlock(Out, Summary, "nanoseconds per row", 0,
             [](const StageSummary& F) { return F.NanosecondsPerRow; }, false);
  WriteBlock(Out, Summary, "ratio to the best C program", 2,
             [](const StageSummary& F) { return F.RatioToBest; }, false);
  WriteBlock(Out, Summary, "ratio to the reference", 2,
             [](const StageSummary& F) { return F.RatioToReference; }, false);

  bool AnyNoLimit = false;
  for (const ContenderSummary& Line : Summary.Contenders) {
    AnyNoLimit = AnyNoLimit || Line.NoLimit;
    // A contender that failed after at least one run still has figures in the blocks, so its
    // failure is listed here below them; a contender with no runs was already shown as failed in
    // the first block.
    if (!Line.Failure.empty() && Line.Runs > 0)
      Out << "  " << Line.Label << " failed after " << Line.Runs << " run(s): " << Line.Failure
          << '\n';
  }
  if (AnyNoLimit)
    Out << "  * run with --no-limit: " << FormatCount(Summary.Records)
        << " is above the window's limit of " << FormatCount(WindowRecordLimit) << '\n';
}

// Every contender gets one row per stage for each count. A contender with no runs still gets its
// five rows, with runs 0 and blank figures. The peak is written as whole KiB.
void WriteCsv(std::ostream& Out, std::span<const CountSummary> Summaries) {
  Out << "records,no_limit,contender,stage,runs,median_ms,ns_per_row,ratio_to_best,"
         "ratio_to_reference,peak_rss_kib,failure\n";
  for (const CountSummary& Summary : Summaries)
    for (const ContenderSummary& Line : Summary.Contenders)
      for (Stage S : AllStages) {
        const StageSummary& Figures = Line[S];
        Out << Summary.Records << ',' << (Line.NoLimit ? "true" : "false") << ','
            << CsvField(Line.Name) << ',' << StageName(S) << ',' << Line.Runs << ','
            << FormatNumber(Figures.MedianMilliseconds, 4) << ','
            << FormatNumber(Figures.NanosecondsPerRow, 1) << ','
            << FormatNumber(Figures.RatioToBest, 4) << ','
            << FormatNumber(Figures.RatioToReference, 4) << ','
            << (Line.PeakKibibytes ? std::to_string(*Line.PeakKibibytes) : "") << ','
            << CsvField(Line.Failure) << '\n';
      }
}

void WriteJson(std::ostream& Out, std::span<const CountSummary> Summaries, int Runs,
               const MachineInfo& Machine) {
  QJsonArray Counts;
  for (const CountSummary& Summary : Summaries) {
    QJsonArray Contenders;
    for (const ContenderSummary& Line : Summary.Contenders) {
      QJsonObject Stages;
      for (Stage S : AllStages) {
        const StageSummary& Figures = Line[S];
        // The stage names become the keys of the stages object, and each holds four figures or
        // null.
        Stages.insert(QString::fromUtf8(StageName(S).data(),
                                        static_cast<qsizetype>(StageName(S).size())),
                      QJsonObject{{QStringLiteral("medianMs"), JsonNumber(Figures.MedianMilliseconds)},
                                  {QStringLiteral("nsPerRow"), JsonNumber(Figures.NanosecondsPerRow)},
                                  {QStringLiteral("ratioToBest"), JsonNumber(Figures.RatioToBest)},
                                  {QStringLiteral("ratioToReference"),
                                   JsonNumber(Figures.RatioToReference)}});
      }
      QJsonObject Entry{{QStringLiteral("name"), QString::fromStdString(Line.Name)},
                        {QStringLiteral("label"), QString::fromStdString(Line.Label)},
                        {QStringLiteral("runs"), Line.Runs},
                        {QStringLiteral("noLimit"), Line.NoLimit},
                        {QStringLiteral("peakRssKiB"),
                         Line.PeakKibibytes ? QJsonValue(static_cast<qint64>(*Line.PeakKibibytes))
                                            : QJsonValue(QJsonValue::Null)},
                        {QStringLiteral("stages"), Stages}};
      // The failure key appears only when there is a failure message; otherwise it is absent, not
      // null.
      if (!Line.Failure.empty())
        Entry.insert(QStringLiteral("failure"), QString::fromStdString(Line.Failure));
      Contenders.append(Entry);
    }
    Counts.append(QJsonObject{{QStringLiteral("records"), static_cast<qint64>(Summary.Records)},
                              {QStringLiteral("contenders"), Contenders}});
  }
  const QJsonObject Document{{QStringLiteral("machine"), QString::fromStdString(Machine.Machine)},
                             {QStringLiteral("date"), QString::fromStdString(Machine.Date)},
                             {QStringLiteral("runs"), Runs},
                             {QStringLiteral("results"), Counts}};
  // Writes the document as indented JSON text.
  Out << QJsonDocument(Document).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace speedtest
