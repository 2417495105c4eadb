/*
 * Builds the maintenance panel once, from the runner's tasks, then keeps it in step with the
 * runner. Clicks go out as calls to run and setSelected; what they change comes back through the
 * changed signal, and refresh redraws the button, the ticks and the outcome line from the runner's
 * state. The card holds the runner by reference and keeps no copy of its phase, so the runner must
 * live as long as the card is in use.
 */
#include "Startup/MaintenanceCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Startup/Maintenance.h"

MaintenanceCard::MaintenanceCard(Maintenance& m, QWidget* parent) : Card(18, false, parent), m_(m) {
  setObjectName(QStringLiteral("maintenanceCard"));
  body()->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(14);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(Kit::label(L("Entretien"), 15, Theme::semibold, Qt::white, false, this));
  texts->addWidget(Kit::label(L("Les petits réglages qui remettent le Mac d'aplomb. macOS te demande ton mot de passe une fois."),
                              13, Theme::regular, Palette::textSoft, true, this));
  header->addLayout(texts, 1);
  header->addSpacing(16);
  button_ = new PrimaryButton(L("Lancer l'entretien"), {}, [this] { m_.run(); }, this);
  button_->setObjectName(QStringLiteral("maintenanceRun"));
  header->addWidget(button_, 0, Qt::AlignVCenter);
  body()->addLayout(header);

  auto* rows = new QVBoxLayout;
  rows->setSpacing(8);
  for (const MaintenanceTask& t : m_.tasks()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(Kit::label(Lk(t.title), 13, Theme::medium, Qt::white, false, this));
    words->addWidget(Kit::label(Lk(t.explanation), 13, Theme::regular, Palette::textFaint, true, this));
    row->addLayout(words, 1);
    row->addSpacing(16);
    auto* box = new Checkbox(t.selected, Palette::framboise, this);
    box->setObjectName(QStringLiteral("task-") + t.id);
    // Copied, because the click handler outlives the loop in which t names an element of the
    // runner's list.
    const QString id = t.id;
    connect(box, &QAbstractButton::clicked, this, [this, box, id] { m_.setSelected(id, box->isOn()); });
    boxes_ << box;
    row->addWidget(box, 0, Qt::AlignTop);
    rows->addLayout(row);
  }
  body()->addLayout(rows);

  outcome_ = new QWidget(this);
  auto* line = new QHBoxLayout(outcome_);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(6);
  outcomeSymbol_ = new SymbolView("checkmark.circle.fill"_sym, 13, Palette::good, outcome_);
  outcomeText_ = Kit::label(QString(), 13, Theme::semibold, Palette::good, true, outcome_);
  line->addWidget(outcomeSymbol_, 0, Qt::AlignTop);
  line->addWidget(outcomeText_, 1);
  body()->addWidget(outcome_);

  // The signal tells only later changes, so the first refresh is called by hand: it sets the
  // button's state and hides the outcome line while the phase is idle.
  connect(&m_, &Maintenance::changed, this, &MaintenanceCard::refresh);
  refresh();
  // Nothing this machine can run: no card.
  if (m_.tasks().isEmpty()) hide();
}

void MaintenanceCard::refresh() {
  const Maintenance::Phase& ph = m_.phase();
  const bool running = ph.kind == Maintenance::Phase::running;
  button_->setTitle(running ? L("En cours…") : L("Lancer l'entretien"));
  button_->setEnabled(!running && m_.anySelected());
  // Boxes and tasks are paired by position, box 0 with task 0, so the runner's list must keep the
  // order it had when the rows were built; the double bound only stops reading past the shorter
  // list.
  for (qsizetype i = 0; i < boxes_.size() && i < m_.tasks().size(); ++i) boxes_[i]->setOn(m_.tasks()[i].selected);

  const bool done = ph.kind == Maintenance::Phase::done;
  const bool failed = ph.kind == Maintenance::Phase::failed;
  // While hidden, the line keeps its old text and colour, which the next done or failed phase
  // overwrites.
  outcome_->setVisible(done || failed);
  if (done || failed) {
    const QColor color = done ? Palette::good : Palette::warn;
    outcomeSymbol_->setSymbol(done ? "checkmark.circle.fill"_sym : "exclamationmark.triangle.fill"_sym);
    outcomeSymbol_->setColor(color);
    outcomeText_->setText(ph.message);
    Kit::setColor(outcomeText_, color);
  }
}
