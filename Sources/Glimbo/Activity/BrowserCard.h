#pragma once
// The browser cards of the activity screen: why each running Chromium-family browser is heavy.
#include <QPointer>
#include <QWidget>
#include <optional>

#include "Activity/ActivityModel.h"
#include "Kit/Card.h"

class QVBoxLayout;
class SecondaryButton;

// The card of one measured browser, built from the model as it is now.
class BrowserCard : public Card {
  Q_OBJECT
 public:
  BrowserCard(ActivityModel& model, const BrowserLoad& load, QWidget* parent = nullptr);
  const BrowserLoad& load() const { return load_; }
  // The "Compter mes onglets" button, or null when it is not shown.
  SecondaryButton* countButton() const { return count_; }

  // The figures' texts.
  static QString processesText(const BrowserLoad& load);
  static QString extensionsText(const BrowserLoad& load, int extensionCount);
  // The names of the first eight extensions, then how many more.
  static QString extensionNames(const QStringList& names);
  static QString advice(const BrowserLoad& load, std::optional<qint64> tabs, int extensionCount);

 private:
  ActivityModel& model_;
  BrowserLoad load_;
  SecondaryButton* count_ = nullptr;
};

// One card per browser the model measures, 22 points apart; nothing without any.
class ActivityExtras : public QWidget {
  Q_OBJECT
 public:
  explicit ActivityExtras(ActivityModel& model, QWidget* parent = nullptr);
  QList<BrowserCard*> cards() const { return cards_; }
  // Its screen shows again: the cards it let go stale while hidden are built now.
  void screenShown();

 private:
  void rebuild();
  ActivityModel& model_;
  QVBoxLayout* column_;
  QList<BrowserCard*> cards_;
  bool stale_ = false;
};
