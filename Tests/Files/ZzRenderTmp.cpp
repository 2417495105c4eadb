/*
 * Draws the file list, its duplicates sheet and the disk map into PNG pictures to look at; it
 * asserts nothing. One scanned home feeds one model, and each picture shows the state the earlier
 * calls left, so the order of the steps matters. Views on a fresh model and on a path ending in
 * nothing-here give the empty screens.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QPainter>
#include "Files/CarteVue.h"
#include "Files/FilesView.h"
#include "Files/FileRow.h"
#include "Health/Decor.h"
#include "DevModes/Snapshot.h"
#include "FilesSupport.h"

namespace {
void save(QWidget& w, const QString& name) {
  w.show();
  // A plain processEvents leaves deferred deletions pending, so they are sent by hand; widgets due
  // for deletion would otherwise still be drawn.
  for (int i = 0; i < 5; ++i) { QApplication::processEvents(); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // Twice the pixels with a ratio of 2 keeps painting in widget coordinates: an 860 by 1000 view
  // gives a 1720 by 2000 picture.
  QImage img(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(Qt::black);
  QPainter p(&img);
  FondRose::paint(p, QRectF(QPointF(0, 0), QSizeF(w.size())));
  // Without DrawWindowBackground the widget's own background is left out, so the backdrop painted
  // just before stays visible.
  w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  p.end();
  img.save("/tmp/h9/" + name + ".png");
}
}

TEST(ZzRenderTmp, Screens) {
  fx::Scanned s;
  for (const char* p : {"Desktop/Vacances.mov", "Movies/Vacances.mov", "Dropbox/Vacances.mov"}) fx::copy(s / p, 'v', 60'000'000);
  for (const char* p : {"Documents/Rapport final.pdf", "Downloads/Rapport final copie.pdf"}) fx::copy(s / p, 'r', 45'000'000);
  fx::unique(s / "Movies/Tournage brut.mov", 180'000'000);
  fx::unique(s / "Downloads/ubuntu-24.04-desktop-amd64.iso", 90'000'000);
  fx::setAccessed(s / "Downloads/ubuntu-24.04-desktop-amd64.iso", QDateTime::currentDateTime().addDays(-140));
  fx::unique(s / "Downloads/Photos.zip", 35'000'000);
  QDir().mkpath(s / "Downloads/Photos");
  fx::unique(s / "Music/Concert.flac", 70'000'000);
  fx::setAccessed(s / "Music/Concert.flac", QDateTime::currentDateTime().addDays(-12));
  FilesModel& m = s.scan(30'000'000);
  FilesView v(m);
  v.resize(860, 1000);
  // Unfold the first row.
  if (!v.fileRows().isEmpty()) v.fileRows().first()->toggle();
  save(v, "files-results");
  m.openDuplicates();
  save(v, "files-sheet");
  m.trashDuplicates();
  s.settle();
  save(v, "files-after");

  FilesModel fresh(s.places, &s.journal);
  FilesView e(fresh);
  e.resize(860, 600);
  save(e, "files-empty");

  Snapshot::active = true;
  CarteModel c(Disk::home());
  QList<CarteModel::Bloc> blocs;
  const char* names[] = {"Movies", "Library", "Documents", "Downloads", "Pictures", "Music", "Projets", "Desktop", "Logic.app", "node_modules", "backup.tar", "VMs", "Dropbox", "fonts", "x", "y"};
  qint64 size = 182'000'000'000;
  // Each size is two thirds of the one before, from 182 GB down to about 0.4 GB at the sixteenth,
  // so one map mixes huge and tiny blocks.
  for (int i = 0; i < 16; ++i) { blocs << CarteModel::Bloc{Disk::home() + "/" + names[i], size, i % 3 != 2}; size = size * 2 / 3; }
  c.setBlocs(blocs);
  c.entrer(Disk::home() + "/Movies");
  c.remonter(0);
  c.quitter();
  c.setBlocs(blocs);
  CarteVue cv(c);
  cv.resize(860, 720);
  save(cv, "carte");
  CarteModel c2(Disk::home() + "/nothing-here");
  CarteVue cv2(c2);
  cv2.resize(860, 600);
  save(cv2, "carte-empty");
  // The flag is shared by the whole process, so it is put back for the tests that run afterwards.
  Snapshot::active = false;
}
