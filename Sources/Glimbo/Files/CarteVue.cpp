#include "Files/CarteVue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QVBoxLayout>
#include <optional>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Sections.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "Core/Demo.h"
#include "Files/FilesUi.h"
#include "Files/Plan.h"
#include "Kit/Decor.h"
#include "Platform/Platform.h"

using FilesUi::TextLine;

namespace {
constexpr qreal padding = 10;  // around a cell's texts

QString nom(const QString& path) { return QFileInfo(path).fileName(); }

// One row of the list of the largest: the whole row is the button.
class ListRow : public QAbstractButton {
 public:
  ListRow(const CarteModel::Bloc& b, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("carteRow"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(36);
    setText(nom(b.url));
    auto* row = new QHBoxLayout(this);
    // Room for the focus ring, which is drawn inside the row and would cross its name.
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(12);
    setProperty("keyRingRadius", 8);
    row->addWidget(new TextLine(nom(b.url), Theme::font(13, Theme::semibold), Qt::white, Qt::ElideMiddle, this), 1);
    auto* size = new TextLine(Fmt::bytes(b.octets), Theme::font(13), Palette::textSoft, Qt::ElideNone, this, Qt::AlignRight);
    size->setFixedWidth(88);
    row->addWidget(size);
    auto* chevron = new SymbolView("chevron.right"_sym, 13, b.dossier ? Palette::textFaint : QColor(Qt::transparent), this);
    chevron->setBox({30, 16});
    row->addWidget(chevron);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};
}  // namespace

// ---- Cell ----

BlocVue::BlocVue(const CarteModel::Bloc& bloc, int rang, int total, std::function<void()> action, QWidget* parent)
    : QWidget(parent), bloc_(bloc), rang_(rang), total_(total), action_(std::move(action)) {
  setObjectName(QStringLiteral("carteCell"));
  setCursor(Qt::PointingHandCursor);
  KeyRows::make(this, [this] { click(); }, {}, QString());
  setBloc(bloc);
}

void BlocVue::setBloc(const CarteModel::Bloc& bloc) {
  bloc_ = bloc;
  const QString told = nom(bloc.url) + QStringLiteral(", ") + Fmt::bytes(bloc.octets);
  Kit::setPlainToolTip(this, told);
  setAccessibleName(told);
  update();
}

void BlocVue::setRang(int rang, int total) {
  rang_ = rang;
  total_ = total;
  update();
}

double BlocVue::teinte(int rang, int total) {
  return std::max(0.22 - 0.16 * double(rang) / double(std::max(total - 1, 1)), 0.06);
}

void BlocVue::click() {
  if (action_) action_();
}

void BlocVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  p.fillPath(path, Palette::surface);
  p.fillPath(path, survol_ ? Palette::sakura : Theme::white(teinte(rang_, total_)));
  if (!montreTexte(size())) return;
  const QColor ink = survol_ ? Palette::ink : QColor(Qt::white);
  const QRectF box = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
  const QFont f = Theme::font(13);
  const QFontMetricsF fm(f);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRectF(box.left(), box.top(), box.width(), fm.height()), Qt::AlignLeft | Qt::TextSingleLine,
             fm.elidedText(nom(bloc_.url), Qt::ElideRight, box.width()));
  if (!montreTaille(size())) return;
  QColor soft = ink;
  soft.setAlphaF(0.8);
  p.setPen(soft);
  p.drawText(QRectF(box.left(), box.top() + fm.height() + 2, box.width(), fm.height()), Qt::AlignLeft | Qt::TextSingleLine,
             Fmt::bytes(bloc_.octets));
}

bool BlocVue::montreTaille(const QSizeF& size) {
  if (!montreTexte(size)) return false;
  const qreal line = QFontMetricsF(Theme::font(13)).height();
  return padding + line + 2 + line + padding <= size.height();
}

void BlocVue::enterEvent(QEnterEvent* e) {
  survol_ = true;
  update();
  QWidget::enterEvent(e);
}

void BlocVue::leaveEvent(QEvent* e) {
  survol_ = false;
  update();
  QWidget::leaveEvent(e);
}

void BlocVue::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
  QWidget::mouseReleaseEvent(e);
}

// ---- Map area: lays its cells out whenever its size changes ----

class CarteMap : public QWidget {
 public:
  CarteMap(CarteVue* view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("carteMap"));
    setMinimumHeight(260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    view_->layoutCells(false);
  }

 private:
  CarteVue* view_;
};

// ---- Screen ----

CarteVue::CarteVue(CarteModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("carteVue"));
  Theme::applyDark(this);
  // A click anywhere on the map gives it the keys that go up a level; a screen reader then
  // hears the screen's name.
  setFocusPolicy(Qt::ClickFocus);
  setAccessibleName(Sections::title(Section::carte));
  col_ = new QVBoxLayout(this);
  col_->setContentsMargins(24, 16, 24, 24);
  col_->setSpacing(14);
  crumbs_.setHolder(col_);
  content_.setHolder(col_);
  connect(&m_, &CarteModel::changed, this, [this] { rebuild(); });
  // Alt+Left goes up from anywhere in the map: a button of the map (a list row, a crumb) would
  // otherwise take it for an arrow and move the keyboard to its neighbour.
  QList<QKeySequence> backKeys = QKeySequence::keyBindings(QKeySequence::Back);
  if (!backKeys.contains(QKeySequence(Qt::ALT | Qt::Key_Left))) backKeys.append(QKeySequence(Qt::ALT | Qt::Key_Left));
  auto* back = new QShortcut(this);
  back->setKeys(backKeys);
  back->setContext(Qt::WidgetWithChildrenShortcut);
  connect(back, &QShortcut::activated, this, [this] { retour(); });
  rebuild();
}

CarteVue::~CarteVue() {
  // The reading belongs to the model and goes on without the screen; its changes must not reach
  // this half-destroyed view.
  disconnect(&m_, nullptr, this, nullptr);
}

void CarteVue::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Screenshots show what the map holds and start no reading: a whole walk of the home would
  // outlast the run (a map never read shows bare, never "empty").
  if (!Snapshot::active) m_.ouvrir();
}

bool CarteVue::remonterDUn() {
  const qsizetype niveaux = m_.chemin().size();
  if (niveaux < 2) return false;
  m_.remonter(int(niveaux) - 2);
  return true;
}

bool CarteVue::retour() {
  if (!remonterDUn()) return false;
  // The cell or row that had the keyboard went with the level: the map keeps it.
  if (!QApplication::focusWidget() || !QApplication::focusWidget()->isVisible()) setFocus(Qt::OtherFocusReason);
  return true;
}

void CarteVue::keyPressEvent(QKeyEvent* e) {
  // Alt+Left comes through the shortcut made with the map.
  const bool back = (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Backspace) && e->modifiers() == Qt::NoModifier;
  if (back && retour()) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void CarteVue::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::BackButton && remonterDUn()) {
    e->accept();
    return;
  }
  QWidget::mouseReleaseEvent(e);
}

QString CarteVue::nomDe(int index, const QString& folder) {
  return index == 0 ? L("Dossier personnel") : nom(folder);
}

void CarteVue::ouvrir(const CarteModel::Bloc& b) {
  if (b.dossier) m_.entrer(b.url);
  else Platform::revealInFileManager(b.url);
}

QList<BlocVue*> CarteVue::cells() const {
  QList<BlocVue*> out;
  for (const CarteModel::Bloc& b : m_.blocs().mid(0, cellules))
    if (BlocVue* c = cells_.value(b.id())) out.append(c);
  return out;
}

QList<QWidget*> CarteVue::listRows() const {
  QList<QWidget*> out;
  if (QWidget* list = list_.widget())
    for (QWidget* w : list->findChildren<QWidget*>(QStringLiteral("carteRow"))) out.append(w);
  return out;
}

QString CarteVue::totalText() const { return total_ ? total_->text() : QString(); }

QList<QAbstractButton*> CarteVue::crumbs() const {
  QWidget* row = crumbs_.widget();
  return row ? row->findChildren<QAbstractButton*>(QStringLiteral("carteCrumb")) : QList<QAbstractButton*>{};
}

void CarteVue::buildFooter() {
  auto* footer = new QWidget(this);
  auto* f = new QHBoxLayout(footer);
  f->setContentsMargins(0, 0, 0, 0);
  f->addWidget(Kit::label(L("Zibou montre ici et ne supprime rien. Clique sur un dossier pour y entrer."), 13, Theme::regular,
                          Palette::textSoft, true),
               1);
  auto* reveal = new SecondaryButton(L("Voir dans le Finder"), std::nullopt, {},
                                     [this] { Platform::revealInFileManager(m_.chemin().last()); }, footer);
  reveal->setObjectName(QStringLiteral("carteReveal"));
  f->addWidget(reveal);
  auto* relire = new SecondaryButton(L("Relire"), std::nullopt, {}, [this] { m_.relire(); }, footer);
  relire->setObjectName(QStringLiteral("carteRelire"));
  f->addWidget(relire);
  col_->addWidget(footer);
}

void CarteVue::rebuild() {
  for (const QPointer<QVariantAnimation>& a : std::as_const(anims_))
    if (a) a->stop();
  anims_.clear();
  rebuildCrumbs();
  rebuildContent();

  const QHash<QString, BlocVue*> previous = cells_;
  cells_.clear();
  if (map_) {
    const QList<CarteModel::Bloc> shown = m_.blocs().mid(0, cellules);
    for (int i = 0; i < shown.size(); ++i) {
      const CarteModel::Bloc b = shown.at(i);
      BlocVue* cell = previous.value(b.id());
      if (cell && cell->parentWidget() == map_) {
        // A child still being walked grows in its own cell.
        if (!(cell->bloc() == b)) cell->setBloc(b);
        cell->setRang(i, int(shown.size()));
      } else {
        cell = new BlocVue(b, i, int(shown.size()), [this, b] { ouvrir(b); }, map_);
        cell->show();
      }
      cells_.insert(b.id(), cell);
    }
    for (auto it = previous.constBegin(); it != previous.constEnd(); ++it)
      if (cells_.value(it.key()) != it.value()) {
        it.value()->hide();
        it.value()->deleteLater();
      }
    rebuildList();
  }

  if (!footerBuilt_) {
    buildFooter();
    footerBuilt_ = true;
  }

  QStringList ids;
  for (const CarteModel::Bloc& b : m_.blocs()) ids << b.id();
  const QString joined = ids.join(u'\n');
  const bool moved = joined != shownIds_;
  shownIds_ = joined;
  if (map_) layoutCells(moved && isVisible());
}

void CarteVue::rebuildCrumbs() {
  const QList<QString>& chemin = m_.chemin();
  const QString shape = QString::number(m_.enCours()) + u'\n' + QStringList(chemin).join(u'\n');
  crumbs_.rebuildFor(shape, 0, [&](QVBoxLayout* column) {
    QWidget* row = crumbs_.widget();
    auto* crumbs = new QHBoxLayout;
    crumbs->setContentsMargins(0, 0, 0, 0);
    crumbs->setSpacing(6);
    column->addLayout(crumbs);
    for (int i = 0; i < chemin.size(); ++i) {
      if (i > 0) crumbs->addWidget(new SymbolView("chevron.right"_sym, 13, Palette::textFaint, row));
      const bool last = i == chemin.size() - 1;
      auto* b = new TextButton(nomDe(i, chemin.at(i)), Theme::font(13, last ? Theme::semibold : Theme::regular),
                               last ? QColor(Qt::white) : Palette::textSoft, {.inset = 2}, {}, row);
      b->setObjectName(QStringLiteral("carteCrumb"));
      connect(b, &QAbstractButton::clicked, this, [this, i] { m_.remonter(i); });
      crumbs->addWidget(b);
    }
    crumbs->addStretch(1);
    if (m_.enCours()) {
      auto* dots = new Attente(row);
      dots->setObjectName(QStringLiteral("carteAttente"));
      crumbs->addWidget(dots, 0, Qt::AlignVCenter);
    }
    total_ = new TextLine(QString(), Theme::font(13), Palette::textSoft, Qt::ElideNone, row);
    total_->setObjectName(QStringLiteral("carteTotal"));
    crumbs->addWidget(total_);
  });
  qint64 total = 0;
  for (const CarteModel::Bloc& b : m_.blocs()) total += b.octets;
  total_->setText(Fmt::bytes(total));
}

void CarteVue::rebuildContent() {
  const bool vide = m_.blocs().isEmpty() && !m_.enCours() && !m_.jamaisLu();
  // The map stays from one change to the next while cells are shown. A new one starts at the size
  // the layout gave the old content, so that its cells move towards a layout made at the right size.
  const QWidget* old = content_.widget();
  const std::optional<QRect> was = old ? std::optional(old->geometry()) : std::nullopt;
  const bool built = content_.rebuildFor(vide ? QStringLiteral("empty") : QStringLiteral("map"), 14, [&](QVBoxLayout* body) {
    QWidget* content = content_.widget();
    if (was) content->setGeometry(*was);
    map_ = nullptr;
    empty_ = nullptr;
    if (vide) {
      list_ = Kit::PageBody();
      auto* e = new EmptyState(L("Aucun élément trouvé"), L("Ce dossier est vide, ou ce qu'il contient pèse moins de 1 Mo."),
                               L("Relire"), [this] { m_.relire(); }, content);
      e->setObjectName(QStringLiteral("carteEmpty"));
      // At least 320 points tall, the state itself centred in the space.
      auto* holder = new QWidget(content);
      holder->setMinimumHeight(320);
      auto* h = new QVBoxLayout(holder);
      h->setContentsMargins(0, 0, 0, 0);
      h->addStretch(1);
      h->addWidget(e);
      h->addStretch(1);
      empty_ = e;
      body->addWidget(holder, 1);
      return;
    }
    map_ = new CarteMap(this, content);
    if (was) map_->resize(was->width(), std::max(map_->minimumHeight(), was->height()));
    body->addWidget(map_, 1);
    list_ = Kit::PageBody(body);
  });
  if (built) col_->setStretchFactor(content_.widget(), 1);
}

void CarteVue::rebuildList() {
  // The list of the largest, built anew when one of its rows would say something else.
  const QList<CarteModel::Bloc> largest = m_.blocs().mid(0, liste);
  QStringList shape;
  for (const CarteModel::Bloc& b : largest) shape << b.url << QString::number(b.octets) << QString::number(b.dossier);
  list_.rebuildFor(shape.join(u'\n'), 0, [&](QVBoxLayout* l) {
    for (const CarteModel::Bloc& b : largest) {
      auto* row = new ListRow(b, list_.widget());
      connect(row, &QAbstractButton::clicked, this, [this, b] { ouvrir(b); });
      l->addWidget(row);
      l->addWidget(new Divider(list_.widget()));
    }
  });
}

QList<double> CarteVue::poids(const QList<CarteModel::Bloc>& shown, const QSizeF& size) {
  QList<double> values;
  double total = 0;
  for (const CarteModel::Bloc& b : shown) {
    values.append(double(b.octets));
    total += double(b.octets);
  }
  const double area = size.width() * size.height();
  if (values.isEmpty() || !(total > 0) || !(area > 0)) return values;
  // A child a thousandth of the largest would get a sliver of a few points, or nothing once its
  // gap is taken: each weighs at least a small square's share of the whole. The floor raises the
  // whole a little, so it is found again from the raised whole until it settles.
  const double least = std::min(coteMin * coteMin, area / (2.0 * double(values.size()))) / area;
  double floor = least * total;
  for (int pass = 0; pass < 8; ++pass) {
    double raised = 0;
    for (double v : values) raised += std::max(v, floor);
    floor = least * raised;
  }
  for (double& v : values) v = std::max(v, floor);
  return values;
}

void CarteVue::layoutCells(bool animate) {
  if (!map_) return;
  const QList<CarteModel::Bloc> shown = m_.blocs().mid(0, cellules);
  const QList<QRectF> rects = Plan::ranger(poids(shown, map_->size()), QRectF(0, 0, map_->width(), map_->height()));
  for (int i = 0; i < shown.size() && i < rects.size(); ++i) {
    BlocVue* cell = cells_.value(shown.at(i).id());
    if (!cell) continue;
    const QRectF& r = rects.at(i);
    const QRect target = QRectF(r.x() + 2, r.y() + 2, std::max(r.width() - 4, 0.0), std::max(r.height() - 4, 0.0)).toRect();
    // A move under way goes on, towards the layout at the map's current size: one aimed at an
    // older size would undo this layout when it ends.
    QPropertyAnimation* moving = nullptr;
    for (QPropertyAnimation* a : cell->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly))
      if (a->state() == QAbstractAnimation::Running) moving = a;
    if (moving) {
      moving->setEndValue(target);
      continue;
    }
    // A map the layout has not placed yet has no width to aim at: its first size comes by resize.
    if (animate && map_->isVisible() && !cell->geometry().isEmpty() && !Kit::still()) {
      auto* a = new QPropertyAnimation(cell, "geometry", cell);
      a->setDuration(250);
      a->setEasingCurve(QEasingCurve::OutCubic);
      a->setStartValue(cell->geometry());
      a->setEndValue(target);
      // Watched, not told back: a move still running when the map goes dies after the map's
      // own members, and must not reach them.
      anims_.removeIf([](const QPointer<QVariantAnimation>& p) { return p.isNull(); });
      anims_.append(a);
      a->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
      cell->setGeometry(target);
    }
  }
}
