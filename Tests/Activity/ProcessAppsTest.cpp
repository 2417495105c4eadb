// How an application is asked to quit, and what the activity screen shows of it here.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "Activity/ActivityView.h"
#include "Activity/BrowserCard.h"
#include "Activity/PoliteQuit.h"
#include "Core/I18n.h"
#include "SheetSupport.h"
#include "Platform/Processes.h"

namespace {
TEST(PoliteQuit, WindowsFirstElseTheMainProcessesOnly) {
  auto proc = [](qint64 pid, qint64 parent) {
    Platform::ProcessFacts p;
    p.pid = pid;
    p.parent = parent;
    return p;
  };
  // Process 501 is a child of 500 and 502 a child of 501, so both are helpers. The parent of 700
  // is not in the list, which makes 700 a second main process beside 500.
  const QList<Platform::ProcessFacts> app{proc(500, 1), proc(501, 500), proc(502, 501), proc(700, 650)};
  struct Case {
    const char* what;
    QList<Platform::WindowRef> windows;
    PoliteQuit::Plan plan;
  };
  // A plan holds windows or processes, not both. The window of helper 502 counts as one of the
  // application's, while that of 9999 is ignored, so an application with no other window falls
  // back to its main processes.
  const Case cases[] = {
      {"two windows of the main process, one of a helper, one of another program",
       {{0x400001, 500}, {0x400002, 500}, {0x500001, 502}, {0x600001, 9999}},
       {{0x400001, 0x400002, 0x500001}, {}}},
      {"no window: each main process, never its helpers", {{0x600001, 9999}}, {{}, {500, 700}}},
      {"no display", {}, {{}, {500, 700}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PoliteQuit::plan(app, c.windows), c.plan) << c.what;
    QList<quint64> closed;
    QList<qint64> signalled;
    // Both callbacks record what they get and report success.
    PoliteQuit::carryOut(
        c.plan, [&](quint64 w) { closed << w; return true; }, [&](qint64 p) { signalled << p; return true; });
    EXPECT_EQ(closed, c.plan.windows) << c.what;
    // Once windows have been asked to close, no process may be signalled as well.
    EXPECT_EQ(signalled, c.windows.isEmpty() || c.plan.windows.isEmpty() ? c.plan.processes : QList<qint64>()) << c.what;
  }
}

// The activity screen over a model whose application has or has not a window to close.
struct QuitFakes {
  QList<Platform::WindowRef> windows;
  QList<quint64> closed;
  QList<qint64> signalled;
  // The callbacks point back to this object and read its window list when called, so it must
  // outlive the model. The tests declare it first for that reason.
  ActivitySources sources() {
    ActivitySources s;
    s.executable = [](qint32 pid) -> std::optional<QString> {
      return pid >= 800 ? std::optional(QStringLiteral("/usr/bin/gimp-2.10")) : std::nullopt;
    };
    s.processOwner = [](qint32, const QString& exe) -> std::optional<Platform::AppOwner> {
      if (exe == QLatin1String("/usr/bin/gimp-2.10")) return Platform::AppOwner{"/usr/share/applications/gimp.desktop", "GIMP", "gimp"};
      return std::nullopt;
    };
    s.processes = [] {
      // The kernel thread has no executable in these sources and so belongs to no application. The
      // helper's parent is the main process, which is what sets the two apart when quitting.
      Platform::ProcessFacts main, helper, kthread;
      main.pid = 800;
      main.parent = 1;
      helper.pid = 801;
      helper.parent = 800;
      kthread.pid = 3;
      kthread.parent = 2;
      kthread.kernelThread = true;
      return QList<Platform::ProcessFacts>{kthread, main, helper};
    };
    s.windows = [this] { return windows; };
    s.closeWindow = [this](quint64 w) {
      closed << w;
      return true;
    };
    s.quit = [this](qint64 pid) {
      signalled << pid;
      return true;
    };
    // Without energy the model offers no such sort, and without scripting a browser card has no
    // way to count tabs.
    s.energy = false;
    s.scripting = [] { return false; };
    return s;
  }
};

TEST(ActivityLinux, QuitClosesWindowsOrSaysUnsavedWorkMayBeLost) {
  I18n::english = false;
  for (const bool withWindow : {true, false}) {
    QuitFakes f;
    // One window owned by the main process; in the other round the list stays empty.
    if (withWindow) f.windows = {{0x1200007, 800}};
    ActivityModel model(f.sources());
    ActivityLiveCard card(model);
    ProcessGroup gimp;
    gimp.name = QStringLiteral("GIMP");
    gimp.bundlePath = QStringLiteral("/usr/share/applications/gimp.desktop");
    gimp.pids = {800, 801};
    model.setGroups({gimp}, QDateTime::currentDateTimeUtc());
    // Lets show() lay the card out and mark it visible without putting a window on the screen.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.resize(900, 400);
    card.show();
    card.askQuit(gimp);
    Sheet* sheet = Sheet::openIn(&card);
    ASSERT_TRUE(sheet);
    // The warning depends on whether a window was found: an application asked to close its window
    // can still offer to save, a stopped one cannot.
    EXPECT_EQ(sheets::text(sheet, "confirmationText"),
              withWindow ? L("L'app se ferme comme avec Cmd+Q. Si un document n'est pas enregistré, elle te le demandera.")
                         : L("Je ne trouve pas de fenêtre à fermer : l'app sera arrêtée sans pouvoir te demander d'enregistrer. Ce qui n'est pas enregistré peut être perdu."));
    ASSERT_TRUE(sheets::button(sheet, L("Quitter")));
    sheets::button(sheet, L("Quitter"))->click();
    // Runs what the click may have queued before the results are read.
    QApplication::processEvents();
    EXPECT_EQ(f.closed, withWindow ? QList<quint64>{0x1200007} : QList<quint64>{});
    // The group holds 800 and 801, but 801 is a child of 800 and is not signalled itself.
    EXPECT_EQ(f.signalled, withWindow ? QList<qint64>{} : QList<qint64>{800});
  }
}

TEST(ActivityLinux, NoEnergyColumnAndNoTabCountWhereNothingMeasuresThem) {
  I18n::english = false;
  QuitFakes f;
  ActivityModel model(f.sources());
  // The order counts too: processor first, then memory.
  EXPECT_EQ(model.offeredSorts(), (QList<ActivityModel::Sort>{ActivityModel::Sort::cpu, ActivityModel::Sort::memory}));
  ActivityLiveCard card(model);
  ProcessGroup g;
  g.name = QStringLiteral("GIMP");
  g.bundlePath = QStringLiteral("/usr/share/applications/gimp.desktop");
  model.setGroups({g}, QDateTime::currentDateTimeUtc());
  for (QLabel* l : card.findChildren<QLabel*>()) EXPECT_NE(l->text(), L("Énergie"));
  // Saves a picture of the card only when the variable names a folder; an ordinary run skips this.
  if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty()) {
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.resize(900, 260);
    card.show();
    QApplication::processEvents();
    card.grab().save(dir + QStringLiteral("/activity-linux-live.png"));
  }

  BrowserLoad chrome;
  // The result is dereferenced at once, so this must be an identifier the browser list knows.
  chrome.browser = *ChromiumBrowser::byID("com.google.Chrome");
  chrome.processes = 3;
  model.setBrowsers({chrome});
  ActivityExtras extras(model);
  ASSERT_EQ(extras.cards().size(), 1);
  BrowserCard* c = extras.cards().first();
  // The card says that tabs are unavailable instead of asking for a permission, since granting one
  // would not help where scripting does not exist.
  EXPECT_FALSE(c->countButton());
  EXPECT_TRUE(c->findChild<QLabel*>("tabsUnavailable"));
  EXPECT_FALSE(c->findChild<QLabel*>("permissionNotice"));
}
}  // namespace
