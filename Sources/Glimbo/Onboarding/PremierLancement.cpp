/*
 * Shows one page at a time over the whole widget, with page_ recording where the user is. A page
 * reports through a callback to introFinished(), next() or leave(); the first two check page_ and
 * go through setPage(), which stores the new number before showPage() drops the old page and has
 * build() make the next. The disk-access watcher can also rebuild the last page in place when the
 * permission changes. Pages are replaced rather than updated, so whatever one shows must be known
 * when build() runs.
 */
#include "Onboarding/PremierLancement.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "Core/Disk.h"
#include "Core/FDAWatcher.h"
#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/Decor.h"
#include "Onboarding/IntroVue.h"
#include "Onboarding/SystemPanes.h"
#include "Kit/Wordmark.h"

namespace {
// Milliseconds the next page takes to fade in, named for the page being left.
constexpr int introOutMs = 500;
constexpr int promiseOutMs = 350;

// A wrapping, centred text block.
QLabel* centred(const QString& text, qreal size, QFont::Weight weight, const QColor& color, QWidget* parent) {
  QLabel* l = Kit::label(text, size, weight, color, true, parent);
  l->setAlignment(Qt::AlignHCenter);
  return l;
}

}  // namespace

// Title and text sit in a fixed-width block between equal stretches, with the buttons in a row
// below. The page knows nothing of the flow: what a click does comes wholly from `action` and
// `action2`.
PageAccueil::PageAccueil(const QString& objet, const QString& titre, const QString& texte, const QString& bouton,
                         std::function<void()> action, const std::optional<QString>& second,
                         std::function<void()> action2, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("pageAccueil"));
  Theme::applyDark(this);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 32, 0, 0);
  col->setSpacing(0);
  col->addWidget(new Wordmark(17, Qt::white, this), 0, Qt::AlignHCenter);
  col->addStretch(1);

  auto* middle = new QWidget(this);
  middle->setFixedWidth(440);
  auto* m = new QVBoxLayout(middle);
  m->setContentsMargins(0, 0, 0, 0);
  m->setSpacing(16);
  m->addWidget(new ObjetVue(objet, 120, middle), 0, Qt::AlignHCenter);
  QLabel* title = centred(titre, 28, Theme::semibold, Qt::white, middle);
  title->setObjectName(QStringLiteral("pageTitle"));
  m->addWidget(title);
  QLabel* text = centred(texte, 13, Theme::regular, Palette::textSoft, middle);
  text->setObjectName(QStringLiteral("pageText"));
  // Line spacing 3: the text is laid out through a document with that much extra leading.
  text->setTextFormat(Qt::RichText);
  // Rich text would read a < or & in the translated text as markup, hence the escaping. A font
  // with a line spacing of 16 gives line-height:19px.
  text->setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                    .arg(qRound(QFontMetricsF(text->font()).lineSpacing() + 3))
                    .arg(texte.toHtmlEscaped()));
  m->addWidget(text);
  // Centred by stretches, not an alignment, so the wrapping texts get the height they need.
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addWidget(middle);
  centre->addStretch(1);
  col->addLayout(centre);
  col->addStretch(1);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(24, 0, 24, 24);
  row->setSpacing(8);
  // Without a second button the stretch alone fills the left, so the main button stays at the
  // right edge.
  if (second) {
    auto* b2 = new SecondaryButton(*second, std::nullopt, {}, std::move(action2), this);
    b2->setObjectName(QStringLiteral("pageSecond"));
    row->addWidget(b2);
  }
  row->addStretch(1);
  auto* main = new GrosBouton(bouton, this);
  main->setObjectName(QStringLiteral("pageMain"));
  // An empty std::function throws when called, so a page given no action just ignores the click.
  connect(main, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  row->addWidget(main);
  col->addLayout(row);
  // Return presses the main button.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    // Qt tells the main Return key from the keypad's Enter, so each gets a shortcut. Both belong
    // to the page and are deleted with it.
    auto* sc = new QShortcut(QKeySequence(key), this);
    sc->setContext(Qt::WindowShortcut);
    connect(sc, &QShortcut::activated, main, &QAbstractButton::click);
  }
}

PremierLancement::PremierLancement(std::function<void()> fini, FDAWatcher* fda, QWidget* parent,
                                   std::optional<bool> accessPage)
    : QWidget(parent),
      fini_(std::move(fini)),
      fda_(fda ? fda : &FDAWatcher::shared()),
      accessPage_(accessPage.value_or(Disk::hasFullDiskAccessPermission())) {
  setObjectName(QStringLiteral("firstLaunch"));
  // Named for a screen reader as the settings name these pages.
  setAccessibleName(L("Accueil"));
  Theme::applyDark(this);
  // Kept so the handler below can tell a real change of the permission from a signal that leaves
  // it as it was.
  granted_ = fda_->granted();
  connect(fda_, &FDAWatcher::changed, this, [this] {
    const bool now = fda_->granted();
    if (now == granted_) return;
    granted_ = now;
    if (page_ == 2) showPage(0);  // the variant follows at once, without animation
  });
  showPage(0);
}

void PremierLancement::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A widget can be shown many times; started_ lets only the first showing start the watcher.
  // Without an access page it is not started from here.
  if (started_ || !accessPage_) return;
  started_ = true;
  // Polls while access is missing, and goes on after the pages have closed.
  fda_->start();
}

void PremierLancement::introFinished() {
  if (page_ != 0) return;
  setPage(1, introOutMs);
}

void PremierLancement::next() {
  if (page_ != 1) return;
  if (!accessPage_) {
    leave();
    return;
  }
  setPage(2, promiseOutMs);
}

void PremierLancement::leave() {
  if (left_) return;
  // Set before the call, so a leave() made from within fini_ returns at once.
  left_ = true;
  if (fini_) fini_();
}

void PremierLancement::setPage(int page, int fadeMs) {
  page_ = page;
  showPage(fadeMs);
}

QWidget* PremierLancement::build() {
  // A page can outlive this widget, since showPage() detaches it and deletes it later. The guarded
  // pointer turns a late callback into nothing.
  QPointer<PremierLancement> self(this);
  switch (page_) {
    case 0:
      return new IntroVue([self] {
        if (self) self->introFinished();
      });
    case 1:
      return new PageAccueil(QStringLiteral("prive"), L("Rien ne part sans ton accord"),
                             L("Tu vois tout avant de valider. Les caches et journaux, qui se recréent seuls, partent pour de bon ; tout le reste passe par la Corbeille et se remet en place en un clic."),
                             accessPage_ ? L("Suivant") : L("Commencer"), [self] {
                               if (self) self->next();
                             });
    default: break;
  }
  const auto leave = [self] {
    if (self) self->leave();
  };
  // Read when the page is built; a later change of the permission builds the page again.
  if (granted_)
    return new PageAccueil(QStringLiteral("acces"), L("Accès complet accordé"),
                           L("Zibou voit maintenant ta Corbeille et trouve plus de place à récupérer."), L("Commencer"),
                           leave);
  const QString titre = L("Mesurer aussi la Corbeille");
  const QString texte =
      L("Avec l'accès complet au disque, Zibou compte aussi ce qui dort dans ta Corbeille. Active Glimbo dans la fenêtre qui s'ouvre, puis reviens ici.");
  // Without a settings page to open, the page only lets the user go on.
  if (!SystemPanes::hasFullDiskAccessPane())
    return new PageAccueil(QStringLiteral("espace"), titre, texte, L("Commencer"), leave);
  // Opening the settings does not leave this page: the user goes on with "Plus tard", or from the
  // granted variant once the watcher reports the permission.
  return new PageAccueil(QStringLiteral("espace"), titre, texte, L("Ouvrir Réglages Système"),
                         [] { Disk::openFullDiskAccessSettings(); }, L("Plus tard"), leave);
}

void PremierLancement::showPage(int fadeMs) {
  if (current_) {
    // Hidden and detached at once, so the old page neither shows nor takes keys while its deletion
    // waits for the event loop.
    current_->hide();
    current_->setParent(nullptr);
    current_->deleteLater();  // it may hold the button being clicked
  }
  QWidget* page = build();
  // build() makes pages without a parent; from here this widget owns them.
  page->setParent(this);
  page->setGeometry(rect());
  page->show();
  current_ = page;
  // Faded by a picture: an opacity effect over the buttons' shadows makes them vanish and warn.
  if (fadeMs > 0 && !Kit::still()) Kit::fadeByPicture(page, true, fadeMs);
}

void PremierLancement::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FondRose::paint(p, rect());
}

void PremierLancement::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // No layout manages the page, so its size has to follow by hand.
  if (current_) current_->setGeometry(rect());
}
