/*
 * Checks the symbol table from both ends: names written in the sources must have a glyph, and
 * glyphs in the table must exist in the loaded font and leave ink. The first test scans source
 * text with regular expressions. The others draw into transparent 40 by 40 images and look at the
 * resulting pixels.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "Core/I18n.h"
#include "Kit/Symbols.h"

namespace {

// Every symbol name written in the program's sources, with the file it was found in.
QMultiHash<QString, QString> namesInSources() {
  // A backslash is consumed together with the character after it, so an escaped quote does not end
  // the name early.
  static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)+)"_sym\b)re"));
  // Takes Symbol( or Symbol{ followed directly by a literal, bare or wrapped:
  // Symbol(QStringLiteral("trash")) yields trash. A name passed in a variable is not seen.
  static const QRegularExpression constructed(
      QStringLiteral(R"re(\bSymbol\s*[({]\s*(?:QStringLiteral\s*\(\s*|u8)?"((?:[^"\\]|\\.)*)")re"));
  QMultiHash<QString, QString> found;
  QDirIterator it(I18n::sourcesDir(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(f.readAll());
    for (const auto* re : {&literal, &constructed}) {
      // Both patterns capture the name in group 1, which lets one loop serve them.
      auto matches = re->globalMatch(text);
      while (matches.hasNext()) found.insert(matches.next().captured(1), path.mid(I18n::sourcesDir().size() + 1));
    }
  }
  return found;
}

QImage render(const Symbol& symbol) {
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  Symbols::draw(p, QRectF(0, 0, 40, 40), symbol, 24, Qt::white);
  return img;
}

int inkedPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
  return n;
}

TEST(Symbols, EveryNameTheSourcesUseIsInTheTable) {
  const auto found = namesInSources();
  // The scan must see the names of the sidebar groups, or it reads nothing at all.
  ASSERT_TRUE(found.contains(QStringLiteral("chart.line.uptrend.xyaxis")));
  QStringList unknown;
  for (auto it = found.cbegin(); it != found.cend(); ++it)
    if (Symbols::glyph(it.key()).isEmpty()) unknown << it.key() + QStringLiteral(" (") + it.value() + QStringLiteral(")");
  // The multi-hash holds one entry per occurrence, so a name written twice in one file would be
  // reported twice.
  unknown.removeDuplicates();
  EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QStringLiteral(", ")).toStdString();
}

TEST(Symbols, EveryGlyphOfTheTableIsInTheEmbeddedFontAndDraws) {
  const QFontMetrics metrics(Symbols::font(24));
  // QFont gives the family asked for and QFontInfo the one actually used. They differ when Qt
  // substitutes a font, and the checks below would then measure the wrong one.
  ASSERT_EQ(QFontInfo(Symbols::font(24)).family(), Symbols::font(24).family()) << "the embedded font did not load";
  for (const QString& name : Symbols::names()) {
    const QString g = Symbols::glyph(name);
    // Counted in code points, since a glyph above U+FFFF takes two QChars and size() on the string
    // would say 2.
    ASSERT_EQ(g.toUcs4().size(), 1) << name.toStdString();
    EXPECT_TRUE(metrics.inFontUcs4(g.toUcs4().first())) << name.toStdString();
    // A character can be in the font and still be blank, hence the count of inked pixels.
    EXPECT_GT(inkedPixels(render(Symbol(name))), 20) << name.toStdString();
  }
}

TEST(Symbols, UnknownOrEmptyNamesDrawNothing) {
  for (const Symbol& s : {Symbol("no.such.symbol"), Symbol(), Symbol("Trash"), Symbol("trash ")}) {
    EXPECT_FALSE(s.known()) << s.name().toStdString();
    EXPECT_EQ(inkedPixels(render(s)), 0) << s.name().toStdString();
    EXPECT_TRUE(Symbols::pixmap(s, 13, Qt::white).isNull());
  }
  EXPECT_TRUE("trash"_sym.known());
  EXPECT_FALSE(Symbols::pixmap("trash"_sym, 13, Qt::white).isNull());
}

TEST(Symbols, DrawsInTheColourGiven) {
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    Symbols::draw(p, QRectF(0, 0, 40, 40), "bolt"_sym, 24, QColor(255, 0, 0));
  }
  int red = 0, other = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const QColor c = QColor::fromRgba(img.pixel(x, y));
      // Skips the transparent background and the partly covered edges, so only solid ink is
      // judged.
      if (c.alpha() < 255) continue;
      (c.red() == 255 && c.green() == 0 && c.blue() == 0 ? red : other)++;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(other, 0);
}

}  // namespace
