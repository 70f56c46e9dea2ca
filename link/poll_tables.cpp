#include "link/poll_tables.h"

#include "language/identifier_tables.h"

namespace {

QString FromView(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// The first `count` names of an identifier category, exactly as stored there.
QStringList Names(IdentCategory category, int count) {
  QStringList names;
  for (std::string_view entry : IdentifierEntries(category).first(count)) names << FromView(entry);
  return names;
}

QStringList Decimals(int highest) {
  QStringList numbers;
  for (int i = 0; i <= highest; ++i) numbers << QString::number(i);
  return numbers;
}

}  // namespace

QStringList PollSourceItems() {
  QStringList items;
  for (std::string_view name : PollSourceNames) items << FromView(name);
  return items;
}

QStringList PollNumberItems(int source) {
  if (source < 0 || source >= int(PollNumberCounts.size())) return {};
  const int count = PollNumberCounts[source] + 1;
  switch (source) {
    case 0: case 8: case 14: case 15: return Decimals(count - 1);
    case 1: return Names(icTimers, count);
    case 3: return Names(icMotors, count);
    case 9: case 10: case 11: case 12: case 13: return Names(icSensors, count);
    default: return {};
  }
}

int ItemIndex(const QStringList& items, const QString& text) {
  for (int i = 0; i < items.size(); ++i)
    if (items[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool TextToInteger(const QString& text, int32_t& value) {
  qsizetype at = 0;
  const bool negative = text.startsWith(u'-');
  if (negative || text.startsWith(u'+')) at = 1;
  const bool hex = text.mid(at, 1) == u"$";
  if (hex) ++at;
  const QString digits = text.mid(at);
  if (digits.isEmpty()) return false;
  for (QChar c : digits)
    if (!(c.isDigit() && c.unicode() < 128) && !(hex && QStringLiteral("abcdefABCDEF").contains(c))) return false;
  bool ok = false;
  if (hex) {
    const qulonglong bits = digits.toULongLong(&ok, 16);
    if (!ok || bits > 0xFFFFFFFFull) return false;
    const auto word = static_cast<int32_t>(static_cast<uint32_t>(bits));
    value = negative ? int32_t(0u - uint32_t(word)) : word;
    return true;
  }
  const qlonglong number = digits.toLongLong(&ok, 10);
  if (!ok) return false;
  const qlonglong signedNumber = negative ? -number : number;
  if (signedNumber < INT32_MIN || signedNumber > INT32_MAX) return false;
  value = int32_t(signedNumber);
  return true;
}
