#pragma once
// One cleaning category on the cleaning screen: what it holds, whether it takes part in the next
// cleaning and, on demand, its items. It reads and writes the category inside the engine.
#include <QList>
#include <QString>
#include <functional>

#include "Kit/Card.h"

class Cleaner;
struct CleanCategory;
class Checkbox;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class SecondaryButton;
class ChevronButton;

class CategoryCard : public Card {
  Q_OBJECT
 public:
  static constexpr int shownPlainItems = 15;

  CategoryCard(Cleaner& cleaner, const QString& categoryId, std::function<void()> onEmptyTrash, QWidget* parent = nullptr);

  // Reads the category again (sizes, ticks, opened or closed).
  void refresh();
  // The label of an item's path in a category; with the home, an item of a sandboxed browser's
  // cache folder is named after that installation ("Firefox (Snap) › mozilla").
  static QString label(const QString& url, const QString& categoryId, const QString& home = {});

  const QString& categoryId() const { return id_; }
  // Parts, for the screen and tests; null when the category's state does not show them.
  QLabel* sizeLabel() const { return size_; }
  QLabel* explanationLabel() const { return explanation_; }
  SecondaryButton* accessButton() const { return access_; }
  SecondaryButton* emptyButton() const { return empty_; }
  QAbstractButton* listButton() const;
  Checkbox* checkbox() const { return check_; }
  QWidget* itemList() const { return list_; }
  const QList<Checkbox*>& itemCheckboxes() const { return itemChecks_; }
  int rowCount() const { return rows_; }
  QLabel* moreLabel() const { return more_; }

 private:
  // Room inside the header for the keyboard's ring, clear of the texts.
  static constexpr int ringRoom = 6;
  const CleanCategory* category() const;
  void build();
  void buildList(const CleanCategory& c);
  void toggleList();
  void showList(bool expanded, bool animated);

  Cleaner& cleaner_;
  QString id_;
  std::function<void()> onEmptyTrash_;
  QLabel* size_ = nullptr;
  QLabel* explanation_ = nullptr;
  SecondaryButton* access_ = nullptr;
  SecondaryButton* empty_ = nullptr;
  QWidget* header_ = nullptr;
  ChevronButton* chevron_ = nullptr;
  Checkbox* check_ = nullptr;
  QWidget* list_ = nullptr;
  QList<Checkbox*> itemChecks_;
  QList<QLabel*> itemSizes_;
  int rows_ = 0;
  QLabel* more_ = nullptr;
  bool shownExpanded_ = false;
};
