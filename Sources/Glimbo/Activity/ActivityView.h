#pragma once
// The activity screen: why the machine is slow right now (the live card), how heavy each running
// Chromium-family browser is, and how the last days went.
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "Activity/ActivityModel.h"
#include "Kit/Card.h"

class ActivityExtras;
class HistoryCard;
class History;
class PillPicker;
class QLabel;
class QVBoxLayout;
class SecondaryButton;
class Sheet;
class SymbolView;
class ActivityLiveCard;

// One group's row in the live list.
class ActivityRow : public QWidget {
  Q_OBJECT
 public:
  explicit ActivityRow(ActivityLiveCard& card, QWidget* parent = nullptr);
  void setGroup(const ProcessGroup& group);
  const ProcessGroup& group() const { return group_; }
  // Shows what depends on the pointer and the pending confirmation.
  void refreshState();
  QLabel* cpuLabel() const { return cpu_; }
  QLabel* sentenceLabel() const { return sentence_; }
  SecondaryButton* quitButton() const { return quit_; }

  // The processor figure as the row writes it, from the group's share of one core (100 for one
  // busy core), and whether it warns.
  static QString cpuText(double share);
  static bool cpuWarns(double share);
  static QString energyText(double power);

 protected:
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  ActivityLiveCard& card_;
  ProcessGroup group_;
  QLabel* icon_;
  SymbolView* gear_;
  QLabel* name_;
  QLabel* sentence_;
  QLabel* cpu_;
  QLabel* mem_;
  QLabel* energy_;
  SecondaryButton* quit_;
};

class ActivityLiveCard : public Card {
  Q_OBJECT
 public:
  explicit ActivityLiveCard(ActivityModel& model, QWidget* parent = nullptr);
  ActivityModel& model() const { return model_; }

  // The sentence under the card's title.
  QString headline() const;
  const std::optional<QString>& survol() const { return survol_; }
  // Pointer rule: entering sets the row's name; leaving clears it only if it is still that name.
  void enterRow(const QString& name);
  void leaveRow(const QString& name);
  const std::optional<ProcessGroup>& toQuit() const { return toQuit_; }
  // Asks for the quit confirmation of a group.
  void askQuit(const ProcessGroup& group);
  QList<ActivityRow*> shownRows() const;
  QLabel* placeholder() const { return placeholder_; }
  QWidget* header() const { return header_; }
  PillPicker* picker() const { return picker_; }
  QPixmap iconFor(const QString& bundlePath);

 private:
  void refresh();
  void refreshRows();

  ActivityModel& model_;
  QLabel* headline_;
  PillPicker* picker_;
  QLabel* placeholder_;
  QWidget* table_;
  QWidget* header_;
  QList<ActivityRow*> rows_;
  std::optional<QString> survol_;
  std::optional<ProcessGroup> toQuit_;
  QPointer<Sheet> confirm_;
  QHash<QString, QPixmap> icons_;
};

class ActivityView : public QWidget {
  Q_OBJECT
 public:
  ActivityView(ActivityModel& model, History& history, QWidget* parent = nullptr);
  ~ActivityView() override;
  ActivityLiveCard* liveCard() const { return live_; }
  ActivityExtras* extras() const { return extras_; }
  HistoryCard* historyCard() const { return history_; }

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  ActivityModel& model_;
  History& historyModel_;
  ActivityLiveCard* live_;
  ActivityExtras* extras_;
  HistoryCard* history_;
  bool shown_ = false;
};
