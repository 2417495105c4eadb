#pragma once
// The sidebar of the main window: the mascot and the product name, one row per group of screens
// (the speed group with its count of broken background agents), the update row while a newer
// version is known, and the settings row.
#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "Core/Sections.h"

class StartupModel;
class Updater;

// A row of the sidebar that paints its whole look itself.
class SidebarRow : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Kind { group, update, settings };
  SidebarRow(Kind kind, QWidget* parent = nullptr);
  Kind kind() const { return kind_; }

  // Group rows: symbol, title, chosen state and the problem count.
  void setGroup(const Symbol& symbol, const QString& title, bool chosen, int count);
  bool chosen() const { return chosen_; }
  int count() const { return count_; }
  // Update row: the newer version's display text.
  void setVersion(const QString& version);

  // The count shown at the end of a group row: empty below 1.
  static QString countText(int count);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  Kind kind_;
  Symbol symbol_;
  bool chosen_ = false;
  int count_ = 0;
  QString version_;
};

class MenuGauche : public QWidget {
  Q_OBJECT
 public:
  static constexpr int width = 232;
  MenuGauche(Section selection, StartupModel& startup, Updater& updater, QWidget* parent = nullptr);

  Section selection() const { return selection_; }
  // The window's selection changed: the chosen row follows.
  void setSelection(Section section);

  SidebarRow* groupRow(Rubrique r) const { return rows_.value(Rubriques::all().indexOf(r)); }
  SidebarRow* updateRow() const { return update_; }
  SidebarRow* settingsRow() const { return settings_; }

 Q_SIGNALS:
  // A group row asks for its first screen.
  void selectionRequested(Section section);

 protected:
  void paintEvent(QPaintEvent*) override;
  // Up and Down go to the neighbouring row; a group row reached so shows its screen.
  void keyPressEvent(QKeyEvent*) override;

 private:
  void refresh();
  void clicked(Rubrique r);
  Section selection_;
  StartupModel& startup_;
  Updater& updater_;
  QList<SidebarRow*> rows_;  // in sidebar order
  SidebarRow* update_ = nullptr;
  QWidget* updateGap_ = nullptr;
  SidebarRow* settings_ = nullptr;
};
