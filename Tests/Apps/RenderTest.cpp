// Renders the applications screen and the uninstall sheet offscreen at scale 2 from the fixture
// tree; with GLIMBO_RENDER_DIR set, the pictures are written there to be looked at.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "Apps/AppRow.h"
#include "Apps/AppsView.h"
#include "Apps/UninstallSheet.h"
#include "AppsSupport.h"
#include "Core/Journal.h"
#include "Kit/Kit.h"
#include "Kit/Decor.h"

using namespace appsfx;

namespace {

QImage render(QWidget* w, const QSize& size) {
  w->resize(size);
  w->setAttribute(Qt::WA_DontShowOnScreen);
  w->show();
  QCoreApplication::processEvents();
  waitFor([] { return false; }, 400);  // animations settle
  QPixmap pix(size * 2);
  pix.setDevicePixelRatio(2);
  pix.fill(Qt::transparent);
  w->render(&pix);
  const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR");
  if (!dir.isEmpty()) pix.save(dir + u'/' + w->objectName() + QStringLiteral(".png"));
  return pix.toImage();
}

// The screen on the main window's background.
QWidget* framed(QWidget* screen, const QString& name) {
  auto* back = new FondRose;
  back->setObjectName(name);
  auto* box = new QVBoxLayout(back);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(screen);
  return back;
}

bool painted(const QImage& img) {
  // Something besides the background: some pixel differs from the top-left one.
  const QRgb first = img.pixel(0, 0);
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7)
      if (img.pixel(x, y) != first) return true;
  return false;
}

}  // namespace

TEST(AppsRender, ScreenSheetAndEmptyState) {
  Tree t;
  // Last uses of every age, and one application running.
  const QDateTime now = QDateTime::currentDateTime();
  t.env.lastUsed = [now](const QString& path) -> std::optional<QDateTime> {
    if (path.endsWith(QLatin1String("Editor.app"))) return now.addSecs(-3 * 3600);
    if (path.endsWith(QLatin1String("Zed.app"))) return now.addDays(-12);
    if (path.endsWith(QLatin1String("Capital.app"))) return now.addDays(-75);
    if (path.endsWith(QLatin1String("Code.app"))) return now.addDays(-500);
    return std::nullopt;
  };
  t.sys->run(4, t.app(QStringLiteral("Menu Tiny")), QStringLiteral("com.tiny.Menu"));
  file(t.app(QStringLiteral("Editor")) + QStringLiteral("/Contents/Resources/big.bin"), QByteArray(3'000'000, 'x'));
  // A login entry of its name that runs another program: listed in the sheet, not ticked.
  t.env.loginFolders = {t / QStringLiteral("autostart")};
  file(t / QStringLiteral("autostart/editor.desktop"), "[Desktop Entry]\nType=Application\nName=Editor sync\nExec=editor-sync\n");
  QTemporaryDir data;
  Journal journal(data.path() + QStringLiteral("/journal.json"));
  AppsModel model(t.env, &journal);
  model.load();
  waitFor([&] { return !model.loading(); });

  auto* view = new AppsView(model);
  std::unique_ptr<QWidget> page(framed(view, QStringLiteral("apps-list")));
  view->rows().value(1)->toggle();
  EXPECT_TRUE(painted(render(page.get(), {1040, 760})));

  InstalledApp editor;
  for (const InstalledApp& a : model.apps())
    if (a.name == QStringLiteral("Editor")) editor = a;
  model.prepare(editor);
  waitFor([&] { return !model.findingLeftovers(); });
  ASSERT_TRUE(view->sheet());
  // The sheet over the screen, as the window shows it.
  page->setObjectName(QStringLiteral("apps-sheet"));
  EXPECT_TRUE(painted(render(page.get(), {1040, 760})));

  view->sheet()->uninstallButton()->click();
  waitFor([&] { return !model.uninstalling() && !model.loading(); });
  page->setObjectName(QStringLiteral("apps-removed"));
  EXPECT_TRUE(painted(render(page.get(), {1040, 760})));

  AppsEnv none = t.env;
  none.roots = {t / QStringLiteral("Nowhere")};
  AppsModel empty(none);
  std::unique_ptr<QWidget> emptyPage(framed(new AppsView(empty), QStringLiteral("apps-empty")));
  emptyPage->show();
  waitFor([&] { return !empty.loading(); });
  EXPECT_TRUE(painted(render(emptyPage.get(), {1040, 500})));
}
