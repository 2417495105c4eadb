#pragma once
// Helpers of the onboarding tests: clicking named controls, reading texts, rendering.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "Core/I18n.h"
#include "Support.h"

namespace onbfx {

inline void settle(int ms = 0) {
  QCoreApplication::processEvents();
  if (ms > 0) testsupport::waitFor([] { return false; }, ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename T = QAbstractButton>
T* find(QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

inline bool click(QWidget* root, const char* name) {
  auto* b = find(root, name);
  if (!b || !b->isVisibleTo(root) || !b->isEnabled()) return false;
  b->click();
  settle();
  return true;
}

// Every label text shown under `root`, joined by new lines.
inline QString texts(QWidget* root) {
  QStringList out;
  for (QLabel* l : root->findChildren<QLabel*>())
    if (l->isVisibleTo(root)) out << l->text();
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(root)) out << b->text();
  return out.join(u'\n');
}

// Sets the shown language without touching the stored choice.
struct English {
  explicit English(bool on) : was(I18n::english.load()) { I18n::english = on; }
  ~English() { I18n::english = was; }
  bool was;
};

// Renders at scale 2; with GLIMBO_RENDER_DIR set, writes the picture there under `name`.
inline QImage render(QWidget* w, const QString& name, const QSize& size = {}) {
  if (size.isValid()) w->resize(size);
  w->setAttribute(Qt::WA_DontShowOnScreen);
  w->show();
  settle(150);
  QPixmap pix(w->size() * 2);
  pix.setDevicePixelRatio(2);
  pix.fill(Qt::black);
  w->render(&pix);
  const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (!dir.isEmpty() && !name.isEmpty()) pix.save(dir + u'/' + name + QStringLiteral(".png"));
  return pix.toImage();
}

inline bool painted(const QImage& img) {
  const QRgb first = img.pixel(0, 0);
  for (int y = 0; y < img.height(); y += 5)
    for (int x = 0; x < img.width(); x += 5)
      if (img.pixel(x, y) != first) return true;
  return false;
}

}  // namespace onbfx
