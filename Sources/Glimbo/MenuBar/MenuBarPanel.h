#pragma once
// The tray item's panel: a compact dashboard with the mascot, the health score and its word,
// four measure tiles, the network rates, the two heaviest applications and three buttons.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "Core/Sections.h"
#include "Kit/Decor.h"

class QLabel;
class QVBoxLayout;
class ActivityModel;
class MesuresPanneau;
class StartupModel;
class SystemMonitor;
class TextLine;
class ZibouState;
class ZibouView;

// One measure tile: picture, title, optional right-hand figure, value line, optional button.
class PanelTile : public QWidget {
  Q_OBJECT
 public:
  PanelTile(const QString& objet, const QString& titre, const std::optional<QString>& geste = std::nullopt,
            std::function<void()> action = {}, QWidget* parent = nullptr);
  void set(const QString& valeur, const std::optional<QString>& droite, bool alerte);

  QString valeur() const;
  std::optional<QString> droite() const;
  bool alerte() const { return alerte_; }
  QColor valeurColor() const;
  QColor droiteColor() const;
  QAbstractButton* bouton() const { return bouton_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString objet_;
  QWidget* slot_;  // where the picture is drawn; the picture overflows it a little
  QLabel* droite_;
  QLabel* valeur_;
  QAbstractButton* bouton_ = nullptr;
  bool alerte_ = false;
};

class MenuBarPanel : public FondRose {
  Q_OBJECT
 public:
  // What the panel's buttons do; supplied by the tray item.
  struct Actions {
    std::function<void(std::optional<Section>)> open;  // bring the main window (on a screen)
    std::function<void()> settings;
    std::function<void()> quit;
    // The speed screen's model: the memory tile opens that screen on its memory tab.
    ActivityModel* activity = nullptr;
  };
  // The health score out of 100, or none while it cannot be computed; set by the application.
  using ScoreProvider = std::function<std::optional<int>()>;
  static void setScoreProvider(ScoreProvider provider);
  static const ScoreProvider& scoreProvider();

  // The panel owns `mesures`; null: it makes its own, reading this machine.
  MenuBarPanel(SystemMonitor& monitor, StartupModel& startup, ZibouState& zibou, Actions actions,
               MesuresPanneau* mesures = nullptr, QWidget* parent = nullptr);

  static constexpr int largeur = 390;

  // The state word of a score.
  static QString etat(int score);
  // An uptime, in the one form every screen shows it ("23 min", "5 h 12 min", "2 j 3 h").
  static QString duree(double seconds);
  // A rate in bytes per second as "1,2 Ko/s".
  static QString debit(double bytesPerSecond);
  // A whole percentage: "63 %" in French, "63%" in English.
  static QString pourcentage(qint64 n);

  // The "Libérer" action: the main window, on that screen.
  void ouvrir(Section section);
  // The memory tile's "Libérer": the speed screen, on its memory tab.
  void ouvrirMemoire();
  MesuresPanneau& mesures() const { return *mesures_; }
  std::optional<int> score() const { return score_; }
  // The header's title line as shown ("Santé du Mac : Correcte") and the state word's colour.
  QString titre() const;
  QColor etatColor() const;
  // Reads every figure again.
  void refresh();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QWidget* header();
  QWidget* networkCard();
  QWidget* appsCard();
  QWidget* footer();
  void refreshApps();

  SystemMonitor& monitor_;
  StartupModel& startup_;
  ZibouState& zibou_;
  Actions actions_;
  MesuresPanneau* mesures_;
  std::optional<int> score_;

  ZibouView* mascot_ = nullptr;
  QWidget* title_ = nullptr;
  QWidget* scoreView_ = nullptr;
  PanelTile* disk_ = nullptr;
  PanelTile* memory_ = nullptr;
  PanelTile* cpu_ = nullptr;
  PanelTile* battery_ = nullptr;
  PanelTile* uptime_ = nullptr;
  QLabel* up_ = nullptr;
  QLabel* down_ = nullptr;
  QVBoxLayout* appRows_ = nullptr;
  QString appsShown_;
};
