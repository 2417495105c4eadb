#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <memory>

#include "Core/I18n.h"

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

// French marks keep their space: no line of a French text starts with ":", ";", "!", "?", "»"
// or "%", nor ends with "«", whatever the width it wraps at.
TEST(KitLabel, FrenchMarksStayWithTheirWords) {
  struct Case {
    QString text, spaced;
  };
  const QString nb(QChar(0x00A0));
  const QList<Case> cases = {
      {QStringLiteral("En ce moment : Français."), QStringLiteral("En ce moment") + nb + QStringLiteral(": Français.")},
      {QStringLiteral("« Système » ; vrai ? oui ! 80 %"),
       QStringLiteral("«") + nb + QStringLiteral("Système") + nb + QStringLiteral("» ;").replace(u' ', nb) + QStringLiteral(" vrai") + nb +
           QStringLiteral("? oui") + nb + QStringLiteral("! 80") + nb + QStringLiteral("%")},
      {QStringLiteral("a:b « »"), QStringLiteral("a:b «") + nb + QStringLiteral("»")},
  };
  for (const Case& c : cases) EXPECT_EQ(Kit::frenchSpaces(c.text), c.spaced) << c.text.toStdString();

  const QFont font = Theme::font(13);
  static const QString marks = QStringLiteral(":;!?»%");
  for (auto it = I18n::en().cbegin(); it != I18n::en().cend(); ++it) {
    const QString shown = Kit::frenchSpaces(it.key());
    for (int width = 60; width <= 600; width += 13) {
      QTextLayout layout(shown, font);
      QTextOption option;
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString part = shown.mid(line.textStart(), line.textLength()).trimmed();
        if (part.isEmpty()) continue;
        EXPECT_FALSE(line.textStart() > 0 && marks.contains(part.front()) && shown.at(line.textStart() - 1).isSpace() &&
                     part.size() > 0)
            << "a line starts with its mark at " << width << ": " << it.key().toStdString();
        EXPECT_FALSE(part.endsWith(u'«')) << "a line ends on « at " << width << ": " << it.key().toStdString();
      }
      layout.endLayout();
    }
  }
}

// A wrapped French label is as high as its text drawn with those spaces.
TEST(KitLabel, AWrappedFrenchLabelIsAsHighAsWhatItDraws) {
  const QString text = QStringLiteral("« Système » suit la langue de ton PC : français s'il est en français, anglais sinon. En ce moment : Français.");
  std::unique_ptr<QLabel> l(Kit::label(text, 12, Theme::regular, Qt::white, true));
  const QFontMetrics fm(l->font());
  for (int width = 80; width <= 520; width += 3) {
    const int lines = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, Kit::frenchSpaces(text)).height();
    EXPECT_GE(l->heightForWidth(width) + 2, lines) << width;  // a line short would be a line's height short
    EXPECT_EQ(l->text(), text);
  }
}
