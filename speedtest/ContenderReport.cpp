/*
 * Writes and reads the one-line JSON report a contender prints for a run, using Qt's JSON classes.
 * ParseContenderReport takes the last output line that starts with an opening brace, parses it,
 * refuses unknown keys and checks each field's type and range, filling a ContenderReport whose
 * stages follow the order of AllStages. WriteContenderReport emits the same keys in that stage
 * order, so what one contender writes reads back through the parser. Each failure throws
 * std::runtime_error naming the key or stage at fault.
 */
#include "speedtest/ContenderReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace speedtest {
namespace {

std::string_view LastJsonLine(std::string_view Output) {
  // Works backwards a line at a time: for "log\n{...}\n\n" the trailing blanks are trimmed, the
  // last line "{...}" starts with a brace and is returned.
  while (!Output.empty()) {
    const std::size_t End = Output.find_last_not_of(" \t\r\n");
    if (End == std::string_view::npos)
      break;
    Output = Output.substr(0, End + 1);
    const std::size_t Begin = Output.find_last_of('\n');
    const std::string_view Line =
        Begin == std::string_view::npos ? Output : Output.substr(Begin + 1);
    // Leading spaces and tabs are skipped before looking for the brace; a blank line is passed
    // over.
    if (Line.find_first_not_of(" \t") != std::string_view::npos &&
        Line[Line.find_first_not_of(" \t")] == '{')
      return Line;
    // With no newline left, the whole remaining text was the first line, so there is nothing
    // earlier to try.
    if (Begin == std::string_view::npos)
      break;
    Output = Output.substr(0, Begin);
  }
  throw std::runtime_error("no JSON object in the contender's output");
}

// Throws when Object holds a key that the report does not have.
void RefuseUnknownKeys(const QJsonObject& Object, std::initializer_list<const char*> Known,
                       const std::string& Where) {
  for (const QString& Key : Object.keys()) {
    bool IsKnown = false;
    for (const char* Name : Known)
      IsKnown = IsKnown || Key == QLatin1String(Name);
    if (!IsKnown)
      throw std::runtime_error(Where + " has an unknown key \"" + Key.toStdString() + "\"");
  }
}

std::string Figure(double Number) {
  char Text[32];
  // Without a format, to_chars gives the shortest text that reads back to the same double, for
  // example "2.5", and 32 characters hold any double.
  const auto Written = std::to_chars(Text, Text + sizeof Text, Number);
  return std::string(Text, Written.ptr);
}

std::string StageWhere(std::size_t Index) { return "stage " + std::to_string(Index + 1) + " of the report"; }

// A number that is not negative; Missing says what it is when it is not there.
double NonNegative(const QJsonObject& Object, const char* Key, const std::string& Where,
                   const std::string& Missing) {
  const QJsonValue Value = Object.value(QLatin1String(Key));
  // isDouble holds for every JSON number, whole or not, so an integer such as 0 is accepted here.
  if (!Value.isDouble())
    throw std::runtime_error(Where + " has no " + Missing + " (\"" + Key + "\")");
  const double Number = Value.toDouble();
  if (Number < 0.0)
    throw std::runtime_error(Where + " has a negative \"" + Key + "\": " + Figure(Number));
  return Number;
}

}  // namespace

std::string WriteContenderReport(const ContenderReport& Report) {
  QJsonArray Lines;
  for (Stage S : AllStages) {
    // The enum's value serves as the array index, so Texts and Seconds line up with the stage
    // order.
    const auto Index = static_cast<std::size_t>(S);
    Lines.append(QJsonObject{{QStringLiteral("text"), QString::fromStdString(Report.Texts[Index])},
                             {QStringLiteral("seconds"), Report.Seconds[Index]},
                             {QStringLiteral("milliseconds"), Report.Times[S]}});
  }
  const QJsonObject Object{{QStringLiteral("records"), static_cast<qint64>(Report.Records)},
                           {QStringLiteral("noLimit"), Report.NoLimit},
                           {QStringLiteral("lines"), Lines}};
  return QJsonDocument(Object).toJson(QJsonDocument::Compact).toStdString();
}

ContenderReport ParseContenderReport(std::string_view Output) {
  const std::string_view Line = LastJsonLine(Output);
  QJsonParseError Error{};
  const QJsonDocument Document =
      QJsonDocument::fromJson(QByteArray(Line.data(), static_cast<qsizetype>(Line.size())), &Error);
  if (Document.isNull())
    throw std::runtime_error("the contender's report is no valid JSON: " +
                             Error.errorString().toStdString());
  if (!Document.isObject())
    throw std::runtime_error("the contender's report is no JSON object");
  const QJsonObject Object = Document.object();
  const std::string Where = "the contender's report";
  RefuseUnknownKeys(Object, {"records", "noLimit", "lines"}, Where);

  ContenderReport Report;
  const double Records = NonNegative(Object, "records", Where, "number of records");
  // The bound is 2^53, up to which a double holds every whole number exactly, so the cast below
  // loses nothing.
  if (Records != std::floor(Records) || Records > 9007199254740992.0)
    throw std::runtime_error(Where + " has no whole number of records: " + Figure(Records));
  Report.Records = static_cast<std::int64_t>(Records);
  const QJsonValue NoLimit = Object.value(QLatin1String("noLimit"));
  if (!NoLimit.isBool())
    throw std::runtime_error(Where + " has no \"noLimit\" of true or false");
  Report.NoLimit = NoLimit.toBool();

  const QJsonValue Stages = Object.value(QLatin1String("lines"));
  if (!Stages.isArray())
    throw std::runtime_error(Where + " has no list of stages (\"lines\")");
  const QJsonArray StageList = Stages.toArray();
  // The list must have exactly StageCount entries, matched to stages by position rather than by
  // name.
  if (StageList.size() != static_cast<qsizetype>(StageCount))
    throw std::runtime_error(Where + " lists " + std::to_string(StageList.size()) +
                             " stages instead of " + std::to_string(StageCount));
  for (std::size_t Index = 0; Index < StageCount; ++Index) {
    const QJsonValue Entry = StageList.at(static_cast<qsizetype>(Index));
    if (!Entry.isObject())
      throw std::runtime_error(StageWhere(Index) + " is no object");
    const QJsonObject StageObject = Entry.toObject();
    RefuseUnknownKeys(StageObject, {"text", "seconds", "milliseconds"}, StageWhere(Index));
    const QJsonValue Text = StageObject.value(QLatin1String("text"));
    if (!Text.isString())
      throw std::runtime_error(StageWhere(Index) + " has no text (\"text\")");
    Report.Texts[Index] = Text.toString().toStdString();
    Report.Seconds[Index] = NonNegative(StageObject, "seconds", StageWhere(Index), "figure of seconds");
    // Times.Milliseconds uses the same index as Times[S] in the writer, so values land back on
    // their stage.
    Report.Times.Milliseconds[Index] = NonNegative(StageObject, "milliseconds", StageWhere(Index), "duration");
  }
  return Report;
}

}  // namespace speedtest
