#pragma once
// The startup screen: login items, background agents with their health, and the programs that
// slowed the recent shutdowns, with the controls that change them.
#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

#include "Core/Sections.h"
#include "Kit/KitPageBody.h"
#include "Startup/StartupModel.h"

class Card;
class QVBoxLayout;

class StartupView : public QWidget {
  Q_OBJECT
 public:
  explicit StartupView(StartupModel& model, Section s = Section::startup, QWidget* parent = nullptr);

  struct Badge {
    QString text;
    QColor color;
    bool operator==(const Badge&) const = default;
  };
  static std::optional<Badge> badge(const BackgroundAgent& agent);
  // The line under an agent's name.
  static QString detail(const BackgroundAgent& agent);
  // How often an agent runs, from its interval in seconds.
  static QString every(qint64 seconds);
  // A login item's icon: its application's where one of the applications folders holds it.
  static QPixmap icon(const QString& name);
  // A login item's icon: its entry's own from the icon theme (or its file) where it names one.
  static QPixmap icon(const LoginItem& item);
  // A bundle-identifier-like name made readable ("com.foo.my-tool_helper" gives "My Tool Helper").
  static QString lisible(const QString& name);
  // Whether showing the screen loads the model again.
  static bool needsLoad(const std::optional<QDateTime>& lastScan, const QDateTime& now);

  bool showAllAgents() const { return showAllAgents_; }
  void setShowAllAgents(bool on);
  // "Voir les %@" / "Réduire": the other agents' rows open and close with a short ease-out.
  void flipAgents();
  static constexpr int foldMs = 200;
  // The current page, for tests.
  QWidget* page() const { return body_.widget(); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void rebuild();
  QWidget* loginCard();
  void addLoginOutcome(Card* card);
  QWidget* agentsCard();
  QWidget* agentRow(const BackgroundAgent& agent, bool problem);
  QWidget* shutdownCard();
  QWidget* culpritRow(const ShutdownCulprit& c);

  // What the page shows of the model; a change that leaves it equal keeps the page as it is.
  struct Shown {
    QList<LoginItem> loginItems;
    QList<BackgroundAgent> agents;
    bool loading = false, loginError = false, removeError = false, agentsError = false, stallsUnreadable = false;
    std::optional<QDateTime> lastScan;
    qint64 stalls = 0, stallsDecoded = 0;
    QList<ShutdownCulprit> culprits;
    bool stallsScanning = false, stallsScanned = false, showAll = false;
    std::optional<RemovedLogin> lastRemoved;
    std::optional<QString> loginBack, undoError;
    bool undoing = false;
    bool operator==(const Shown&) const = default;
  };
  Shown shown() const;
  void modelChanged();

  StartupModel& model_;
  Section s_;
  std::optional<Shown> shown_;
  bool showAllAgents_ = false;
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody body_;
  QWidget* others_ = nullptr;  // the other agents' rows, while shown
};
