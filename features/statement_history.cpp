/*
 * Keeps the earlier lines in a list with a position for walking through it; the list is read from
 * the settings at construction and written back on each accepted line.
 */
#include "features/statement_history.h"

#include <QSettings>

namespace {

constexpr const char* kOrganization = "Kelvaro";
constexpr const char* kApplication = "Kelvaro";
constexpr const char* kKey = "RemoteControl/Statements";

}  // namespace

TStatementHistory::TStatementHistory()
    : Kept(QSettings(kOrganization, kApplication).value(kKey).toStringList()), Shown(Kept.size()) {}

void TStatementHistory::Add(const QString& line) {
  if (line.trimmed().isEmpty()) return;
  // Removed before it is appended, so a repeated line moves to the end.
  Kept.removeAll(line);
  Kept << line;
  while (Kept.size() > kKept) Kept.removeFirst();
  Shown = Kept.size();
  Typing.clear();
  QSettings settings(kOrganization, kApplication);
  settings.setValue(kKey, Kept);
  settings.sync();
}

QString TStatementHistory::Older(const QString& typing) {
  // Saved only when leaving the end, so a recalled line cannot replace the typed text.
  if (Shown == Kept.size()) Typing = typing;
  if (Shown > 0) --Shown;
  return Shown < Kept.size() ? Kept[Shown] : Typing;
}

QString TStatementHistory::Newer() {
  if (Shown < Kept.size()) ++Shown;
  return Shown < Kept.size() ? Kept[Shown] : Typing;
}
