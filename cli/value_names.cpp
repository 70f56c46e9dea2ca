#include "cli/value_names.h"

#include <QStringList>

#include "language/identifier_tables.h"
#include "link/poll_tables.h"

namespace {

// The output state byte: bits 0-2 the power, then the direction and the mode.
constexpr int kPowerBits = 0x07, kReverse = 0x08, kOff = 0x40, kOn = 0x80;

// An item of the list by its index, its text or its text after the number ("Timer" for "1-Timer").
int Choice(const QStringList& items, const QString& text) {
  int32_t number = 0;
  if (TextToInteger(text, number)) return number >= 0 && number < items.size() ? number : -1;
  const int index = ItemIndex(items, text);
  if (index >= 0) return index;
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i].section(u'-', 1).compare(text, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// The brick's own names of its sources ("VAR", "MOTSTA"), at their numbers.
int BrickSourceName(const QString& text) {
  const auto names = IdentifierEntries(icSources);
  for (size_t i = 0; i < names.size(); ++i)
    if (text.compare(QLatin1String(names[i].data(), qsizetype(names[i].size())), Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

}  // namespace

int SourceNamed(const QString& text) {
  const int source = Choice(PollSourceItems(), text.trimmed());
  return source >= 0 ? source : BrickSourceName(text.trimmed());
}

int NumberNamed(int source, const QString& text) { return Choice(PollNumberItems(source), text.trimmed()); }

QString WatchArgument(const QString& text) {
  const QStringList parts = text.split(u':');
  if (parts.size() != 2) return text;
  const int source = SourceNamed(parts[0]);
  const int number = NumberNamed(source, parts[1]);
  if (source < 0 || number < 0) return text;
  return QStringLiteral("%1:%2").arg(source).arg(number);
}

QString MotorStatusText(int16_t status) {
  const QString mode = status & kOn ? QStringLiteral("on") : status & kOff ? QStringLiteral("off (brake)")
                                                                           : QStringLiteral("float");
  const QString direction = status & kReverse ? QStringLiteral("reverse") : QStringLiteral("forward");
  return QStringLiteral("%1, %2, power %3").arg(mode, direction).arg(status & kPowerBits);
}
