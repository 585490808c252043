/*
 * Builds Move from the single-step moves, stopping early at an end.
 */
#include "CursorModel.h"

bool CursorModel::Move(int rows) {
  if (rows == 0) return Read(nullptr) == Reading::Row;
  const Place place = Where();
  // A forward move may start on a row or at BOF, a backward one on a row or at EOF.
  if (place != Place::OnRow && place != (rows > 0 ? Place::BeforeFirst : Place::AfterLast)) return false;
  for (int left = rows > 0 ? rows : -rows; left > 0 && (rows > 0 ? MoveNext() : MovePrevious()); --left) {
  }
  return true;
}
