#pragma once
// Small pieces the privacy screen's cards are built from.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "Kit/Kit.h"

namespace PrivacyParts {

// A see-through row container with the given spacing; its layout comes back through `out`.
inline QWidget* hrow(QWidget* parent, int spacing, QHBoxLayout** out) {
  auto* w = new QWidget(parent);
  *out = new QHBoxLayout(w);
  (*out)->setContentsMargins(0, 0, 0, 0);
  (*out)->setSpacing(spacing);
  return w;
}

// A see-through column container with the given spacing; its layout comes back through `out`.
inline QWidget* vstack(QWidget* parent, int spacing, QVBoxLayout** out) {
  auto* w = new QWidget(parent);
  *out = new QVBoxLayout(w);
  (*out)->setContentsMargins(0, 0, 0, 0);
  (*out)->setSpacing(spacing);
  return w;
}

// A card of the screen: padding 20, its content stacked 14 apart.
inline Card* cardWithStack(QWidget* parent, const char* name) {
  auto* card = new Card(20, false, parent);
  card->setObjectName(QString::fromLatin1(name));
  card->body()->setSpacing(14);
  return card;
}

// 13-point text that wraps onto as many lines as it needs.
inline QLabel* body13(const QString& text, const QColor& color, QWidget* parent) {
  return Kit::label(text, 13, Theme::regular, color, true, parent);
}

// A card's title (17 semibold) over its subtitle, 4 apart.
QWidget* titleBlock(const QString& title, const QString& subtitle, QWidget* parent);

// A plain button around its content: the content is its whole look, the whole area reacts.
class PlainButton : public QAbstractButton {
 public:
  explicit PlainButton(QWidget* parent);
  QHBoxLayout* row() const { return row_; }
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {}

 private:
  QHBoxLayout* row_;
};

// The disclosure of a foldable part: a chevron and a label.
class Disclosure : public PlainButton {
 public:
  Disclosure(const QString& label, bool open, QWidget* parent);
};

}  // namespace PrivacyParts
