/*
 * Runs the speed test through Qt SQL's QSQLITE driver on a named connection. RunQtSql registers
 * the connection, then RunOn opens the file, defines the table, fills it and walks it, with the
 * RunTimer closing each stage. The connection is removed afterwards, whether RunOn returns or
 * throws. Every failed driver call goes through Fail, which throws a std::runtime_error holding
 * the SQL or step and the driver's text.
 */
#include "speedtest/QtSqlContender.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

#include "speedtest/RunTimer.h"
#include "speedtest/Workload.h"

namespace speedtest {
namespace {

constexpr const char* FileName = "QtSql.sqlite";
const QString ConnectionName = QStringLiteral("speedtest");

QString ToQString(std::string_view Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

[[noreturn]] void Fail(const QString& What, const QSqlError& Error) {
  throw std::runtime_error((What + QStringLiteral(": ") + Error.text()).toStdString());
}

void Execute(QSqlDatabase& Db, std::string_view Sql) {
  QSqlQuery Query(Db);
  if (!Query.exec(ToQString(Sql)))
    Fail(ToQString(Sql), Query.lastError());
}

// Runs a query and discards each row. A failure during next() shows only in lastError, because
// next() returning false looks the same at the end and on an error, so the error is checked after
// the loop.
void StepThrough(QSqlDatabase& Db, std::string_view Sql) {
  QSqlQuery Select(Db);
  Select.setForwardOnly(true);
  if (!Select.exec(ToQString(Sql)))
    Fail(ToQString(Sql), Select.lastError());
  while (Select.next()) {
  }
  if (Select.lastError().isValid())
    Fail(ToQString(Sql), Select.lastError());
}

ContenderReport RunOn(QSqlDatabase& Db, std::int64_t Records, RunTimer& Timer) {
  Db.setDatabaseName(QString::fromLatin1(FileName));
  if (!Db.open())
    Fail(QStringLiteral("opening ") + QString::fromLatin1(FileName), Db.lastError());
  for (std::string_view Pragma : workload::EnginePragmas)
    Execute(Db, Pragma);
  Execute(Db, workload::CreateTable);
  Timer.EndStage(Stage::Define);

  if (!Db.transaction())
    Fail(QStringLiteral("BEGIN"), Db.lastError());
  {
    // The query lives in its own scope, so it is destroyed before COMMIT is issued.
    QSqlQuery Insert(Db);
    if (!Insert.prepare(ToQString(workload::InsertRow)))
      Fail(ToQString(workload::InsertRow), Insert.lastError());
    for (std::int64_t Row = 1; Row <= Records; ++Row) {
      // Builds each row's text with arg(Row); row 42 gets "Entry #42".
      Insert.addBindValue(QStringLiteral("Entry #%1").arg(Row));
      if (!Insert.exec())
        Fail(QStringLiteral("adding a row"), Insert.lastError());
    }
  }
  if (!Db.commit())
    Fail(QStringLiteral("COMMIT"), Db.lastError());
  Timer.EndStage(Stage::Fill);

  StepThrough(Db, workload::WalkForward);
  Timer.EndStage(Stage::Forward);
  StepThrough(Db, workload::WalkBackward);
  Timer.EndStage(Stage::Backward);

  ContenderReport Report = Timer.Finish();  // the file closes after the total, as in the programs
  Db.close();
  return Report;
}

}  // namespace

ContenderReport RunQtSql(std::int64_t Records) {
  RunTimer Timer(Records, FileName);
  // The report is optional because it is assigned only inside the try, within the scope where Db
  // lives.
  std::optional<ContenderReport> Report;
  {
    // Db is confined to this block, so the handle is gone before removeDatabase runs below; Qt
    // warns when a connection is removed while a handle still refers to it.
    QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    if (!Db.isValid())
      throw std::runtime_error("Qt's SQLite driver (QSQLITE) is not available");
    try {
      Report = RunOn(Db, Records, Timer);
    } catch (...) {
      // On the failure path the handle is emptied before removal, so the connection is not left
      // registered under ConnectionName when the exception goes on.
      Db = QSqlDatabase();
      QSqlDatabase::removeDatabase(ConnectionName);
      throw;
    }
  }
  QSqlDatabase::removeDatabase(ConnectionName);
  return *Report;
}

}  // namespace speedtest
