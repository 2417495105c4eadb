#pragma once
// The last card of the activity screen: the recorded days in a few sentences and, on request,
// four small line charts. Charts are drawn with QPainter.
#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "Activity/History.h"
#include "Kit/Card.h"

class PillPicker;
class QVBoxLayout;
class QVariantAnimation;

namespace HistoryCharts {
using Point = QPair<QDateTime, double>;
enum class Kind { memory, processor, chip, disk };
// The chart's points, one per bucket that has a value, in bucket order.
QList<Point> series(const QList<HistorySample>& buckets, Kind kind);
QString title(Kind kind);
QString unit(Kind kind);
// The fixed top of the vertical scale, none when it follows the values.
std::optional<double> fixedTop(Kind kind);
// The top of the vertical scale: the fixed one, else 1.15 × the largest value, at least 1.
double top(const QList<Point>& points, std::optional<double> fixed);
// The header's value: rounded, halves away from zero, with its unit.
QString valueText(double value, const QString& unit);
// About `desired` evenly spaced round values from 0 to `top`.
QList<double> valueMarks(double top, int desired = 3);
// About `desired` day boundaries between the two times (local days).
QList<QDateTime> timeMarks(const QDateTime& from, const QDateTime& to, int desired = 4);
// A mark's label: day of the month and abbreviated month name, in the interface language.
QString timeLabel(const QDateTime& t);
QString valueLabel(double v, double step);
}  // namespace HistoryCharts

// One chart block: title and last value over a 110-point line chart.
class HistoryChart : public QWidget {
  Q_OBJECT
 public:
  HistoryChart(const QString& title, const QList<HistoryCharts::Point>& points, const QString& unit,
               std::optional<double> max, QWidget* parent = nullptr);
  double scaleTop() const { return top_; }
  // The header's value text, empty without points.
  QString shownValue() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString title_;
  QList<HistoryCharts::Point> points_;
  QString unit_;
  double top_;
};

// The charts toggle: a turning chevron and its text.
class ChartsToggle : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ChartsToggle(bool open, QWidget* parent = nullptr);
  void setOpen(bool open);
  bool isOpen() const { return open_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool open_;
  qreal angle_;
  QVariantAnimation* turn_ = nullptr;
};

class HistoryCard : public Card {
  Q_OBJECT
 public:
  using Clock = std::function<QDateTime()>;
  explicit HistoryCard(History& history, Clock now = {}, QWidget* parent = nullptr);

  int range() const { return range_; }
  void setRange(int days);
  bool showCharts() const { return showCharts_; }
  void setShowCharts(bool on);
  // What shows now, for tests.
  QStringList lines() const { return lines_; }
  int bucketCount() const { return int(buckets_.size()); }
  ChartsToggle* toggle() const { return toggle_; }
  QList<HistoryChart*> charts() const { return charts_; }
  PillPicker* picker() const { return picker_; }

 private:
  void rebuild();

  History& history_;
  Clock now_;
  int range_ = 7;
  bool showCharts_ = false;
  PillPicker* picker_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> body_;
  ChartsToggle* toggle_ = nullptr;
  QList<HistoryChart*> charts_;
  QStringList lines_;
  QList<HistorySample> buckets_;
};
