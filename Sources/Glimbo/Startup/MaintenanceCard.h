#pragma once
// The maintenance panel of the cleaning screen: the run button, one ticked row per task, and the
// outcome of the last run. Everything it shows comes from the runner it observes.
#include <QList>

#include "Kit/Card.h"

class Checkbox;
class Maintenance;
class PrimaryButton;
class QLabel;
class SymbolView;

class MaintenanceCard : public Card {
  Q_OBJECT
 public:
  explicit MaintenanceCard(Maintenance& m, QWidget* parent = nullptr);

  PrimaryButton* button() const { return button_; }
  const QList<Checkbox*>& checkboxes() const { return boxes_; }
  // The outcome line, hidden in the idle and running phases.
  QWidget* outcome() const { return outcome_; }
  QLabel* outcomeLabel() const { return outcomeText_; }
  SymbolView* outcomeSymbol() const { return outcomeSymbol_; }

 private:
  void refresh();
  Maintenance& m_;
  PrimaryButton* button_ = nullptr;
  QList<Checkbox*> boxes_;
  QWidget* outcome_ = nullptr;
  QLabel* outcomeText_ = nullptr;
  SymbolView* outcomeSymbol_ = nullptr;
};
