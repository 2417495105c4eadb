#pragma once
// The optimisation screen, the first one the main window shows: the analysis and its checklist
// (through BilanVue), the run as it goes, and the result with its before and after and the
// follow-ups (make permanent, undo, restart, analyse again).
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "Health/BilanVue.h"
#include "Health/Boost.h"
#include "Kit/KitPageBody.h"

class QVBoxLayout;
class QVariantAnimation;
class SecondaryButton;
class SystemMonitor;
class ZibouNiveau;

class BoostView : public QWidget {
  Q_OBJECT
 public:
  // F5: the plan or a run's result is analysed anew (the analysis screen, as on the first visit).
  Q_INVOKABLE void readAgain();
  BoostView(Boost& b, SystemMonitor& monitor, const BilanModeles& m, QWidget* parent = nullptr);

  // ---- Derived values ----
  // The top of the mascot's level from the disk's used fraction (0.6125: no level; 0.27: full).
  static double niveau(double used);
  // The level at the stages that show it.
  static double y(const Boost& b, const SystemMonitor& monitor);
  // Bytes the last run gave back.
  static qint64 gain(const Boost& b);
  static QString titreFin(qint64 gain);
  struct Comparaison {
    QString label, avant, apres;
    bool mieux = false;
    bool operator==(const Comparaison&) const = default;
  };
  static QList<Comparaison> comparaisons(const Mesure& a, const Mesure& p);
  struct Suite {
    enum Kind { vider, restaurer, redemarrer } kind;
    QString titre, texte, bouton;
  };
  static QList<Suite> suites(const Boost& b, const SystemMonitor& monitor);
  // What an undo brought back, what could not come back, and what the run removed for good.
  static QString texteRetour(const Boost::Retour& r);

  // The question before emptying what the run moved (a sheet over the screen); tests may answer
  // it themselves, at once or later.
  using Demande = std::function<void(qint64 bytes, std::function<void(bool)> answer)>;
  void setDemande(Demande demande) { demande_ = std::move(demande); }
  void confirmerVider();

  // ---- Parts, for tests ----
  Boost::Etape etapeMontree() const { return montree_; }
  QWidget* etage() const { return etage_.widget(); }
  BilanVue* bilan() const;
  ZibouNiveau* niveauVue() const { return niveau_; }
  SecondaryButton* bouton(const QString& objectName) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void sync();
  void rebuild(bool nouvelleEtape);
  QWidget* travail();
  // The summary, under the outcome of the undo that led to it.
  QWidget* avecRetour(QWidget* bilan);
  QWidget* fini();
  // What decides the stage's layout: the stage is built anew only when it changes.
  QString shape() const;

  Boost& b_;
  SystemMonitor& monitor_;
  BilanModeles m_;
  Demande demande_;
  QVBoxLayout* page_ = nullptr;
  QWidget* cadre_ = nullptr;  // the level picture and the stage, centred
  QVBoxLayout* cadreCol_ = nullptr;
  ZibouNiveau* niveau_ = nullptr;
  Kit::PageBody etage_;
  Boost::Etape montree_ = Boost::Etape::analyse;
  QString geste_;
  double yCible_ = 0.6125;
  QPointer<QVariantAnimation> animY_;
};
