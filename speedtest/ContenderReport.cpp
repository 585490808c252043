#include "speedtest/ContenderReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <initializer_list>
#include <stdexcept>

namespace speedtest {
namespace {

std::string_view LastJsonLine(std::string_view Output) {
  while (!Output.empty()) {
    const std::size_t End = Output.find_last_not_of(" \t\r\n");
    if (End == std::string_view::npos)
      break;
    Output = Output.substr(0, End + 1);
    const std::size_t Begin = Output.find_last_of('\n');
    const std::string_view Line =
        Begin == std::string_view::npos ? Output : Output.substr(Begin + 1);
    if (Line.find_first_not_of(" \t") != std::string_view::npos &&
        Line[Line.find_first_not_of(" \t")] == '{')
      return Line;
    if (Begin == std::string_view::npos)
      break;
    Output = Output.substr(0, Begin);
  }
  throw std::runtime_error("no JSON object in the contender's output");
}

// The value of the first of Keys that the object holds; undefined if none.
QJsonValue FirstOf(const QJsonObject& Object, std::initializer_list<const char*> Keys) {
  for (const char* Key : Keys) {
    const QJsonValue Value = Object.value(QLatin1String(Key));
    if (!Value.isUndefined())
      return Value;
  }
  return QJsonValue(QJsonValue::Undefined);
}

double StageMilliseconds(const QJsonObject& Line, std::size_t Index) {
  const QJsonValue Milliseconds = FirstOf(Line, {"milliseconds", "ms"});
  if (Milliseconds.isDouble())
    return Milliseconds.toDouble();
  const QJsonValue Seconds = Line.value(QLatin1String("seconds"));
  if (Seconds.isDouble())
    return Seconds.toDouble() * 1000.0;
  throw std::runtime_error("stage " + std::to_string(Index + 1) + " of the report has no duration");
}

}  // namespace

std::string WriteContenderReport(const ContenderReport& Report) {
  QJsonArray Lines;
  for (Stage S : AllStages) {
    const auto Index = static_cast<std::size_t>(S);
    Lines.append(QJsonObject{{QStringLiteral("text"), QString::fromStdString(Report.Texts[Index])},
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

  ContenderReport Report;
  const QJsonValue Records = Object.value(QLatin1String("records"));
  if (!Records.isDouble())
    throw std::runtime_error("the contender's report has no number of records");
  Report.Records = Records.toInteger();
  const QJsonValue NoLimit = FirstOf(Object, {"noLimit", "no_limit"});
  const QJsonValue Limited = Object.value(QLatin1String("limited"));
  Report.NoLimit = NoLimit.isBool() ? NoLimit.toBool() : Limited.isBool() && !Limited.toBool();

  const QJsonValue Stages = FirstOf(Object, {"lines", "stages"});
  if (!Stages.isArray())
    throw std::runtime_error("the contender's report has no list of stages");
  const QJsonArray StageList = Stages.toArray();
  if (StageList.size() != static_cast<qsizetype>(StageCount))
    throw std::runtime_error("the contender's report lists " + std::to_string(StageList.size()) +
                             " stages instead of " + std::to_string(StageCount));
  for (std::size_t Index = 0; Index < StageCount; ++Index) {
    const QJsonValue Entry = StageList.at(static_cast<qsizetype>(Index));
    if (!Entry.isObject())
      throw std::runtime_error("stage " + std::to_string(Index + 1) + " of the report is no object");
    const QJsonObject StageObject = Entry.toObject();
    Report.Texts[Index] = StageObject.value(QLatin1String("text")).toString().toStdString();
    Report.Times.Milliseconds[Index] = StageMilliseconds(StageObject, Index);
  }
  return Report;
}

}  // namespace speedtest
