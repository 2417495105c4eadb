#pragma once
// The review sheet of one scan family: its checklist lines, each ticked or unticked in place, or
// followed when it carries a link; "Fermer" (or Return) closes it.
#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

#include "Health/Boost.h"
#include "Health/Famille.h"

class GrosBouton;

// One line of the sheet: its title, its value and a tick box, or a chevron for a link.
class LigneVue : public QAbstractButton {
  Q_OBJECT
 public:
  LigneVue(const Boost::Ligne& ligne, QWidget* parent = nullptr);
  const QString& id() const { return ligne_.id; }
  bool lien() const;
  bool oui() const { return ligne_.oui; }
  void setLigne(const Boost::Ligne& ligne);
  // "Coché" or "Décoché" for a tickable line, empty for a link.
  QString valeurAccessible() const;
  QSize sizeHint() const override { return {452, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  static constexpr int basculeMs = 150;
  static constexpr int ringRoom = 6;  // inside each end, for the keyboard's ring
  Boost::Ligne ligne_;
  qreal bascule_ = 1;  // the tick's fade after a flip, 0 to 1
};

class ExamenVue : public QWidget {
  Q_OBJECT
 public:
  ExamenVue(Famille famille, std::function<void()> fermer, Boost& b, QWidget* parent = nullptr);
  Famille famille() const { return famille_; }
  const QList<LigneVue*>& lignes() const { return lignes_; }
  GrosBouton* boutonFermer() const { return fermerBouton_; }

 private:
  void refresh();
  // Under a line: how each part of it goes, and for duplicates which copy goes and which stays.
  QWidget* details(const Boost::Ligne& l);
  Famille famille_;
  std::function<void()> fermer_;
  Boost& b_;
  QList<LigneVue*> lignes_;
  GrosBouton* fermerBouton_ = nullptr;
};
