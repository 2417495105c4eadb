/*
 * Builds one row of the applications list: a header line that is always visible and a fold with
 * the path and the actions. The constructor creates the widgets and fixes their texts, so a change
 * in size, last use or running state needs a new row. Mouse and keyboard both end in toggle(),
 * which flips open_, moves the fold and the chevron, then emits openChanged. The background is
 * painted from open_ and hover_, so code that changes either must also call update().
 */
#include "Apps/AppRow.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "Core/Disk.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Fold.h"
#include "Kit/Icons.h"
#include "Kit/TurningChevron.h"
#include "Kit/KitKeys.h"
#include "Kit/Kit.h"
#include "Core/Demo.h"
#include "Platform/Applications.h"
#include "Platform/Platform.h"

namespace AppsUi {

ElidedLine::ElidedLine(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode elide, QWidget* parent)
    : TextLine(text, font, color, elide, parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QPixmap icon(const InstalledApp& app, qreal size) {
  // The sample applications are not this machine's: never its icons, even for a name it has.
  if (Demo::active) return Icons::flatten(QIcon(Icons::demoTile(app.name)), size);
  return Icons::forFile(app.iconSource(), size);
}

// The application's icon, scaled to fill its frame.
class IconView : public QWidget {
 public:
  IconView(const QPixmap& pixmap, int side, QWidget* parent = nullptr) : QWidget(parent), pixmap_(pixmap) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A null pixmap leaves the frame blank but keeps its fixed size, so the names stay aligned
    // with those of other rows.
    if (pixmap_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), pixmap_);
  }

 private:
  QPixmap pixmap_;
};


}  // namespace AppsUi

AppRow::AppRow(const InstalledApp& app, bool running, std::function<void()> onUninstall,
               std::function<bool(const QString&)> reveal, bool open, QWidget* parent)
    : QWidget(parent), app_(app), open_(open) {
  setObjectName(QStringLiteral("appRow"));
  setAttribute(Qt::WA_Hover);
  setAttribute(Qt::WA_TranslucentBackground);
  // Set before the widgets below because the label and the text given to KeyRows both use it. It
  // is worded against the clock at construction and does not age while the row lives.
  lastUsed_ = lastUsedText(app, running);

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(0);  // the 8 points above the details belong to their fold

  header_ = new QWidget(this);
  header_->setCursor(Qt::PointingHandCursor);
  auto* line = new QHBoxLayout(header_);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(14);
  // The icon is requested at 64 and drawn in a 38-point frame, which leaves spare pixels for dense
  // screens.
  line->addWidget(new AppsUi::IconView(AppsUi::icon(app, 64), 38, header_), 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(3);
  auto* name = new AppsUi::ElidedLine(app.name, Theme::font(13, Theme::semibold), Qt::white, Qt::ElideRight, header_);
  name->setObjectName(QStringLiteral("appName"));
  names->addWidget(name);
  auto* used = new AppsUi::ElidedLine(lastUsed_, Theme::font(13), Palette::textSoft, Qt::ElideRight, header_);
  used->setObjectName(QStringLiteral("appLastUsed"));
  names->addWidget(used);
  // The stretch of 1 gives the names all the free width and pushes the size and chevron to the
  // right edge.
  line->addLayout(names, 1);
  auto* size = Kit::label(Fmt::bytes(app.size), 13, Theme::semibold, Qt::white, false, header_);
  size->setObjectName(QStringLiteral("appSize"));
  // A fixed width lines the sizes up from row to row, whatever their number of digits.
  size->setFixedWidth(72);
  size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->addWidget(size, 0, Qt::AlignVCenter);
  chevron_ = new TurningChevron(open, header_);
  line->addWidget(chevron_, 0, Qt::AlignVCenter);
  col->addWidget(header_);

  details_ = new Fold(8, this);
  auto* content = new QWidget;
  details_->setContent(content);
  auto* under = new QVBoxLayout(content);
  under->setContentsMargins(52, 0, 0, 0);  // under the name: the icon's 38 points and the 14-point gap
  under->setSpacing(6);
  auto* more = new QHBoxLayout;
  more->setSpacing(10);
  auto* path = new AppsUi::ElidedLine(Disk::tildePath(app.url), Theme::font(13), Palette::textSoft, Qt::ElideMiddle, content);
  path->setObjectName(QStringLiteral("appPath"));
  more->addWidget(path, 1);
  // A file manager that does not answer would leave the click without effect: the row says so.
  revealFailed_ = Kit::label(L("Aucun gestionnaire de fichiers n'a répondu."), 12, Theme::regular, Palette::warn, true, content);
  revealFailed_->setObjectName(QStringLiteral("revealFailed"));
  revealFailed_->hide();
  reveal_ = new SecondaryButton(L("Voir dans le Finder"), std::nullopt, {},
                                [this, reveal, url = app.url] { revealFailed_->setVisible(!reveal || !reveal(url)); }, content);
  more->addWidget(reveal_);
  // Both conditions are needed: an application that can be removed still gets no button without a
  // callback. At most one of uninstall_ and center_ is created, and the other stays null.
  if (app.removable() && onUninstall) {
    uninstall_ = new SecondaryButton(L("Désinstaller…"), std::nullopt, {}, std::move(onUninstall), content);
    more->addWidget(uninstall_);
  } else if (app.kind == AppKind::package && Platform::softwareCenter()) {
    // A package leaves through the package manager: the software center removes it.
    center_ = new SecondaryButton(L("Ouvrir dans la logithèque"), "arrow.up.forward.app"_sym, {},
                                  [id = app.entryId] { Platform::openInSoftwareCenter(id); }, content);
    more->addWidget(center_);
  }
  under->addLayout(more);
  under->addWidget(revealFailed_);
  // Sets the starting state without toggle(), so openChanged is not emitted; the chevron already
  // received the same value when it was built.
  details_->setOpen(open_);
  col->addWidget(details_);
  setProperty("keyRingRadius", 12);
  KeyRows::make(
      this, [this] { toggle(); }, [this] { return open_; },
      app.name + QStringLiteral(", ") + lastUsed_ + QStringLiteral(", ") + Fmt::bytes(app.size));
}

QString AppRow::lastUsedText(const InstalledApp& app, bool running, const QDateTime& now) {
  // A running application is reported as open whatever its recorded date, even when it has none.
  if (running) return L("Ouverte en ce moment");
  if (!app.lastUsed) return L("Date d'utilisation inconnue");
  // Whole 24-hour periods back from now; a date ahead of the clock counts as today.
  const qint64 d = qMax<qint64>(0, app.lastUsed->msecsTo(now) / 86'400'000);
  if (d == 0) return L("Utilisée aujourd'hui");
  if (d == 1) return L("Utilisée hier");
  if (d < 30) return L("Utilisée il y a %@ jours", d);
  if (d < 60) return L("Pas ouverte depuis 1 mois");
  // Months are blocks of 30 days, rounded down: 60 days give 2, 89 still give 2, and 364 give 12.
  // The range from 30 to 59 is handled above because its wording is singular.
  if (d < 365) return L("Pas ouverte depuis %@ mois", d / 30);
  return L("Pas ouverte depuis plus d'un an");
}

void AppRow::toggle() {
  open_ = !open_;
  // The chevron turns with the details as they unfold or fold.
  if (details_->setOpen(open_)) chevron_->turn(open_, Fold::unfoldMs);
  else chevron_->setAngle(open_ ? 180 : 0);
  update();
  // Emitted last, so a listener that calls isOpen() reads the new state.
  Q_EMIT openChanged(open_);
}

QWidget* AppRow::details() const { return details_; }

void AppRow::identify(const QString& key) {
  setObjectName(QStringLiteral("appRow-") + key);
  reveal_->setObjectName(QStringLiteral("appReveal-") + key);
  // Unlike the reveal button, which each row has, these two may be null.
  if (uninstall_) uninstall_->setObjectName(QStringLiteral("appUninstall-") + key);
  if (center_) center_->setObjectName(QStringLiteral("appCenter-") + key);
}

void AppRow::paintEvent(QPaintEvent*) {
  // A closed row without the pointer over it paints nothing and lets its parent show through.
  if (!hover_ && !open_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The radius equals the keyRingRadius property set in the constructor; change the two together.
  path.addRoundedRect(QRectF(rect()), 12, 12);
  p.fillPath(path, Theme::white(0.04));
}

void AppRow::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  hover_ = true;
  update();
}

void AppRow::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  hover_ = false;
  update();
}

bool AppRow::onHeader(const QPointF& pos) const {
  // The whole line reacts, the gaps between its parts and the row's padding included.
  return header_->geometry().adjusted(-12, -10, 12, 4).contains(pos.toPoint());
}

void AppRow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && onHeader(e->position())) {
    // Accepting the press makes Qt send the matching release to this row; an ignored press would
    // go on to the parent and the release with it.
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void AppRow::mouseReleaseEvent(QMouseEvent* e) {
  // The position is tested again, so pressing on the header and letting go elsewhere cancels the
  // click.
  if (e->button() == Qt::LeftButton && onHeader(e->position())) {
    toggle();
    e->accept();
    return;
  }
  QWidget::mouseReleaseEvent(e);
}
