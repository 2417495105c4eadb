/*
 * Presents the recorded history as a card of sentences and, on request, four small line charts.
 * HistoryCard::rebuild() is the centre: it derives buckets and sentences from the shared History
 * and builds a new body widget. A change of range, a click on the toggle and History's changed
 * signal all lead there. The HistoryCharts functions pick the series, scale and axis marks, which
 * HistoryChart then maps to pixels. The chosen range and the open state live in the card, so they
 * survive the replacement of the body.
 */
#include "Activity/HistoryCard.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "Core/Clock.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"

namespace HistoryCharts {
namespace {
// Follows the interface language rather than the system locale, so month names and decimal
// separators match the surrounding text.
QLocale interfaceLocale() {
  return I18n::english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::French, QLocale::France);
}
}  // namespace

// Ratios become percentages and bytes become decimal gigabytes, so 250,000,000,000 bytes plot as
// 250. Buckets without a temperature are skipped, so the chip series can be shorter than the
// others or empty, and its line runs straight across a gap.
QList<Point> series(const QList<HistorySample>& buckets, Kind kind) {
  QList<Point> out;
  for (const HistorySample& b : buckets) {
    switch (kind) {
      case Kind::memory: out << Point{b.t, b.mem * 100.0}; break;
      case Kind::processor: out << Point{b.t, b.cpu * 100.0}; break;
      case Kind::chip:
        if (b.temp) out << Point{b.t, *b.temp};
        break;
      case Kind::disk: out << Point{b.t, double(b.diskFree) / 1e9}; break;
    }
  }
  return out;
}

QString title(Kind kind) {
  switch (kind) {
    case Kind::memory: return L("Mémoire utilisée");
    case Kind::processor: return L("Processeur");
    case Kind::chip: return L("Température de la puce");
    case Kind::disk: return L("Espace libre");
  }
  return {};
}

QString unit(Kind kind) {
  switch (kind) {
    case Kind::memory:
    case Kind::processor: return QStringLiteral("%");
    case Kind::chip: return QStringLiteral("°C");
    case Kind::disk: return I18n::english ? QStringLiteral("GB") : QStringLiteral("Go");
  }
  return {};
}

// Percentages keep a fixed scale of 100, which makes the two charts comparable; the other kinds
// scale to their data through top().
std::optional<double> fixedTop(Kind kind) {
  if (kind == Kind::memory || kind == Kind::processor) return 100.0;
  return std::nullopt;
}

// Without a fixed top, the largest value gets 15% of headroom: 60 gives 69. The floor of 1 keeps
// the scale positive when the values are all zero, since yOf in the chart divides by it.
double top(const QList<Point>& points, std::optional<double> fixed) {
  if (fixed) return *fixed;
  if (points.isEmpty()) return 1.15;
  double largest = points.first().second;
  for (const Point& p : points) largest = std::max(largest, p.second);
  return std::max(1.0, largest * 1.15);
}

QString valueText(double value, const QString& unit) {
  const QString n = QString::number(std::llround(value));  // halves away from zero
  if (unit == QLatin1String("%")) return n + (I18n::english ? QStringLiteral("%") : QStringLiteral(" %"));
  return n + u' ' + unit;
}

// Tries round steps over five powers of ten and keeps the one whose count of marks, zero included,
// is closest to the wish. For a top of 100 and a wish of 4, step 25 gives five marks and step 50
// gives three; both miss by one, and the larger count wins, so the marks are 0, 25, 50, 75 and
// 100.
QList<double> valueMarks(double top, int desired) {
  QList<double> marks;
  // Written as a negation so that NaN is caught too; the logarithm below needs a positive, finite
  // number.
  if (!(top > 0) || !std::isfinite(top)) return {0};
  // The round step (1, 2, 2.5 or 5 times a power of ten) whose mark count is nearest the wish.
  double best = 0;
  int bestMiss = 1 << 30;
  int bestCount = 0;
  const int e0 = int(std::floor(std::log10(top))) - 2;
  for (int e = e0; e <= e0 + 4; ++e) {
    for (double m : {1.0, 2.0, 2.5, 5.0}) {
      const double step = m * std::pow(10.0, e);
      // The tiny addition keeps the top mark when the division lands just under a whole number,
      // such as 2.9999999999 for 3. The 1 counts the mark at zero.
      const int count = int(std::floor(top / step + 1e-9)) + 1;
      const int miss = std::abs(count - desired);
      if (miss < bestMiss || (miss == bestMiss && count > bestCount)) {
        best = step;
        bestMiss = miss;
        bestCount = count;
      }
    }
  }
  // Multiplying, rather than adding the step repeatedly, keeps rounding errors from building up.
  for (int i = 0; i < bestCount; ++i) marks << best * i;
  return marks;
}

// Marks fall on local midnights. With seven midnights in the span and a wish of 4, a step of one
// day misses by three and a step of two days gives exactly four. A span that contains no midnight
// returns an empty list.
QList<QDateTime> timeMarks(const QDateTime& from, const QDateTime& to, int desired) {
  QList<QDateTime> best;
  if (!from.isValid() || !to.isValid() || to < from) return best;
  const QDateTime localFrom = from.toLocalTime();
  QDateTime first(localFrom.date(), QTime(0, 0));
  // Moves to the first midnight inside the span: a start at 14:00 on the 3rd gives 00:00 on the
  // 4th.
  if (first < localFrom) first = first.addDays(1);
  int bestMiss = 1 << 30;
  for (int step : {1, 2, 3, 7, 14}) {
    QList<QDateTime> marks;
    // addDays works on the local calendar, so marks stay at midnight across a daylight saving
    // change, where adding 24 hours would shift them.
    for (QDateTime d = first; d <= to; d = d.addDays(step)) marks << d;
    const int miss = std::abs(int(marks.size()) - desired);
    // The strict comparison keeps the shorter step when two miss equally.
    if (!marks.isEmpty() && miss < bestMiss) {
      best = marks;
      bestMiss = miss;
    }
  }
  return best;
}

QString timeLabel(const QDateTime& t) {
  const QLocale loc = interfaceLocale();
  const QDate d = t.toLocalTime().date();
  const QString month = loc.monthName(d.month(), QLocale::ShortFormat);
  return I18n::english ? month + u' ' + QString::number(d.day()) : QString::number(d.day()) + u' ' + month;
}

// The decimals come from the step, not the value, so labels on one axis agree: step 25 needs none,
// 2.5 needs one and 0.25 needs two. With step 2.5, the value 5 is shown with one decimal. Three is
// the limit.
QString valueLabel(double v, double step) {
  int decimals = 0;
  while (decimals < 3 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
    ++decimals;
  return interfaceLocale().toString(v, 'f', decimals);
}
}  // namespace HistoryCharts

// ---------------------------------------------------------------------------------------------

namespace {
constexpr qreal kPad = 12;
constexpr qreal kChartHeight = 110;
constexpr qreal kHeaderHeight = 17;
}  // namespace

// The scale is computed once here and the points are not changed afterwards; new data arrives as a
// new chart made by HistoryCard::rebuild().
HistoryChart::HistoryChart(const QString& title, const QList<HistoryCharts::Point>& points, const QString& unit,
                           std::optional<double> max, QWidget* parent)
    : QWidget(parent), title_(title), points_(points), unit_(unit), top_(HistoryCharts::top(points, max)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(title);
}

QString HistoryChart::shownValue() const {
  return points_.isEmpty() ? QString() : HistoryCharts::valueText(points_.last().second, unit_);
}

// The height adds up to 24 + 17 + 6 + 110 + 18 = 175, where the last 18 holds the time labels.
// paintEvent() repeats these distances, so the two must change together.
QSize HistoryChart::sizeHint() const { return {260, int(kPad * 2 + kHeaderHeight + 6 + kChartHeight + 18)}; }
QSize HistoryChart::minimumSizeHint() const { return {160, sizeHint().height()}; }

void HistoryChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF box = QRectF(rect());
  QPainterPath bg;
  bg.addRoundedRect(box, 12, 12);
  p.fillPath(bg, Theme::white(0.03));

  const QRectF inner = box.adjusted(kPad, kPad, -kPad, -kPad);
  // Header: title, then the last value at the trailing end.
  const QFont titleFont = Theme::font(13, Theme::semibold);
  p.setFont(titleFont);
  const QRectF header(inner.left(), inner.top(), inner.width(), kHeaderHeight);
  const QString value = shownValue();
  qreal valueWidth = 0;
  if (!value.isEmpty()) {
    // The system font's digits are of equal width already.
    valueWidth = QFontMetricsF(titleFont).horizontalAdvance(value);
    p.setPen(Qt::white);
    p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, value);
  }
  p.setPen(Palette::textFaint);
  const QRectF titleBox = header.adjusted(0, 0, -(valueWidth + 8), 0);
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, titleBox.width()));

  // The chart: value labels at the trailing edge, time labels below.
  const QRectF chart(inner.left(), header.bottom() + 6, inner.width(), inner.bottom() - header.bottom() - 6);
  const QFont axisFont = Theme::font(10);
  const QFontMetricsF afm(axisFont);
  const QList<double> vmarks = HistoryCharts::valueMarks(top_);
  // A lone mark has no neighbour to give a step, so the top of the scale stands in for it.
  const double step = vmarks.size() > 1 ? vmarks[1] - vmarks[0] : top_;
  // The widest label sets the right margin, so the grid lines end before the text begins.
  qreal labelWidth = 0;
  for (double v : vmarks) labelWidth = std::max(labelWidth, afm.horizontalAdvance(HistoryCharts::valueLabel(v, step)));
  const QRectF plot(chart.left(), chart.top() + 4, chart.width() - labelWidth - 6, kChartHeight - 4);
  p.setFont(axisFont);
  const QColor grid = Theme::white(0.05);
  // Pixel rows grow downwards, so values are subtracted from the bottom: 50 on a scale of 100
  // lands halfway up.
  auto yOf = [&](double v) { return plot.bottom() - (top_ > 0 ? v / top_ : 0) * plot.height(); };
  for (double v : vmarks) {
    const qreal y = yOf(v);
    p.setPen(QPen(grid, 1));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(Palette::textFaint);
    p.drawText(QRectF(plot.right() + 6, y - 8, labelWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
               HistoryCharts::valueLabel(v, step));
  }
  // An empty chart still shows its title, value grid and labels; everything below needs a first
  // and a last time.
  if (points_.isEmpty()) return;
  const QDateTime from = points_.first().first, to = points_.last().first;
  // At least one millisecond, so points that share one time do not divide by zero.
  const qint64 span = std::max<qint64>(1, from.msecsTo(to));
  auto xOf = [&](const QDateTime& t) {
    // A single point has no span to be placed in and goes to the centre.
    return points_.size() < 2 ? plot.center().x() : plot.left() + double(from.msecsTo(t)) / double(span) * plot.width();
  };
  for (const QDateTime& t : HistoryCharts::timeMarks(from, to)) {
    const qreal x = xOf(t);
    p.setPen(QPen(grid, 1));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    p.setPen(Palette::textFaint);
    const QString label = HistoryCharts::timeLabel(t);
    const qreal w = afm.horizontalAdvance(label);
    // Keeps labels near the edges within the plot. std::clamp requires its lower bound not to
    // exceed the upper one, which holds while the plot is at least as wide as the label.
    p.drawText(QRectF(std::clamp(x - 2, plot.left(), plot.right() - w), plot.bottom() + 3, w + 2, 14),
               Qt::AlignLeft | Qt::AlignTop, label);
  }
  QPainterPath line;
  for (qsizetype i = 0; i < points_.size(); ++i) {
    // Values outside the scale, such as a load above 100%, are drawn on its edge instead of
    // leaving the plot.
    const QPointF pt(xOf(points_[i].first), yOf(std::clamp(points_[i].second, 0.0, top_)));
    if (i == 0) line.moveTo(pt);
    else line.lineTo(pt);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Theme::white(0.78), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(line);
}

// ---------------------------------------------------------------------------------------------

ChartsToggle::ChartsToggle(bool open, QWidget* parent) : QAbstractButton(parent), open_(open), angle_(open ? 90 : 0) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setText(open ? L("Masquer les courbes") : L("Voir les courbes"));
  setAccessibleName(text());
}

void ChartsToggle::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  setText(open ? L("Masquer les courbes") : L("Voir les courbes"));
  setAccessibleName(text());
  if (!turn_) {
    turn_ = new QVariantAnimation(this);
    turn_->setDuration(200);
    turn_->setEasingCurve(QEasingCurve::OutCubic);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      angle_ = v.toReal();
      update();
    });
  }
  turn_->stop();
  // Starts from the angle now shown, so a reversal at 40 degrees turns back from there instead of
  // jumping to an end position.
  turn_->setStartValue(angle_);
  turn_->setEndValue(open ? 90.0 : 0.0);
  turn_->start();
  // The two texts differ in width, so the layout must ask for the size again.
  updateGeometry();
}

QSize ChartsToggle::sizeHint() const {
  const QFontMetricsF fm(Theme::font(13));
  // The 11 + 6 is the 17 pixels at which paintEvent() starts the text; changing one without the
  // other clips the text or leaves a gap.
  return {int(std::ceil(11 + 6 + fm.horizontalAdvance(text()))) + 2, int(std::ceil(std::max<qreal>(fm.height(), 16)))};
}

void ChartsToggle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const qreal h = height();
  TurningChevron::Look chevron = TurningChevron::disclosure();
  chevron.color = Palette::textSoft;
  TurningChevron::paint(p, QRectF(-0.5, h / 2 - 6, 12, 12), angle_, chevron);
  p.setFont(Theme::font(13));
  p.setPen(Palette::textSoft);
  p.drawText(QRectF(17, 0, width() - 17, h), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---------------------------------------------------------------------------------------------

HistoryCard::HistoryCard(History& history, Clock now, QWidget* parent)
    : Card(20, false, parent), history_(history), now_(std::move(now)) {
  setObjectName(QStringLiteral("historyCard"));
  auto* content = new QWidget(this);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(14);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(12);
  titleRow->addWidget(Kit::label(L("Ces derniers jours"), 17, Theme::semibold, Qt::white), 0, Qt::AlignVCenter);
  titleRow->addStretch(1);
  picker_ = new PillPicker({{7, L("7 jours")}, {30, L("30 jours")}}, range_, content);
  connect(picker_, &PillPicker::selectionChanged, this, [this](const QVariant& v) { setRange(v.toInt()); });
  titleRow->addWidget(picker_, 0, Qt::AlignVCenter);
  column_->addLayout(titleRow);
  addWidget(content);
  connect(&history_, &History::changed, this, &HistoryCard::rebuild);
  rebuild();
}

void HistoryCard::setRange(int days) {
  if (days == range_) return;
  // Stored before the picker is updated: should that update emit selectionChanged, the nested call
  // finds the range unchanged and returns.
  range_ = days;
  picker_->setSelection(days);
  rebuild();
}

void HistoryCard::setShowCharts(bool on) {
  if (on == showCharts_) return;
  showCharts_ = on;
  rebuild();
}

// Replaces the whole body instead of updating it, so the sentences, toggle and charts come from
// the same samples and the same moment.
void HistoryCard::rebuild() {
  // The pressed toggle may belong to the old body: it goes once its click has finished.
  if (body_) {
    // deleteLater() leaves the old body alive until control returns to the event loop, so it is
    // hidden at once to avoid showing beside the new one.
    body_->hide();
    column_->removeWidget(body_);
    body_->deleteLater();
  }
  // These pointed into the old body and would dangle once it is deleted.
  toggle_ = nullptr;
  charts_.clear();
  const QDateTime now = now_ ? now_() : ::Clock::nowUtc();
  const double days = double(range_);
  buckets_ = History::buckets(history_.samples(), days, now);
  lines_ = History::summary(history_.samples(), days, now);

  auto* body = new QWidget;
  body_ = body;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(14);
  auto* sentences = new QVBoxLayout;
  sentences->setSpacing(4);
  for (const QString& line : lines_) sentences->addWidget(Kit::label(line, 13, Theme::regular, Qt::white, true, body));
  col->addLayout(sentences);
  // A line needs two points. With fewer buckets there is no toggle, but showCharts_ keeps its
  // value and applies again when enough data exists.
  if (buckets_.size() >= 2) {
    // The new toggle is built in its final state, with the chevron at 90 degrees when open, so it
    // appears without a turn.
    toggle_ = new ChartsToggle(showCharts_, body);
    toggle_->setObjectName(QStringLiteral("chartsToggle"));
    connect(toggle_, &QAbstractButton::clicked, this, [this] { setShowCharts(!showCharts_); });
    col->addWidget(toggle_, 0, Qt::AlignLeft);
    if (showCharts_) {
      using HistoryCharts::Kind;
      const QList<QList<Kind>> rows{{Kind::memory, Kind::processor}, {Kind::chip, Kind::disk}};
      for (const QList<Kind>& kinds : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        for (Kind k : kinds) {
          auto* chart = new HistoryChart(HistoryCharts::title(k), HistoryCharts::series(buckets_, k),
                                         HistoryCharts::unit(k), HistoryCharts::fixedTop(k), body);
          charts_ << chart;
          // Equal stretch gives the two charts of a row the same width.
          row->addWidget(chart, 1);
        }
        col->addLayout(row);
      }
    }
  }
  col->addWidget(Kit::label(L("Une mesure toutes les 10 minutes quand Glimbo est ouvert (fenêtre ou barre de menu). Gardé 30 jours sur ton Mac, jamais envoyé."),
                            13, Theme::regular, Palette::textFaint, true, body));
  // The body was created without a parent; adding it to the column makes the content widget its
  // owner.
  column_->addWidget(body);
}
