#pragma once
// The cleaning screen: the engine in its current phase, progress while it works, the categories
// and what a cleaning would free, then the outcome with undo; the Trash is emptied only after
// a confirmation.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "Cleaning/Cleaner.h"
#include "Core/Sections.h"
#include "Kit/KitPageBody.h"

class CategoryCard;
class PrimaryButton;
class QLabel;
class QVBoxLayout;
class SecondaryButton;
class Sheet;

class CleanupView : public QWidget {
  Q_OBJECT
 public:
  explicit CleanupView(Cleaner& cleaner, Section s = Section::cleanup, QWidget* parent = nullptr);

  // Shows the confirmation to empty the Trash (what the Trash card's button does).
  void askEmptyTrash();
  bool confirmEmptyTrash() const { return confirmEmptyTrash_; }

  // The outcome card's texts, for a finished run.
  static QString headline(qint64 freed, qint64 lastTrashed);
  static QString failureText(int failures);
  static QString undoneText(int count);
  static QString undoTitle(qsizetype items);

  // Parts of the current page, for tests; null when the phase does not show them.
  QLabel* scannedLabel() const { return scanned_; }
  QLabel* amountLabel() const { return amount_; }
  PrimaryButton* cleanButton() const { return cleanButton_; }
  SecondaryButton* rescanButton() const { return rescan_; }
  SecondaryButton* undoButton() const { return undoButton_; }
  const QList<CategoryCard*>& cards() const { return cards_; }
  QWidget* page() const { return body_.widget(); }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // What decides the page's layout; any other change only refreshes it in place.
  QString shape() const;
  // Builds the page anew when its shape changed, then refreshes it.
  void rebuild();
  void refresh();
  QWidget* progressCard(const QString& text);
  QWidget* summaryRow();
  QWidget* outcomeCard();

  Cleaner& cleaner_;
  Section s_;
  bool confirmEmptyTrash_ = false;
  QPointer<Sheet> confirmation_;
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody body_;
  QLabel* scanned_ = nullptr;
  QLabel* amount_ = nullptr;
  PrimaryButton* cleanButton_ = nullptr;
  SecondaryButton* rescan_ = nullptr;
  SecondaryButton* undoButton_ = nullptr;
  QList<CategoryCard*> cards_;
};
