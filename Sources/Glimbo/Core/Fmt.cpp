#include "Core/Fmt.h"

#include <QLocale>
#include <charconv>

#include "Core/Clock.h"
#include "Core/I18n.h"

namespace {
QLocale locale() {
  return I18n::english ? QLocale(QLocale::English, QLocale::UnitedStates)
                       : QLocale(QLocale::French, QLocale::France);
}

// The value with at most `decimals` decimals, rounded half to even on its shortest decimal
// form (so 1.05 is the decimal 1.05, not the binary number just above it), without trailing
// zeros. `dot` separates the decimals.
QString roundedText(double value, int decimals, QChar dot) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) return QString::number(value);
  std::string s(buf, res.ptr);
  std::string intPart = s, frac;
  if (const auto p = s.find('.'); p != std::string::npos) {
    intPart = s.substr(0, p);
    frac = s.substr(p + 1);
  }
  std::string kept = intPart + frac.substr(0, std::min<size_t>(decimals, frac.size()));
  kept.append(decimals - (kept.size() - intPart.size()), '0');
  const std::string rest = frac.size() > size_t(decimals) ? frac.substr(decimals) : std::string();
  bool up = false;
  if (!rest.empty() && rest[0] > '5') up = true;
  else if (!rest.empty() && rest[0] == '5') {
    const bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
    up = beyond || ((kept.back() - '0') % 2 == 1);
  }
  if (up) {
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) ++kept[i];
    else kept.insert(kept.begin(), '1');
  }
  const size_t intLen = kept.size() - decimals;
  QString text = QString::fromLatin1(kept.data(), qsizetype(intLen));
  std::string decs = kept.substr(intLen);
  while (!decs.empty() && decs.back() == '0') decs.pop_back();
  if (!decs.empty()) text += dot + QString::fromLatin1(decs.data(), qsizetype(decs.size()));
  return text;
}
}  // namespace

namespace Fmt {

QString bytes(qint64 count, bool memory) {
  if (count <= 0) return L("Rien");
  const double kilo = memory ? 1024.0 : 1000.0;
  const double mega = kilo * kilo, giga = mega * kilo;
  const double n = double(count);
  // There is no tera: larger sizes are told in giga.
  double unit = kilo;
  QString name = I18n::english ? QStringLiteral("KB") : QStringLiteral("Ko");
  if (n >= giga) {
    unit = giga;
    name = I18n::english ? QStringLiteral("GB") : QStringLiteral("Go");
  } else if (n >= mega) {
    unit = mega;
    name = I18n::english ? QStringLiteral("MB") : QStringLiteral("Mo");
  }
  const double value = n / unit;
  const int decimals = (value < 100 && unit != kilo) ? 1 : 0;
  return roundedText(value, decimals, locale().decimalPoint().at(0)) + u' ' + name;
}

QString count(qint64 value) {
  return locale().toString(value);
}

}  // namespace Fmt

namespace Ago {

QString text(const QDateTime& date) { return text(date, Clock::nowUtc()); }

QString text(const QDateTime& date, const QDateTime& now) {
  // Truncated toward zero; a date in the future counts as now.
  const qint64 seconds = date.msecsTo(now) / 1000;
  if (seconds <= 59) return L("à l'instant");
  if (seconds < 3600) return L("il y a %@ min", seconds / 60);
  if (seconds < 86400) return L("il y a %@ h", seconds / 3600);
  return L("il y a %@ j", seconds / 86400);
}

}  // namespace Ago
