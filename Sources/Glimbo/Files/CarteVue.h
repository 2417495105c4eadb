#pragma once
// The disk map screen: the breadcrumb of folders, a treemap of the largest children of the
// current folder, the five largest as a list, and a footer. It shows and navigates, never deletes.
#include <QHash>
#include <QPointer>
#include <functional>
#include <QWidget>

#include "Files/CarteModel.h"
#include "Kit/KitPageBody.h"

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;
class TextLine;

// One treemap cell.
class BlocVue : public QWidget {
  Q_OBJECT
 public:
  BlocVue(const CarteModel::Bloc& bloc, int rang, int total, std::function<void()> action, QWidget* parent = nullptr);
  void setRang(int rang, int total);
  // The same child measured further: its size and the texts that tell it.
  void setBloc(const CarteModel::Bloc& bloc);
  const CarteModel::Bloc& bloc() const { return bloc_; }
  bool survol() const { return survol_; }
  // White at this opacity while the pointer is elsewhere: lightest for the largest cell.
  static double teinte(int rang, int total);
  // Whether the cell is roomy enough for its name and size.
  static bool montreTexte(const QSizeF& size) { return size.width() > 70 && size.height() > 40; }
  // Whether the size line fits whole under the name, within the padding: a line cut in half
  // reads worse than none (the size stays in the tooltip).
  static bool montreTaille(const QSizeF& size);
  void click();

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  CarteModel::Bloc bloc_;
  int rang_;
  int total_;
  std::function<void()> action_;
  bool survol_ = false;
};

class CarteVue : public QWidget {
  Q_OBJECT
 public:
  static constexpr int cellules = 30;
  static constexpr int liste = 5;
  // The side of the smallest cell, its gap included: anything shown reads as a block.
  static constexpr double coteMin = 28;
  explicit CarteVue(CarteModel& m, QWidget* parent = nullptr);
  ~CarteVue() override;

  // The opening action of a cell or list row: enter a folder, reveal anything else.
  void ouvrir(const CarteModel::Bloc& bloc);
  static QString nomDe(int index, const QString& folder);
  // What each shown cell weighs in the layout of a map of `size`: its bytes, but never less than
  // a cell `coteMin` square, as long as such cells take at most half the map.
  static QList<double> poids(const QList<CarteModel::Bloc>& shown, const QSizeF& size);
  // Goes up one level of folders (Escape, Backspace, Alt+Left, the mouse's back button); false
  // at the top.
  bool remonterDUn();
  // The same from the keyboard: the focus stays in the map when its control went with the level.
  bool retour();

  // Parts, for tests.
  QList<BlocVue*> cells() const;
  QList<QWidget*> listRows() const;
  QString totalText() const;
  QWidget* emptyState() const { return empty_; }
  QList<QAbstractButton*> crumbs() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void rebuild();
  // The breadcrumb, built anew only when the path or the waiting dots change; its total is
  // refreshed in place.
  void rebuildCrumbs();
  // The map with the list of the largest, or the empty state.
  void rebuildContent();
  void rebuildList();
  void buildFooter();
  void layoutCells(bool animate);

  CarteModel& m_;
  QVBoxLayout* col_ = nullptr;
  Kit::PageBody crumbs_;
  TextLine* total_ = nullptr;
  Kit::PageBody content_;
  QWidget* map_ = nullptr;
  Kit::PageBody list_;  // inside the map's content
  bool footerBuilt_ = false;
  QWidget* empty_ = nullptr;
  QHash<QString, BlocVue*> cells_;
  QString shownIds_;
  QList<QPointer<QVariantAnimation>> anims_;
  friend class CarteMap;
};
