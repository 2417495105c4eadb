#pragma once
// The activity page ("Bilan"): what the program has handled since it was installed, read from
// the journal: the mascot's level for the disk, the total handled, three tiles (health now and
// before the first optimisation, free space, cleanups) and the breakdown of the total.
#include <QList>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "Core/Journal.h"
#include "Kit/KitPageBody.h"

class QLabel;
class QVBoxLayout;
class SecondaryButton;
class StartupModel;
class SystemMonitor;
class ZibouNiveau;

class ActiviteVue : public QWidget {
  Q_OBJECT
 public:
  ActiviteVue(Journal& journal, SystemMonitor& monitor, StartupModel* startup, QWidget* parent = nullptr);

  // What the journal says, read as the journal screen reads it.
  using Sommes = JournalTotals;
  // Entries put back as a whole and entries of kind "restore" do not count.
  static QList<JournalEntry> actions(const QList<JournalEntry>& entries);
  // Reads the disk for the Trash part: call it when the journal changes or the page appears.
  static Sommes sommes(const QList<JournalEntry>& entries);
  // The top of the mascot's level from the disk's used fraction.
  static double niveau(double used);
  // The score before the first optimisation, when one was stored as an integer.
  static std::optional<int> premiereNote();

  const Sommes& affichees() const { return sommes_; }
  QLabel* titre() const { return titre_; }
  SecondaryButton* bouton() const { return bouton_; }
  ZibouNiveau* niveauVue() const { return niveau_; }
  // The text of a tile's value or detail, or a breakdown row's value, by its object name.
  QString texte(const QString& objectName) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void recompter();
  void rebuild();
  // What decides the page's layout: the page is built anew only when it changes.
  QString shape() const;

  Journal& journal_;
  SystemMonitor& monitor_;
  StartupModel* startup_;
  Sommes sommes_;
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody corps_;
  QLabel* titre_ = nullptr;
  SecondaryButton* bouton_ = nullptr;
  ZibouNiveau* niveau_ = nullptr;
};
