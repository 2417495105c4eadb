#pragma once
// The disk map's model: the breadcrumb of folders, the measured children of the current folder
// (largest first), and the results of complete readings kept for the life of the program.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "Core/Background.h"
#include "Files/CarteLecture.h"
#include "Platform/Walker.h"

class CarteModel : public QObject {
  Q_OBJECT
 public:
  using Bloc = CarteLecture::Bloc;

  static CarteModel& shared();
  explicit CarteModel(const QString& home, QObject* parent = nullptr);
  ~CarteModel() override;

  const QList<QString>& chemin() const { return chemin_; }
  const QList<Bloc>& blocs() const { return blocs_; }
  bool enCours() const { return enCours_; }
  // Nothing was read nor given yet: an empty list then says nothing about the folder.
  bool jamaisLu() const { return !lu_; }
  // Written directly by the demonstration screenshots.
  void setBlocs(const QList<Bloc>& blocs);
  bool cached(const QString& folder) const { return memoire_.contains(folder); }

  void ouvrir();
  void lire();
  void remonter(int n);
  void relire();
  // Enters a child folder of the current one.
  void entrer(const QString& folder);
  // Files were removed or put back (at `touched`; nowhere given: anywhere): the readings of the
  // folders holding them are forgotten. The folder on view keeps what it shows until the screen
  // comes back (ouvrir reads it again), never changing under the user's eyes.
  void markStale(const QStringList& touched);
  bool stale() const { return stale_; }

 Q_SIGNALS:
  void changed();
  // A reading ran to its end (and was cached).
  void lu();

 private:
  void lecture(bool totauxPermis);
  // A reading's lot: its measured children take their place in `blocs` (each replaces the cell of
  // the same child, and one under the floor goes), and the walks it made are kept.
  void prendre(const CarteLecture::Lot& lot);
  // The reading of `folder` ran to its end.
  void fini(const QString& folder);
  // The children of a folder that a reading measured on the way (inside one of its children),
  // from the totals kept of that walk; nothing when no kept walk went through it.
  std::optional<QList<Bloc>> depuisTotaux(const QString& folder) const;
  // Forgets the reading of the folder and the walks kept below it.
  void oublier(const QString& folder);
  // The totals of the walk of each measured child folder, by the child's path.
  QHash<QString, std::shared_ptr<const Platform::SizeTree>> totaux_;
  QList<QString> chemin_;
  QList<Bloc> blocs_;
  bool enCours_ = false;
  bool lu_ = false;
  bool stale_ = false;  // what the current folder shows predates a change inside it
  QHash<QString, QList<Bloc>> memoire_;
  Background::Stream<CarteLecture::Lot> lectures_{this};
};
