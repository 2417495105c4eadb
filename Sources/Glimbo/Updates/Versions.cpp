#include "Updates/Versions.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <variant>

namespace Versions {
namespace {

// A run of number characters (read as a decimal integer), or a run of other characters (lower-cased).
using Chunk = std::variant<qint64, QString>;

bool isSeparator(QStringView c) {
  return c == u"." || c == u"-" || c == u"_" || c == u" ";
}

// A user-perceived character counts as a number when its first code point does (any script's
// digits, superscripts and fractions alike).
bool isNumeric(QStringView c) {
  const char32_t first = c[0].isHighSurrogate() && c.size() > 1 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode();
  return QChar::isNumber(first);
}

// Only plain ASCII digits that fit in 64 bits read as a number; anything else reads as 0.
qint64 number(const QString& piece) {
  qint64 value = 0;
  for (const QChar ch : piece) {
    if (ch < u'0' || ch > u'9') return 0;
    const int d = ch.unicode() - u'0';
    if (value > (std::numeric_limits<qint64>::max() - d) / 10) return 0;
    value = value * 10 + d;
  }
  return value;
}

QList<Chunk> chunks(const QString& text) {
  QList<Chunk> out;
  QString piece;
  enum class Kind { none, number, letters } kind = Kind::none;
  const auto flush = [&] {
    if (!piece.isEmpty()) {
      if (kind == Kind::number) out << Chunk(number(piece));
      else out << Chunk(piece.toLower());
    }
    piece.clear();
  };
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = finder.toNextBoundary();
    if (end <= start) end = text.size();
    const QStringView c = QStringView(text).mid(start, end - start);
    start = end;
    if (isSeparator(c)) {
      flush();
      kind = Kind::none;
      continue;
    }
    const Kind k = isNumeric(c) ? Kind::number : Kind::letters;
    if (kind != Kind::none && kind != k) flush();
    kind = k;
    piece += c;
  }
  flush();
  return out;
}

// Locale-independent: code point by code point over the canonically composed forms.
int compareText(const QString& a, const QString& b) {
  const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
  const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
  for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

}  // namespace

Order compare(const QString& a, const QString& b) {
  const QList<Chunk> ca = chunks(a), cb = chunks(b);
  const qsizetype n = std::max(ca.size(), cb.size());
  for (qsizetype i = 0; i < n; ++i) {
    const Chunk* x = i < ca.size() ? &ca[i] : nullptr;
    const Chunk* y = i < cb.size() ? &cb[i] : nullptr;
    const qint64* nx = x ? std::get_if<qint64>(x) : nullptr;
    const qint64* ny = y ? std::get_if<qint64>(y) : nullptr;
    const QString* sx = x ? std::get_if<QString>(x) : nullptr;
    const QString* sy = y ? std::get_if<QString>(y) : nullptr;
    if (sx && sy) {
      const int c = compareText(*sx, *sy);
      if (c != 0) return c < 0 ? Order::ascending : Order::descending;
    } else if (sx) {
      return Order::ascending;  // text ranks below a number and below the end
    } else if (nx && ny) {
      if (*nx != *ny) return *nx < *ny ? Order::ascending : Order::descending;
    } else if (nx) {
      if (sy) return Order::descending;
      if (*nx != 0) return Order::descending;  // b has ended
    } else {
      // a has ended
      if (sy) return Order::descending;
      if (*ny != 0) return Order::ascending;
    }
  }
  return Order::same;
}

}  // namespace Versions
