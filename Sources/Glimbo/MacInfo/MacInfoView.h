#pragma once
// The information screen: the machine's picture, name and identifiers, then its processor and
// memory, storage and battery, temperatures and security, system and displays, network and
// Bluetooth, with the report to copy.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "Activity/ThermalReader.h"
#include "Core/Sections.h"
#include "Kit/KitPageBody.h"
#include "MacInfo/MacInfo.h"

class Card;
class FillBar;
class MacInfoModel;
class QVBoxLayout;
class SecondaryButton;
class SystemMonitor;
class TextLine;

class MacInfoView : public QWidget {
  Q_OBJECT
 public:
  MacInfoView(MacInfoModel& model, SystemMonitor& monitor, Section s = Section::about, QWidget* parent = nullptr);

  // Texts of the screen, computed from their inputs alone.
  static QString uptime(double seconds);
  static QList<MacInfo::Row> temperatureRows(const Temperatures& temps, ThermalState thermal, bool fromKernel = false);
  static QString batteryAdvice(int capacity);
  // The battery capacity shown: the description's when positive, else the reading's, else 0.
  static int batteryCapacity(const MacInfo& info);
  // Name and subtitle of the hero card from the marketing name.
  struct HeroName {
    QString name;
    QString subtitle;
  };
  static HeroName heroName(const QString& marketingName);
  // The serial as the hero card shows it.
  static QString serialText(const QString& serial, bool shown);
  // The live memory use: size, then the share of the total.
  static QString memoryUse(qint64 used, qint64 total);
  // Free and total disk bytes: the monitor's while it has them, else the description's.
  static std::pair<qint64, qint64> diskFigures(const MacInfo& info, qint64 monitorFree, qint64 monitorTotal);

  // The current page, for tests.
  QWidget* page() const { return body_.widget(); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void rebuild();
  void refreshLive();
  QWidget* header();
  QWidget* hero(const MacInfo& info);
  QWidget* storageCard(const MacInfo& info);
  QWidget* batteryCard(const MacInfo& info);
  QWidget* temperatureCard();
  QWidget* securityCard(const MacInfo& info);
  void fillTemperatures(Card* card);

  MacInfoModel& model_;
  SystemMonitor& monitor_;
  Section s_;
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody body_;
  // The parts that follow the monitor between two descriptions.
  QPointer<TextLine> memUsed_;
  QPointer<TextLine> diskFree_;
  QPointer<FillBar> diskBar_;
  QPointer<TextLine> uptimeValue_;
  QPointer<Card> temperatures_;
  QList<QString> shownTemps_;
};
