#pragma once
// The two measures only the tray panel shows: the internal battery and the network rates. They
// are sampled every 2 seconds while the panel is on screen and not at all otherwise.
#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

#include "Platform/Machine.h"

class QTimer;

class MesuresPanneau : public QObject {
  Q_OBJECT
 public:
  struct Batterie {
    int niveau = 0;         // percent, truncated
    bool enCharge = false;  // charging, or on external power
    bool operator==(const Batterie&) const = default;
  };
  struct Releve {
    QDateTime quand;
    quint64 envoye = 0;
    quint64 recu = 0;
  };
  // Where the readings come from; the live sources read this machine, tests pass fakes.
  struct Sources {
    std::function<std::optional<Batterie>()> batterie;
    std::function<Platform::NetworkTotals()> reseau;
    std::function<QDateTime()> now;
    static Sources system(const QString& sysRoot = QStringLiteral("/sys"));
  };

  explicit MesuresPanneau(Sources sources = Sources::system(), QObject* parent = nullptr);

  const std::optional<Batterie>& batterie() const { return batterie_; }
  double envoi() const { return envoi_; }          // bytes sent per second
  double reception() const { return reception_; }  // bytes received per second
  const std::optional<Releve>& dernier() const { return dernier_; }
  bool running() const;

  // First reading now, then one every 2 seconds.
  void demarrer();
  // Stops the readings; the figures keep what they last showed.
  void arreter();
  // One sampling step.
  void lire();

  // The internal battery of the machine under `sysRoot`, or none.
  static std::optional<Batterie> batterie(const QString& sysRoot);
  // Bytes sent and received so far (every interface that is up, loopback aside).
  static Platform::NetworkTotals octetsReseau(const QString& sysRoot);

  static constexpr int intervalleMs = 2000;

 Q_SIGNALS:
  void changed();

 private:
  Sources src_;
  std::optional<Batterie> batterie_;
  double envoi_ = 0;
  double reception_ = 0;
  QTimer* minuteur_ = nullptr;
  std::optional<Releve> dernier_;
};
