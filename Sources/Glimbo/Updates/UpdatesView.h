#pragma once
// The updates screen: the installed applications with a newer version (from their feeds and from
// Homebrew), the App Store's own updates page, and the system's updates. A Homebrew row can be
// upgraded after a confirmation; the upgrade's log opens in a sheet.
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "Core/Sections.h"
#include "Kit/KitPageBody.h"
#include "Updates/UpdatesModel.h"

class PrimaryButton;
class QVBoxLayout;
class SecondaryButton;
class Sheet;

class UpdatesView : public QWidget {
  Q_OBJECT
 public:
  explicit UpdatesView(UpdatesModel& model, Section s = Section::updates, QWidget* parent = nullptr);

  // The texts the cards show for a model's state.
  static QString appsText(const UpdatesModel& model);
  static QString systemText(const UpdatesModel& model);
  static QString countText(qsizetype rows);
  static QString detailsText(const AppUpdate& row);
  // How many of the system's updates are named; the rest are counted.
  static constexpr qsizetype maxSystemLines = 12;

  // Asks to confirm the upgrade of a row (what a Homebrew row's button does).
  void askUpgrade(const AppUpdate& row);
  const std::optional<AppUpdate>& toUpgrade() const { return toUpgrade_; }

  // Parts of the page, for tests.
  PrimaryButton* checkButton() const { return check_; }
  QLabel* appsSummary() const { return appsSummary_; }
  QLabel* systemSummary() const { return systemSummary_; }
  const QList<QWidget*>& rows() const { return rows_; }
  const QList<QWidget*>& dividers() const { return dividers_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void rebuild();
  void syncLogSheet();
  QWidget* appsCard();
  QWidget* storeCard();
  QWidget* systemCard();
  QWidget* row(const AppUpdate& app, QWidget* parent);

  UpdatesModel& model_;
  Section s_;
  std::optional<AppUpdate> toUpgrade_;
  QVBoxLayout* page_ = nullptr;
  Kit::PageBody body_;
  PrimaryButton* check_ = nullptr;
  QLabel* appsSummary_ = nullptr;
  QLabel* systemSummary_ = nullptr;
  QList<QWidget*> rows_;
  QList<QWidget*> dividers_;
  QPointer<Sheet> confirmation_;
  QPointer<Sheet> logSheet_;
  // The log sheet's parts, gone with it.
  QPointer<QPlainTextEdit> logText_;
  QPointer<QLabel> logRunning_;
  QPointer<QLabel> logTitle_;
};
