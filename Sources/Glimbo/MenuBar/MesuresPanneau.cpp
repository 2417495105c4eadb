#include "MenuBar/MesuresPanneau.h"

#include <QTimer>
#include <algorithm>

#include "Core/Clock.h"
#include "Core/Demo.h"
#include "Platform/Platform.h"

MesuresPanneau::Sources MesuresPanneau::Sources::system(const QString& sysRoot) {
  Sources s;
  s.batterie = [sysRoot] { return MesuresPanneau::batterie(sysRoot); };
  s.reseau = [sysRoot] { return MesuresPanneau::octetsReseau(sysRoot); };
  s.now = [] { return Clock::nowUtc(); };
  return s;
}

MesuresPanneau::MesuresPanneau(Sources sources, QObject* parent) : QObject(parent), src_(std::move(sources)) {}

bool MesuresPanneau::running() const { return minuteur_ && minuteur_->isActive(); }

void MesuresPanneau::demarrer() {
  lire();
  delete minuteur_;
  minuteur_ = new QTimer(this);
  minuteur_->setObjectName(QStringLiteral("panelMeasures"));
  connect(minuteur_, &QTimer::timeout, this, &MesuresPanneau::lire);
  minuteur_->start(intervalleMs);
}

void MesuresPanneau::arreter() {
  delete minuteur_;
  minuteur_ = nullptr;
  dernier_.reset();
}

void MesuresPanneau::lire() {
  if (Snapshot::active && Demo::active) {
    // Demonstration pictures show the sample laptop's battery, as its information screen does;
    // the real-data run shows what this machine reads (a battery it does not have would be a
    // claim nothing was read for).
    batterie_ = Batterie{Demo::batteryCharge, Demo::batteryCharging};
    envoi_ = 6000.0;
    reception_ = 8000.0;
    Q_EMIT changed();
    return;
  }
  batterie_ = src_.batterie ? src_.batterie() : std::nullopt;
  const Platform::NetworkTotals t = src_.reseau ? src_.reseau() : Platform::NetworkTotals{};
  const QDateTime now = src_.now ? src_.now() : Clock::nowUtc();
  if (dernier_) {
    // Readings closer than half a second are taken as half a second apart (no burst of noise).
    const double elapsed = std::max(0.5, double(dernier_->quand.msecsTo(now)) / 1000.0);
    // A total that fell (an interface went down, a counter was reset) gives 0 for this interval.
    envoi_ = t.sent < dernier_->envoye ? 0.0 : double(t.sent - dernier_->envoye) / elapsed;
    reception_ = t.received < dernier_->recu ? 0.0 : double(t.received - dernier_->recu) / elapsed;
  }
  dernier_ = Releve{now, t.sent, t.received};
  Q_EMIT changed();
}

std::optional<MesuresPanneau::Batterie> MesuresPanneau::batterie(const QString& sysRoot) {
  const std::optional<Platform::BatteryFacts> b = Platform::battery(sysRoot);
  if (!b || !b->charge) return std::nullopt;
  Batterie out;
  out.niveau = std::clamp(*b->charge, 0, 100);
  out.enCharge = b->charging || Platform::onExternalPower(sysRoot);
  return out;
}

Platform::NetworkTotals MesuresPanneau::octetsReseau(const QString& sysRoot) {
  return Platform::networkTotals(sysRoot);
}
