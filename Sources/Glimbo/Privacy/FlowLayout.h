#pragma once
// A row of application chips that wraps onto further lines when the width runs out.
#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

// Lays its items out left to right at their ideal sizes, starting a new line where the next item
// would pass the right edge; an item wider than the width sits alone on its line. Its height
// depends on its width (heightForWidth): it never asks for an unbounded width.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(int spacing, QWidget* parent = nullptr);
  ~FlowLayout() override;

  // The walk both passes share: each item's place for a line width, and the height it needs.
  struct Arrangement {
    QList<QRect> places;
    int height = 0;
  };
  static Arrangement arrange(const QList<QSize>& sizes, int width, int spacing);
  // The width used when none is given.
  static constexpr int defaultWidth = 400;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  QList<QSize> sizes() const;
  QList<QLayoutItem*> items_;
  int gap_;
};

// One chip: the application's icon when its location is known, then its name.
struct FlowItem {
  QString id;
  QString name;
  std::optional<QString> path;
};

class FlowRow : public QWidget {
  Q_OBJECT
 public:
  explicit FlowRow(const QList<FlowItem>& items, QWidget* parent = nullptr);
  const QList<FlowItem>& items() const { return items_; }
  static constexpr int spacing = 6;

 private:
  QList<FlowItem> items_;
};
