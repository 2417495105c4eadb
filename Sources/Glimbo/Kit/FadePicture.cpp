#include "Kit/FadePicture.h"

#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include "Kit/Motion.h"
#include "Kit/Spring.h"

FadePicture::FadePicture(const QPixmap& picture, bool passClicks, QWidget* parent) : QWidget(parent), picture_(picture) {
  setObjectName(QStringLiteral("fadePicture"));
  setAttribute(Qt::WA_TransparentForMouseEvents, passClicks);
}

void FadePicture::setOpacity(qreal o) {
  opacity_ = o;
  update();
}

void FadePicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(opacity_);
  p.drawPixmap(rect(), picture_);
}

void Kit::fadeByPicture(QWidget* w, bool in, int ms, std::function<void()> done) {
  QWidget* parent = w->parentWidget();
  if (ms <= 0 || Kit::still() || !parent) {
    w->setVisible(in);
    if (done) done();
    return;
  }
  if (w->layout()) w->layout()->activate();
  // Fading in, the widget shows and takes clicks at once, under a picture of what lay there
  // before, which fades away; fading out, a picture of the widget stands in for it and fades.
  QPixmap picture;
  if (in) {
    w->hide();
    picture = parent->grab(w->geometry());
    w->show();
  } else {
    picture = w->grab();
    w->hide();
  }
  auto* stand = new FadePicture(picture, true, parent);
  stand->setGeometry(w->geometry());
  stand->setOpacity(1.0);
  stand->show();
  stand->raise();
  QPointer<QWidget> target(w);
  QVariantAnimation* anim =
      Spring::easeOut(stand, "fade", 1.0, 0.0, ms, [stand](const QVariant& v) { stand->setOpacity(v.toReal()); });
  QObject::connect(anim, &QVariantAnimation::finished, stand, [stand, target, in, done = std::move(done)] {
    if (in && target) target->show();
    stand->hide();
    stand->deleteLater();
    if (done) done();
  });
}
