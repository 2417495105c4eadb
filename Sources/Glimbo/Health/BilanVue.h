#pragma once
// The middle of the optimisation screen while the engine analyses (the family being searched,
// the running scan's path and count, one tile per family and the mascot's progress) and once
// the checklist is ready (the selected total, five family cards and the button that runs it).
// Both modes open a family's review sheet over the screen.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

#include "Health/Boost.h"
#include "Health/ExamenVue.h"
#include "Health/Famille.h"

class Cleaner;
class FilesModel;
class StartupModel;
class UpdatesModel;
class CarteFamille;
class GrosBouton;
class ImageEntrante;
class QLabel;
class Sheet;
class QTimer;
class TextLine;
class TexteAjuste;
class ZibouGlouton;

// The models whose published state the summary reads.
struct BilanModeles {
  Cleaner* cleaner = nullptr;
  FilesModel* files = nullptr;
  StartupModel* startup = nullptr;
  UpdatesModel* updates = nullptr;
};

class BilanVue : public QWidget {
  Q_OBJECT
 public:
  enum class Etat { attente, encours, fini };

  // `hote` is the screen the optimisation's confirmation sits on.
  BilanVue(bool analyse, Boost& b, const BilanModeles& m, QWidget* hote, QWidget* parent = nullptr);

  bool analyse() const { return analyse_; }

  // ---- Read from the models' published state ----
  static bool fini(Famille f, const BilanModeles& m);
  static int finies(const BilanModeles& m);
  static std::optional<Famille> enCours(bool analyse, const BilanModeles& m);
  static Etat etat(Famille f, bool analyse, const BilanModeles& m);
  // The figure a finished family's tile shows.
  static QString apercu(Famille f, const BilanModeles& m);
  // The figure and caption of a family's card, from its lines.
  static std::pair<QString, QString> resume(Famille f, const QList<Boost::Ligne>& lignes, const Boost& b,
                                            const BilanModeles& m);
  // Whether the last updates check read anything: without that, "up to date" would claim a
  // result nothing was read for.
  static bool appsVerifiees(const BilanModeles& m);
  static bool vaQuelquePart(Famille f, const Boost& b, const BilanModeles& m);
  // Header texts of the summary.
  static QString titreResume(qint64 total);
  static QString sousTitreResume(qint64 total);

  // ---- The open review sheet ----
  std::optional<Famille> examen() const { return examen_; }
  void setExamen(std::optional<Famille> f);
  ExamenVue* feuille() const { return feuille_; }

  // ---- Parts, for tests ----
  CarteFamille* carte(Famille f) const;
  GrosBouton* boutonOptimiser() const { return optimiser_; }
  QLabel* titre() const { return titre_; }
  QLabel* sousTitre() const { return sousTitre_; }
  QLabel* phrase() const { return phrase_; }
  TextLine* chemin() const { return chemin_; }
  QLabel* compte() const { return compte_; }
  QLabel* progres() const { return progres_; }
  TexteAjuste* valeurPastille(Famille f) const;
  // Reads the running scan's path and count again (the analysis polls it).
  void lireActivite();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void buildAnalyse();
  void buildResume();
  void refresh();
  void refreshAnalyse();
  void refreshResume();
  QWidget* pastille(Famille f);

  bool analyse_;
  Boost& b_;
  BilanModeles m_;
  QPointer<QWidget> hote_;
  std::optional<Famille> examen_;
  QPointer<Sheet> sheet_;
  QPointer<ExamenVue> feuille_;

  // Analysis
  QWidget* image_ = nullptr;  // the floating picture of the family being searched
  QString imageNom_;
  QLabel* phrase_ = nullptr;
  TextLine* chemin_ = nullptr;
  QLabel* compte_ = nullptr;
  QTimer* sondage_ = nullptr;
  ZibouGlouton* glouton_ = nullptr;
  QLabel* progres_ = nullptr;
  struct Pastille {
    Famille f;
    QWidget* objet;
    QWidget* coche;
    QWidget* roue;
    TexteAjuste* valeur;
  };
  QList<Pastille> pastilles_;
  QWidget* boiteImage_ = nullptr;

  // Summary
  QLabel* titre_ = nullptr;
  QLabel* sousTitre_ = nullptr;
  QList<std::pair<Famille, CarteFamille*>> cartes_;
  GrosBouton* optimiser_ = nullptr;
};
