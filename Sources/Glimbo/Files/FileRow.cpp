/*
 * Shows one file record as a line that unfolds to its folder and two actions, and words the reason
 * it is listed. The texts are worked out once, in the constructor, from a record the row copies;
 * later only the fold, the hover tint and the reveal note change. Mouse and keyboard both go
 * through `toggle()`, which keeps `open_`, the fold and the chevron together, while painting reads
 * `open_` and `hover_`.
 */
#include "Files/FileRow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/KitKeys.h"
#include "Kit/Fold.h"
#include "Kit/Icons.h"
#include "Kit/TurningChevron.h"
#include "Kit/Kit.h"
#include "Files/FilesUi.h"

using FilesUi::TextLine;

// A record can carry several marks and the first match wins: a duplicate that is also an old
// download reads "Doublon". `subtitle()` tests the first two in the same order, so kind and
// explanation agree.
QString FileRow::type(const BigFile& f) {
  if (f.duplicateOf) return L("Doublon");
  if (f.alreadyExtracted) return L("Déjà décompressé");
  if (f.oldDownload) return L("Vieux téléchargement");
  return L("Gros fichier");
}

QString FileRow::age(const BigFile& f, const QDateTime& now) {
  if (!f.lastOpened) return L("jamais ouvert");
  // Counts full spans of 86,400 seconds, not calendar days: 23 hours gives 0, and a date in the
  // future also lands in the "today" case below.
  const qint64 days = f.lastOpened->secsTo(now) / 86'400;
  if (days <= 0) return L("ouvert aujourd'hui");
  if (days <= 59) return L("ouvert il y a %@ j", days);
  // Months are 30 days, rounded down: 60 days gives 2 and 89 still gives 2. Starting after day 59
  // means the count is never below 2.
  return L("pas ouvert depuis %@ mois", days / 30);
}

QString FileRow::folder(const BigFile& f) { return FilesUi::shortened(QFileInfo(f.url).path()); }

QString FileRow::subtitle(const BigFile& f, const QDateTime& now) {
  if (f.duplicateOf) return L("Copie identique de « %@ » · %@", *f.duplicateOf, folder(f));
  // `completeBaseName()` drops only the last suffix, so photos.2023.zip names the folder
  // photos.2023, the same one the walk looked for beside the archive.
  if (f.alreadyExtracted) return L("Le dossier « %@ » existe déjà à côté · %@", QFileInfo(f.url).completeBaseName(), folder(f));
  QString a = age(f, now);
  // `age()` returns a lower-case phrase, which stands alone here and needs a capital. The
  // emptiness test guards the access to the first character.
  if (!a.isEmpty()) a[0] = a.at(0).toUpper();
  return a;
}

// `open` sets the starting state without emitting `toggled`, so a list can recreate a row already
// unfolded.
FileRow::FileRow(const BigFile& file, std::function<bool()> onReveal, std::function<void()> onTrash, bool open,
                 QWidget* parent)
    : QWidget(parent), file_(file), open_(open) {
  setObjectName(QStringLiteral("fileRow"));
  setAttribute(Qt::WA_Hover);
  const QFont f13 = Theme::font(13), f13s = Theme::font(13, Theme::semibold);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 9, 12, 9);
  col->setSpacing(0);  // the 8 points above the details belong to their fold

  line_ = new QWidget(this);
  // The fixed vertical policy keeps this line at its own height while the details below grow and
  // shrink.
  line_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  line_->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(line_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  auto* icon = new QLabel(line_);
  icon->setFixedSize(34, 34);
  icon->setScaledContents(true);
  icon->setPixmap(Icons::forFile(file.url, 64));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* name = new TextLine(QFileInfo(file.url).fileName(), f13s, Qt::white, Qt::ElideMiddle, line_);
  name->setObjectName(QStringLiteral("fileName"));
  texts->addWidget(name);
  auto* sub = new TextLine(subtitle(file), f13, Palette::textFaint, Qt::ElideMiddle, line_);
  sub->setObjectName(QStringLiteral("fileSubtitle"));
  // The name in the sentence gives way first, then the folder: the fact itself always reads whole.
  if (file.duplicateOf) sub->setShortenable({*file.duplicateOf, folder(file)});
  else if (file.alreadyExtracted) sub->setShortenable({QFileInfo(file.url).completeBaseName(), folder(file)});
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  auto* kind = new TextLine(type(file), f13, Palette::textSoft, Qt::ElideRight, line_);
  kind->setObjectName(QStringLiteral("fileType"));
  // Fixed widths here and for the size make the columns line up from row to row; the name and
  // explanation take what is left.
  kind->setFixedWidth(150);
  kind->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(kind, 0, Qt::AlignVCenter);
  auto* size = new TextLine(Fmt::bytes(file.size), f13s, Qt::white, Qt::ElideNone, line_, Qt::AlignRight);
  size->setObjectName(QStringLiteral("fileSize"));
  size->setFixedWidth(88);
  row->addWidget(size, 0, Qt::AlignVCenter);
  chevron_ = new TurningChevron(open_, line_);
  row->addWidget(chevron_, 0, Qt::AlignVCenter);
  col->addWidget(line_);

  auto* fold = new Fold(8, this);
  details_ = fold;
  auto* content = new QWidget;
  fold->setContent(content);
  auto* under = new QVBoxLayout(content);
  // 48 is the icon's 34 plus the row's spacing of 14, which puts the details under the file name.
  under->setContentsMargins(48, 0, 0, 0);
  under->setSpacing(6);
  auto* d = new QHBoxLayout;
  d->setSpacing(10);
  auto* where = new TextLine(folder(file), f13, Palette::textSoft, Qt::ElideMiddle, content);
  where->setObjectName(QStringLiteral("fileFolder"));
  d->addWidget(where, 1);
  // A file manager that does not answer would leave the click without effect: the row says so.
  revealFailed_ = Kit::label(L("Aucun gestionnaire de fichiers n'a répondu."), 12, Theme::regular, Palette::warn, true, content);
  revealFailed_->setObjectName(QStringLiteral("revealFailed"));
  revealFailed_->hide();
  // The note is set anew on each click, so a later success hides it. The callback is tested first
  // because calling an empty `std::function` throws; a missing one counts as a failure.
  reveal_ = new SecondaryButton(L("Voir dans le Finder"), std::nullopt, {},
                                [this, onReveal = std::move(onReveal)] { revealFailed_->setVisible(!onReveal || !onReveal()); },
                                content);
  reveal_->setObjectName(QStringLiteral("fileReveal"));
  d->addWidget(reveal_);
  trash_ = new SecondaryButton(L("Mettre à la Corbeille"), std::nullopt, {}, std::move(onTrash), content);
  trash_->setObjectName(QStringLiteral("fileTrash"));
  d->addWidget(trash_);
  under->addLayout(d);
  under->addWidget(revealFailed_);
  // The answer of `setOpen` is not needed here, since the chevron was built with the same state.
  fold->setOpen(open_);
  col->addWidget(details_);
  setProperty("keyRingRadius", 10);
  // The keyboard handler reads `open_` through a lambda to get the current state, whereas the text
  // is composed once and stays as built.
  KeyRows::make(
      this, [this] { toggle(); }, [this] { return open_; },
      QFileInfo(file.url).fileName() + QStringLiteral(", ") + subtitle(file) + QStringLiteral(", ") + Fmt::bytes(file.size));
}

// Defined here because the header only declares `Fold`, and converting to `QWidget*` needs the
// full type.
QWidget* FileRow::details() const { return details_; }

qreal FileRow::chevronAngle() const { return chevron_->angle(); }

// The state flips before the signal, so a slot calling `isOpen()` sees the new value, but the fold
// has not moved yet. A slot must not delete the row outright, as its members are used afterwards;
// `deleteLater()` is the way. The result of `setOpen` decides whether the chevron turns over the
// fold's duration or jumps to its end angle.
void FileRow::toggle() {
  open_ = !open_;
  update();
  Q_EMIT toggled(open_);
  // The chevron turns with the details as they unfold or fold.
  if (details_->setOpen(open_)) chevron_->turn(open_, Fold::unfoldMs);
  else chevron_->setAngle(open_ ? 180 : 0);
}

// The line's rectangle is widened by the layout's margins, 12 at the sides and 9 above, so the
// padding is clickable too. Below, 4 points stay within the 8-point gap over the details, so a
// click among the details does not fold the row. The position counts on release: letting go
// elsewhere does nothing.
void FileRow::mouseReleaseEvent(QMouseEvent* e) {
  // The whole clickable line folds and unfolds the row.
  if (e->button() == Qt::LeftButton && line_->geometry().adjusted(-12, -9, 12, 4).contains(e->position().toPoint())) toggle();
  QWidget::mouseReleaseEvent(e);
}

void FileRow::enterEvent(QEnterEvent* e) {
  hover_ = true;
  update();
  QWidget::enterEvent(e);
}

void FileRow::leaveEvent(QEvent* e) {
  hover_ = false;
  update();
  QWidget::leaveEvent(e);
}

// The tint takes the widget's current rectangle, so on an open row it covers the details as well.
void FileRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (hover_ || open_) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, Theme::white(0.04));
  }
  // Drawn after the tint so that the one-point separator stays visible along the bottom edge.
  p.fillRect(QRectF(0, height() - 1, width(), 1), Palette::filet);
}
