#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <memory>

#include "Kit/Label.h"
#include "Kit/Theme.h"

namespace {
// The label drawn on black at the width, as high as it asks to be.
QImage drawn(QLabel& l, int width) {
  l.resize(width, l.heightForWidth(width));
  QImage img(l.size() * 2, QImage::Format_RGB32);
  img.setDevicePixelRatio(2);
  img.fill(Qt::black);
  QPainter p(&img);
  l.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

// Each line of ink, top to bottom: how wide it is, in pixels from the left edge.
QList<int> lineWidths(const QImage& img) {
  QList<int> out;
  bool inLine = false;
  for (int y = 0; y < img.height(); ++y) {
    int right = -1;
    for (int x = 0; x < img.width(); ++x)
      if (qRed(img.pixel(x, y)) > 60) right = x;
    if (right >= 0 && !inLine) out << 0;
    if (right >= 0) out.last() = qMax(out.last(), right + 1);
    inLine = right >= 0;
  }
  return out;
}

const QString kText = QStringLiteral("Ce qui est dans la Corbeille revient, les programmes coupés repartent. Rien ne bouge pas.");
}  // namespace

// Greedy wrapping at this width would leave "pas." alone: the label keeps its two lines and its
// height and takes one more word down, keeping the first line as wide as its neighbours' (not
// half as wide, as evening the two lines out would).
TEST(KitLabel, NoLoneWordOnTheLastLine) {
  std::unique_ptr<QLabel> l(Kit::label(kText, 13, Theme::regular, Qt::white, true));
  const QFontMetrics fm(l->font());
  const int width = fm.horizontalAdvance(kText.chopped(5)) + 4;  // all but " pas."
  QLabel plain(kText);
  plain.setFont(l->font());
  plain.setWordWrap(true);
  EXPECT_EQ(l->heightForWidth(width), plain.heightForWidth(width));
  const QList<int> lines = lineWidths(drawn(*l, width));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_GT(lines[1], 2 * 2 * fm.horizontalAdvance(QStringLiteral("pas."))) << "pixels, at scale 2";
  EXPECT_LT(lines[0], 2 * (width - fm.horizontalAdvance(QStringLiteral("pas."))));
  EXPECT_GT(lines[0], 2 * (width - fm.horizontalAdvance(QStringLiteral(" bouge pas.")) - 8)) << "pixels, at scale 2";
}

// Any other text draws exactly as a plain label: a last line of two words, one line, no wrapping.
TEST(KitLabel, OtherTextsDrawAsAPlainLabel) {
  const struct {
    const char* name;
    QString text;
    bool wrap;
    int less;  // the width: the text's advance less this many words, plus a little
  } cases[] = {{"two words on the last line", kText, true, 2},
               {"one line", kText, true, 0},
               {"no wrapping", kText, false, 1}};
  for (const auto& c : cases) {
    std::unique_ptr<QLabel> l(Kit::label(c.text, 13, Theme::regular, Qt::white, c.wrap));
    const QFontMetrics fm(l->font());
    QString head = c.text;
    for (int i = 0; i < c.less; ++i) head.truncate(head.lastIndexOf(u' '));
    const int width = fm.horizontalAdvance(head) + 4;
    QLabel plain(c.text);
    plain.setFont(l->font());
    plain.setWordWrap(c.wrap);
    plain.setPalette(l->palette());
    EXPECT_TRUE(drawn(*l, width) == drawn(plain, width)) << c.name;
  }
}
