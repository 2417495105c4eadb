/*
 * Builds the machine information page from the model's description and the monitor's live figures.
 * While the model has no description the page holds a loading card; once there is one, it holds
 * the hero card and pairs of detail cards. A change in the model rebuilds the whole page, whereas
 * a change in the monitor rewrites only memory, disk, uptime and temperatures in widgets that the
 * last rebuild remembered through guarded pointers. The card builders that record those pointers
 * are meant to run inside a rebuild, because they parent their widgets to the current page body.
 * The static functions turn raw figures into display text and touch no member state.
 */
#include "MacInfo/MacInfoView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "Activity/SystemMonitor.h"
#include "Core/Demo.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Kit/Icons.h"
#include "Kit/Kit.h"
#include "MacInfo/MacInfoKit.h"
#include "MacInfo/MacInfoModel.h"
#include "MacInfo/MacInfoReader.h"

using namespace MacInfoKit;

namespace {
// Gives back the new widget and, through out, its layout, so callers can go on adding to the row.
// Margins are zero, so the row lines up with its neighbours. With a null parent, as in header, the
// caller owns the widget until it gives it a parent.
QWidget* hbox(QWidget* parent, int spacing, QHBoxLayout** out) {
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  *out = row;
  return w;
}

// Looks the value label up by object name among the row's descendants. If the name does not match,
// the result is null and refreshLive skips that figure without any error, so the string must stay
// the same as the one the rows are built with.
TextLine* valueOf(QWidget* row) { return row->findChild<TextLine*>(QStringLiteral("rowValue")); }

// Rounds to a whole degree first, halves away from zero: 41.5 is written "42 °C".
QString temperature(double celsius) { return QString::number(MacInfoRead::rounded(celsius)) + QStringLiteral(" °C"); }
}  // namespace

// Both references are kept and read again at every refresh, so the model and the monitor must
// outlive the view. The scroll page has to exist before body_ takes it as holder, and body_ needs
// its holder before the first rebuild. That rebuild is called directly so the page has content
// before either object signals a change.
MacInfoView::MacInfoView(MacInfoModel& model, SystemMonitor& monitor, Section s, QWidget* parent)
    : QWidget(parent), model_(model), monitor_(monitor), s_(s) {
  setObjectName(QStringLiteral("macInfoView"));
  Theme::applyDark(this);
  page_ = Kit::scrollPage(this);
  body_.setHolder(page_);
  connect(&model_, &MacInfoModel::changed, this, &MacInfoView::rebuild);
  connect(&monitor_, &SystemMonitor::changed, this, &MacInfoView::refreshLive);
  rebuild();
}

void MacInfoView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimized window
  // returns. Only a show made by the application itself asks the model to load.
  if (!e->spontaneous()) model_.load();
}

// ---- Texts ----

QString MacInfoView::uptime(double seconds) { return SystemMonitor::uptimeText(seconds); }

// A missing reading drops its own row, except the chip's, which is replaced by a row saying the
// sensors are unavailable. The other readings do not depend on the chip: with only a battery at
// 31.2, the rows are sensors unavailable, battery "31 °C", then the system's state. The state row
// is added in every case, so the list has at least two rows.
QList<MacInfo::Row> MacInfoView::temperatureRows(const Temperatures& t, ThermalState thermal, bool fromKernel) {
  QList<MacInfo::Row> rows;
  if (!t.chip) rows << MacInfo::Row(L("Capteurs"), L("Indisponibles sur ce Mac"));
  // The label is chosen from the exact temperature, not the rounded one, and put in lower case
  // because it follows the figure in the same line.
  if (t.chip) rows << MacInfo::Row(L("Puce"), temperature(*t.chip) + QStringLiteral(" \u00B7 ") + Temperatures::label(*t.chip).toLower());
  if (t.chipMax) rows << MacInfo::Row(L("Cœur le plus chaud"), temperature(*t.chipMax));
  if (t.battery) rows << MacInfo::Row(L("Batterie"), temperature(*t.battery));
  if (t.ssd) rows << MacInfo::Row(L("Disque (SSD)"), temperature(*t.ssd));
  QString value;
  bool good = true;
  // Only the serious and critical states lower good. An unknown state has its own wording but
  // keeps good true.
  switch (thermal) {
    case ThermalState::nominal: value = L("Normal"); break;
    case ThermalState::fair: value = L("Un peu chaud"); break;
    case ThermalState::serious: value = L("Chaud : la puce est ralentie"); good = false; break;
    case ThermalState::critical: value = L("Critique : la puce est ralentie"); good = false; break;
    default: value = L("Inconnu"); break;
  }
  // Here the verdict is the kernel's (throttling), not another system's.
  rows << MacInfo::Row(fromKernel ? L("État selon le système") : L("État selon macOS"), value, good);
  return rows;
}

QString MacInfoView::batteryAdvice(int capacity) {
  // The limit is strict: 79 gets the sentence about a worn battery, 80 gets the neutral one.
  if (capacity < 80)
    return L("Ta batterie ne tient plus que %@ % de sa charge d'origine. Apple conseille de la remplacer sous 80 %.", capacity);
  return L("Capacité de %@ % par rapport au neuf. Apple conseille un remplacement sous 80 % ou après 1 000 cycles.", capacity);
}

// The check on designCapacity prevents a division by zero, and the conversion to double keeps the
// fraction until rounding: 4300 out of 5000 gives 86. The result is not capped, so a battery
// measured above its design, 5100 out of 5000, gives 102. Zero means that neither source had a
// figure.
int MacInfoView::batteryCapacity(const MacInfo& info) {
  if (info.batteryMaxCapacity > 0) return info.batteryMaxCapacity;
  if (info.batteryHealth && info.batteryHealth->designCapacity > 0)
    return int(MacInfoRead::rounded(double(info.batteryHealth->maxCapacity) / info.batteryHealth->designCapacity * 100.0));
  return 0;
}

// Cuts at the first opening bracket. "MacBook Pro (14 pouces, 2023)" gives the name "MacBook Pro"
// and the subtitle "14 pouces · 2023". A name without a bracket comes back trimmed, with an empty
// subtitle, and hero then leaves the subtitle line out.
MacInfoView::HeroName MacInfoView::heroName(const QString& marketingName) {
  const qsizetype open = marketingName.indexOf(u'(');
  QStringList pieces;
  if (open < 0) pieces << marketingName;
  else pieces << marketingName.left(open) << marketingName.mid(open + 1);
  // Drops empty halves, so "iMac (" yields one piece and no subtitle. If nothing is left, the
  // input is returned as it came.
  pieces.removeAll(QString());
  if (pieces.isEmpty()) return {marketingName, {}};
  HeroName h;
  h.name = pieces.at(0);
  while (!h.name.isEmpty() && (h.name.front() == u' ' || h.name.front() == u'\t')) h.name.remove(0, 1);
  while (!h.name.isEmpty() && (h.name.back() == u' ' || h.name.back() == u'\t')) h.name.chop(1);
  if (pieces.size() == 2) {
    h.subtitle = pieces.at(1);
    h.subtitle.remove(u')');
    h.subtitle.replace(QStringLiteral(", "), QStringLiteral(" \u00B7 "));
  }
  return h;
}

// The mask has one bullet per character but at least ten: a serial of 12 characters gives 12
// bullets, one of 7 gives 10. A short serial therefore does not show its length while hidden.
QString MacInfoView::serialText(const QString& serial, bool shown) {
  if (shown) return shownValue(serial);
  return QString(qMax<qsizetype>(10, serial.size()), QChar(0x2022));
}

QString MacInfoView::memoryUse(qint64 used, qint64 total) {
  // A total of zero counts as 1, so the page can be built before the monitor has a total without
  // dividing by zero. With 6 used out of 16 the share is 37.5, written as 38.
  const qint64 share = MacInfoRead::rounded(double(used) / double(qMax<qint64>(total, 1)) * 100.0);
  return Fmt::bytes(used, true) + QStringLiteral(" \u00B7 ") + MacInfoRead::percent(share);
}

// Both figures come from the same source, so a free size is not set against another source's
// total. The choice rests on the free size alone: a monitor value of 0 counts as no reading and
// selects the description's pair.
std::pair<qint64, qint64> MacInfoView::diskFigures(const MacInfo& info, qint64 monitorFree, qint64 monitorTotal) {
  if (monitorFree > 0) return {monitorFree, monitorTotal};
  return {info.ssdFree, info.ssdTotal};
}

// ---- Page ----

QWidget* MacInfoView::header() {
  QHBoxLayout* row = nullptr;
  QWidget* w = hbox(nullptr, 8, &row);
  // The label and icon are read from the model once, here. The switch to the copied state and back
  // shows only when the page is rebuilt.
  auto* copy = new SecondaryButton(model_.copied() ? L("Copié") : L("Copier les infos"),
                                   model_.copied() ? "checkmark"_sym : "doc.on.clipboard"_sym, {},
                                   [this] { model_.copyReport(); }, w);
  copy->setObjectName(QStringLiteral("copyReport"));
  row->addWidget(copy);
  // The maker's warranty page has no counterpart here: the serial is copied from the hero card.
  return w;
}

// Recreates every widget of the page, so the live pointers must be set again by the builders on
// the way. When there is no description they are not set, which is why refreshLive checks for one
// first. The header is built without a parent and receives one here.
void MacInfoView::rebuild() {
  body_.rebuild(18, [this](QVBoxLayout* col) {
    QWidget* trailing = header();
    trailing->setParent(body_.widget());
    col->addWidget(new SectionHeader(s_, trailing, body_.widget()));

    const std::optional<MacInfo>& info = model_.info();
    if (!info) {
      auto* card = new Card(20, false, body_.widget());
      card->setObjectName(QStringLiteral("loadingCard"));
      card->addWidget(new ScanningView(L("Je lis la fiche de ton Mac…"), card));
      col->addWidget(card);
    } else {
      const MacInfo& i = *info;
      col->addWidget(hero(i));

      // The card is the processor's here: its row names the model.
      QList<MacInfo::Row> chipRows{{i.fromKernel ? L("Modèle") : L("Processeur"), i.chip}, {L("Cœurs"), i.cpuCores}};
      // A graphics row without a value is left out for the kernel's description, but kept for the
      // reporter's.
      if (!i.fromKernel || !i.gpuCores.isEmpty()) chipRows << MacInfo::Row(L("Graphisme"), i.gpuCores);
      Card* chip = card("cpu"_sym, L("Puce"), chipRows, body_.widget());
      chip->setObjectName(QStringLiteral("chipCard"));
      QList<MacInfo::Row> memoryRows{{L("Mémoire vive"), i.memory}};
      // The kernel does not tell the memory's type to an ordinary user.
      if (!i.fromKernel || !i.memoryType.isEmpty()) memoryRows << MacInfo::Row(L("Type"), i.memoryType);
      memoryRows << MacInfo::Row(L("Utilisée"), memoryUse(monitor_.memUsed(), monitor_.memTotal()));
      Card* memory = card("memorychip"_sym, L("Mémoire"), memoryRows, body_.widget());
      memory->setObjectName(QStringLiteral("memoryCard"));
      // Takes the last row because the live use was appended last to memoryRows. A row added after
      // it would receive the memory text at the next refresh.
      memUsed_ = valueOf(memory->findChildren<QWidget*>(QStringLiteral("infoRow")).constLast());
      col->addWidget(pair(chip, memory, body_.widget()));

      // Both branches must set this, since it is the card placed beside storage.
      QWidget* power = nullptr;
      if (i.hasBattery) {
        power = batteryCard(i);
      } else {
        power = card("bolt"_sym, L("Alimentation"),
                     {{L("Batterie"), i.fromKernel ? L("Aucune (ordinateur de bureau)") : L("Aucune (Mac de bureau)")}}, body_.widget());
        power->setObjectName(QStringLiteral("powerCard"));
      }
      col->addWidget(pair(storageCard(i), power, body_.widget()));
      // C++ does not fix which of the two cards is built first, so neither builder may rely on the
      // other having run.
      col->addWidget(pair(temperatureCard(), securityCard(i), body_.widget()));

      Card* sys = emptyCard("gearshape.2"_sym, L("Système et écrans"), 10, body_.widget());
      sys->setObjectName(QStringLiteral("systemCard"));
      // Here the system is not the one the label would name: its own name and version stand there.
      // Name and kernel are read as words: too long, they go on to another line, never cut.
      sys->addWidget(wholeRow({i.fromKernel ? L("Système") : QStringLiteral("macOS"),
                               QString(i.macOS).remove(QStringLiteral("macOS "))}, sys));
      if (!i.kernel.isEmpty()) sys->addWidget(wholeRow({L("Noyau"), i.kernel}, sys));
      QWidget* uptimeRow = row({L("Allumé depuis"), uptime(monitor_.uptime())}, sys);
      uptimeValue_ = valueOf(uptimeRow);
      sys->addWidget(uptimeRow);
      sys->addWidget(row({L("Firmware"), i.firmware}, sys));
      for (const MacInfo::Row& r : i.displays) sys->addWidget(row(r, sys));
      // Works on a copy, because the Bluetooth rows are appended to it and the model's description
      // must stay as it is.
      QList<MacInfo::Row> net = i.network;
      if (i.bluetooth.isEmpty()) net << MacInfo::Row(QStringLiteral("Bluetooth"), L("Aucun appareil"));
      else net << i.bluetooth;
      Card* network = card("antenna.radiowaves.left.and.right"_sym, L("Réseau et Bluetooth"), net, body_.widget());
      network->setObjectName(QStringLiteral("networkCard"));
      col->addWidget(pair(sys, network, body_.widget()));
    }
    // Takes up the spare height, so the cards stay together at the top when the page is taller
    // than its content.
    col->addStretch(1);
  });
}

// Writes into the existing widgets, so a monitor tick does not rebuild the page. Each pointer is
// tested because a QPointer turns null when its widget is deleted.
void MacInfoView::refreshLive() {
  if (!model_.info()) return;
  if (memUsed_) memUsed_->setText(memoryUse(monitor_.memUsed(), monitor_.memTotal()));
  if (uptimeValue_) uptimeValue_->setText(uptime(monitor_.uptime()));
  const auto [free, total] = diskFigures(*model_.info(), monitor_.diskFree(), monitor_.diskTotal());
  // The bar shows the used part: 200 free out of 500 gives 0.6. An unknown total gives an empty
  // bar instead of a division by zero. storageCard uses the same formula for the first value, and
  // the two must agree or the bar would jump at the first refresh.
  if (diskBar_) diskBar_->setShare(total > 0 ? 1.0 - double(free) / double(total) : 0.0);
  if (diskFree_) diskFree_->setText(L("%@ sur %@", Fmt::bytes(free), Fmt::bytes(total)));
  if (temperatures_) fillTemperatures(temperatures_);
}

QWidget* MacInfoView::hero(const MacInfo& i) {
  auto* card = new Card(22, false, body_.widget());
  card->setObjectName(QStringLiteral("heroCard"));
  QHBoxLayout* row = nullptr;
  QWidget* w = hbox(card, 24, &row);
  // The demonstration shows its own machine, drawn, whatever icon theme this system has.
  const QPixmap image = Demo::active ? QPixmap() : Icons::computer(i.laptop);
  auto* picture = new MachinePicture(i.laptop, image, w);
  picture->setFixedSize(104, 104);
  row->addWidget(picture, 0, Qt::AlignVCenter);

  auto* textCol = new QWidget(w);
  auto* col = new QVBoxLayout(textCol);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(3);
  const HeroName names = heroName(i.marketingName);
  auto* name = new TextLine(names.name, Theme::font(17, Theme::semibold), Qt::white, Qt::ElideRight, textCol);
  name->setObjectName(QStringLiteral("heroName"));
  col->addWidget(name);
  if (!names.subtitle.isEmpty()) {
    auto* sub = Kit::label(names.subtitle, 13, Theme::regular, Palette::textSoft, false, textCol);
    sub->setObjectName(QStringLiteral("heroSubtitle"));
    col->addWidget(sub);
  }
  auto* computer = Kit::label(i.computerName, 13, Theme::regular, Palette::textFaint, false, textCol);
  computer->setObjectName(QStringLiteral("computerName"));
  col->addWidget(computer);
  col->addSpacing(10);

  // Makes one identifier line. The fixed label width makes the values start at the same place on
  // each line, and the fixed height keeps the serial's line, which also holds buttons, as tall as
  // the others.
  const auto idLine = [&](const QString& label, int spacing, QHBoxLayout** out) {
    QWidget* line = hbox(textCol, spacing, out);
    line->setFixedHeight(24);
    auto* l = Kit::label(label, 13, Theme::regular, Palette::textSoft, false, line);
    l->setFixedWidth(118);
    (*out)->addWidget(l, 0, Qt::AlignVCenter);
    return line;
  };
  // Without a serial there is nothing to mask, reveal or copy: no row.
  if (!i.serial.isEmpty()) {
    QHBoxLayout* serialRow = nullptr;
    QWidget* serial = idLine(L("Numéro de série"), 6, &serialRow);
    auto* serialValue = new QLabel(serial);
    serialValue->setObjectName(QStringLiteral("serialValue"));
    // QLabel otherwise guesses the format from the content; plain text makes it show the serial's
    // characters literally.
    serialValue->setTextFormat(Qt::PlainText);
    serialValue->setText(serialText(i.serial, model_.showSerial()));
    serialValue->setFont(monoFont());
    Kit::setColor(serialValue, Qt::white);
    serialRow->addWidget(serialValue, 0, Qt::AlignVCenter);
    // The icon and tooltip describe what a press will do, so they are the reverse of the present
    // state. The handler asks the model again when pressed instead of using this copy.
    const bool shown = model_.showSerial();
    auto* eye = iconButton(shown ? "eye.slash"_sym : "eye"_sym, shown ? L("Masquer") : L("Afficher"),
                           [this] { model_.setShowSerial(!model_.showSerial()); }, serial);
    eye->setObjectName(QStringLiteral("serialEye"));
    serialRow->addWidget(eye, 0, Qt::AlignVCenter);
    auto* copy = iconButton("doc.on.doc"_sym, L("Copier le numéro de série"), [this] { model_.copySerial(); }, serial);
    copy->setObjectName(QStringLiteral("copySerial"));
    serialRow->addWidget(copy, 0, Qt::AlignVCenter);
    serialRow->addStretch(1);
    col->addWidget(serial);
  }

  // Deduction turns the two literals, which differ in length, into const char*. Both tuples then
  // have the same type, which the braced list requires.
  for (const auto& [label, value, objName] : {std::tuple{L("Référence"), i.modelNumber, "modelNumber"},
                                               std::tuple{L("Identifiant"), i.modelIdentifier, "modelIdentifier"}}) {
    QHBoxLayout* r = nullptr;
    QWidget* line = idLine(label, 0, &r);
    QLabel* m = mono(value, line);
    m->setObjectName(QString::fromLatin1(objName));
    r->addWidget(m, 0, Qt::AlignVCenter);
    r->addStretch(1);
    col->addWidget(line);
  }
  row->addWidget(textCol, 1, Qt::AlignVCenter);
  card->addWidget(w);
  return card;
}

QWidget* MacInfoView::storageCard(const MacInfo& i) {
  Card* c = emptyCard("internaldrive"_sym, L("Stockage"), 10, body_.widget());
  c->setObjectName(QStringLiteral("storageCard"));
  // Uses the monitor's figures if it already has them, so the card is current from the start. The
  // bar and the free-space value are remembered for refreshLive.
  const auto [free, total] = diskFigures(i, monitor_.diskFree(), monitor_.diskTotal());
  diskBar_ = new FillBar(total > 0 ? 1.0 - double(free) / double(total) : 0.0, c);
  auto* barBox = new QWidget(c);
  auto* barLine = new QVBoxLayout(barBox);
  barLine->setContentsMargins(0, 0, 0, 2);
  barLine->addWidget(diskBar_);
  c->addWidget(barBox);
  c->addWidget(row({L("Disque"), i.ssdName}, c));
  QWidget* freeRow = row({L("Libre"), L("%@ sur %@", Fmt::bytes(free), Fmt::bytes(total))}, c);
  diskFree_ = valueOf(freeRow);
  c->addWidget(freeRow);
  // The drive's own health test has no counterpart in what the kernel tells.
  if (!i.fromKernel)
    c->addWidget(i.ssdVerified ? row({L("Santé"), L("Vérifiée"), true}, c) : row({L("Santé"), i.ssdSmart, false}, c));
  return c;
}

// Works with or without the detailed battery reading. With it, cycles, failure state, temperature
// and advice come from that reading; otherwise the description's own cycles and condition are used
// and the advice is worked out from the capacity.
QWidget* MacInfoView::batteryCard(const MacInfo& i) {
  Card* c = emptyCard(i.charging ? "battery.100.bolt"_sym : "battery.75"_sym, L("Batterie"), 12, body_.widget());
  c->setObjectName(QStringLiteral("batteryCard"));
  const int capacity = batteryCapacity(i);
  QHBoxLayout* line = nullptr;
  QWidget* w = hbox(c, 18, &line);
  line->addWidget(new CapacityRing(capacity, w), 0, Qt::AlignVCenter);
  auto* details = new QWidget(w);
  auto* rows = new QVBoxLayout(details);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  const std::optional<BatteryHealth>& h = i.batteryHealth;
  QString charge = MacInfoRead::percent(i.batteryCharge);
  if (i.charging) charge += QStringLiteral(" \u00B7 ") + L("en charge");
  rows->addWidget(row({L("Capacité par rapport au neuf"), MacInfoRead::percent(capacity)}, details));
  rows->addWidget(row({L("Charge"), charge}, details));
  // Without a detailed reading the planned count is taken as 1000, the same number that
  // batteryAdvice quotes.
  rows->addWidget(row({L("Cycles"), h ? L("%@ sur %@ prévus", Fmt::count(h->cycles), Fmt::count(h->designCycles))
                                      : L("%@ sur %@ prévus", Fmt::count(i.batteryCycles), Fmt::count(1000))},
                      details));
  // A reported failure takes precedence over the condition text.
  rows->addWidget(row({L("État"), h && h->failure ? L("Réparation conseillée") : i.batteryCondition}, details));
  if (h && h->temperature)
    rows->addWidget(row({L("Température"), L("%@ °C", MacInfoRead::rounded(*h->temperature))}, details));
  line->addWidget(details, 1, Qt::AlignVCenter);
  c->addWidget(w);
  QString advice = h ? h->advice() : batteryAdvice(capacity);
  // Compares the exact temperature, while the row above shows it rounded: at 35.4 the row says 35
  // and the warning still appears.
  if (h && h->temperature && *h->temperature > 35.0)
    advice += u' ' + L("Elle est chaude en ce moment : évite de la charger au soleil ou sous une couverture.");
  auto* note = Kit::label(advice, 13, Theme::regular, Palette::textFaint, true, c);
  note->setObjectName(QStringLiteral("batteryAdvice"));
  c->addWidget(note);
  return c;
}

// Called for a new card and at each monitor change, so it leaves the rows alone when their texts
// are the same as last time. A chip going from 41.2 to 41.4 still reads 41 and, if its label is
// unchanged too, causes no rebuild.
void MacInfoView::fillTemperatures(Card* c) {
  const bool fromKernel = model_.info() && model_.info()->fromKernel;
  const QList<MacInfo::Row> rows = temperatureRows(monitor_.temps(), monitor_.thermal(), fromKernel);
  QList<QString> texts;
  // The separator keeps label and value apart in the comparison key. The good flag is not part of
  // it, but each state's wording already implies the flag.
  for (const MacInfo::Row& r : rows) texts << r.label + u'\x1f' + r.value;
  // The row count is checked as well, so matching texts do not leave a card empty if its rows are
  // not there.
  if (texts == shownTemps_ && c->findChildren<QWidget*>(QStringLiteral("infoRow")).size() == rows.size()) return;
  shownTemps_ = texts;
  // deleteLater waits for the event loop, so old rows are hidden and taken out of the layout
  // first; otherwise they would share the card with the new ones for a moment.
  for (QWidget* old : c->findChildren<QWidget*>(QStringLiteral("infoRow"), Qt::FindDirectChildrenOnly)) {
    old->hide();
    c->body()->removeWidget(old);
    old->deleteLater();
  }
  for (const MacInfo::Row& r : rows) c->addWidget(row(r, c));
}

QWidget* MacInfoView::temperatureCard() {
  Card* c = emptyCard("thermometer.medium"_sym, L("Températures"), 10, body_.widget());
  c->setObjectName(QStringLiteral("temperatureCard"));
  temperatures_ = c;
  // The new card has no rows yet, so the texts remembered from the previous card must not count as
  // already shown.
  shownTemps_.clear();
  fillTemperatures(c);
  return c;
}

// Rows are plain except a firewall row judged not good when the model can turn the firewall on:
// that one is drawn by hand with a warning symbol and a button. The firewall is recognized by its
// translated label, so the description's row must use the same wording in the same language.
QWidget* MacInfoView::securityCard(const MacInfo& i) {
  Card* c = emptyCard("lock.shield"_sym, L("Sécurité"), 10, body_.widget());
  c->setObjectName(QStringLiteral("securityCard"));
  const QString firewall = L("Pare-feu");
  for (const MacInfo::Row& r : i.security) {
    if (r.label != firewall || r.good != false || !model_.canEnableFirewall()) {
      c->addWidget(row(r, c));
      continue;
    }
    QHBoxLayout* line = nullptr;
    QWidget* w = hbox(c, 12, &line);
    w->setObjectName(QStringLiteral("firewallLine"));
    line->addWidget(Kit::label(r.label, 13, Theme::regular, Palette::textSoft, false, w), 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(new SymbolView("exclamationmark.circle.fill"_sym, 13, Palette::warn, w), 0, Qt::AlignVCenter);
    line->addWidget(Kit::label(r.value, 13, Theme::regular, Qt::white, false, w), 0, Qt::AlignVCenter);
    // The ellipsis stands for a request in progress. It is read when the card is built, so it
    // appears and goes away with a rebuild.
    auto* on = new SecondaryButton(model_.firewallBusy() ? QStringLiteral("\u2026") : L("Activer"), "shield.lefthalf.filled"_sym,
                                   {}, [this] { model_.enableFirewall(); }, w);
    on->setObjectName(QStringLiteral("enableFirewall"));
    on->setToolTip(L("Bloque les connexions entrantes non autorisées. Ton mot de passe administrateur te sera demandé."));
    line->addWidget(on, 0, Qt::AlignVCenter);
    c->addWidget(w);
    // The switch is back as it was: say why, or the press would seem to have done nothing.
    if (const std::optional<Platform::AdminOutcome>& miss = model_.firewallMiss(); miss && !model_.firewallBusy()) {
      // Only a cancelled password request has its own sentence; every other recorded outcome gets
      // the general failure text.
      const QString why = *miss == Platform::AdminOutcome::cancelled
                              ? L("Pare-feu laissé désactivé : tu as annulé la demande de mot de passe.")
                              : L("Le pare-feu n'a pas pu être activé.");
      // Added to the card rather than to the firewall line, so the explanation sits below it and
      // can wrap over the card's width.
      auto* note = Kit::label(why, 12, Theme::regular, Palette::warn, true, c);
      note->setObjectName(QStringLiteral("firewallNote"));
      c->addWidget(note);
    }
  }
  return c;
}
