#include "Platform/PathBytes.h"

#include <QStringDecoder>

namespace Platform {

QString decodePath(const QByteArray& bytes) {
  // A byte-order mark is part of a name like any other character: a decoder that drops it
  // would give two files the same text.
  constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
  QStringDecoder strict(QStringDecoder::Utf8, flags);
  QString s = strict.decode(bytes);
  if (!strict.hasError()) return s;
  // Decode by hand, keeping every byte that is not part of a valid sequence as U+DC80 + byte.
  s.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned char c = p[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = len > 0 && i + len <= n;
    for (int k = 1; valid && k < len; ++k) valid = (p[i + k] & 0xC0) == 0x80;
    if (valid && len > 1) {
      QStringDecoder one(QStringDecoder::Utf8, flags);
      const QString piece = one.decode(QByteArrayView(bytes.constData() + i, len));
      // Overlong forms, surrogates and values past U+10FFFF are refused by the decoder.
      if (one.hasError()) valid = false;
      else s += piece;
    } else if (valid) {
      s += QChar(c);
    }
    if (!valid) {
      s += QChar(char16_t(0xDC00 + c));
      len = 1;
    }
    i += len;
  }
  return s;
}

QByteArray encodePath(const QString& path) {
  QByteArray out;
  out.reserve(path.size());
  qsizetype start = 0;
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t u = path.at(i).unicode();
    if (u < 0xDC80 || u > 0xDCFF) continue;
    // Only a lone low surrogate stands for a byte; one that ends a pair is a real character.
    if (i > 0 && path.at(i - 1).isHighSurrogate()) continue;
    out += path.mid(start, i - start).toUtf8();
    out += char(u - 0xDC00);
    start = i + 1;
  }
  if (start == 0) return path.toUtf8();
  out += path.mid(start).toUtf8();
  return out;
}

}  // namespace Platform
