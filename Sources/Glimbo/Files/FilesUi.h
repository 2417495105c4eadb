#pragma once
// Small pieces shared by the large-files screen, its rows, its sheet and the disk map.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace FilesUi {
// One line of outside or computed text, never read as markup, shortened with an ellipsis where
// the room is short (Qt::ElideNone: always whole). `align` places it in its box.
class TextLine : public QWidget {
  Q_OBJECT

 public:
  TextLine(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode elide,
           QWidget* parent = nullptr, Qt::Alignment align = Qt::AlignLeft);
  const QString& text() const { return text_; }
  void setText(const QString& text);
  void setColor(const QColor& color);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  QFont font_;
  QColor color_;
  Qt::TextElideMode elide_;
  Qt::Alignment align_;
};

// A horizontal hairline of one point filled with the separator colour.
class Filet : public QWidget {
  Q_OBJECT

 public:
  explicit Filet(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// Replaces the home folder's path by "~" wherever it occurs.
QString shortened(const QString& path);
}  // namespace FilesUi
