#include "Kit/KitPageBody.h"

#include <QVBoxLayout>
#include <QWidget>

#include "Kit/MaybeScroll.h"

void Kit::rebuildPageBody(QVBoxLayout* page, QWidget*& body, int spacing, const std::function<void(QVBoxLayout*)>& fill) {
  // The pressed button may belong to the old body: it goes once its click has finished.
  if (body) retirePageBody(page, body);
  body = new QWidget;
  body->setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  fill(column);
  page->addWidget(body);
}
