// Which application a process belongs to (desktop entries, wrapper scripts, interpreted scripts,
// Flatpak), kernel threads kept out, and how an application is asked to quit.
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
struct Tree {
  QTemporaryDir tmp;
  QString operator/(const QString& rel) const { return tmp.path() + u'/' + rel; }
  QString write(const QString& rel, const QByteArray& body, bool executable = false) const {
    const QString p = *this / rel;
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(body);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return p;
  }
};

TEST(ProcessApps, DesktopEntriesWrappersScriptsAndFlatpak) {
  Tree t;
  const QString bin = t / QStringLiteral("bin");
  t.write("bin/vlc", "\x7f" "ELF", true);
  t.write("lib/mail/mail-bin", "\x7f" "ELF", true);
  // The wrapper also names a shared tool through "..": resolved, it is still a shared tool.
  t.write("bin/mail", "#!/bin/sh\nexec /../usr/bin/env " + (t / QStringLiteral("lib/mail/mail-bin")).toUtf8() + " \"$@\"\n", true);
  t.write("bin/differ", "#!/usr/bin/python3\nimport sys\n", true);
  t.write("apps/vlc.desktop", "[Desktop Entry]\nType=Application\nName=VLC media player\nIcon=vlc\nExec=vlc --started-from-file %U\n");
  t.write("apps/mail.desktop", "[Desktop Entry]\nType=Application\nName=Courrier\nIcon=mail\nExec=env GDK_BACKEND=x11 mail %u\n");
  t.write("apps/differ.desktop", "[Desktop Entry]\nType=Application\nName=Differ\nExec=differ\nTryExec=differ\n");
  t.write("apps/hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nExec=/bin/true\n");
  t.write("flatpak/exports/org.example.Calc.desktop",
          "[Desktop Entry]\nType=Application\nName=Calculatrice\nIcon=org.example.Calc\nExec=/usr/bin/flatpak run org.example.Calc\n");
  QDir().mkpath(t / QStringLiteral("flatpak/app/org.example.Calc"));
  // /proc: a Flatpak process told by its control group, another by its sandbox's info file, and
  // an interpreter running the entry's script.
  t.write("proc/70/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.example.Calc-1234.scope\n");
  t.write("proc/71/cgroup", "0::/user.slice/user-1000.slice/session-2.scope\n");
  t.write("proc/71/root/.flatpak-info", "[Application]\nname=org.example.Calc\nruntime=runtime/x\n");
  t.write("proc/72/cgroup", "0::/user.slice\n");
  t.write("proc/72/cmdline", QByteArray("/usr/bin/python3\0-O\0", 20) + (bin + QStringLiteral("/differ")).toUtf8() + QByteArray("\0", 1));
  t.write("proc/73/cgroup", "0::/user.slice\n");
  t.write("proc/73/cmdline", QByteArray("/usr/bin/python3\0/elsewhere/tool.py\0", 36));

  const Platform::Launchers launchers =
      Platform::Launchers::read({t / QStringLiteral("apps"), t / QStringLiteral("flatpak/exports")}, bin);
  Platform::ProcessAppSources s;
  s.procRoot = t / QStringLiteral("proc");
  s.flatpakRoots = {t / QStringLiteral("user-flatpak"), t / QStringLiteral("flatpak")};
  struct Case {
    qint64 pid;
    QString exe;
    std::optional<Platform::AppOwner> owner;
  };
  const Platform::AppOwner calc{t / QStringLiteral("flatpak/app/org.example.Calc"), QStringLiteral("Calculatrice"),
                                QStringLiteral("org.example.Calc")};
  const QList<Case> cases{
      {60, bin + QStringLiteral("/vlc"), Platform::AppOwner{t / QStringLiteral("apps/vlc.desktop"), "VLC media player", "vlc"}},
      {61, t / QStringLiteral("lib/mail/mail-bin"), Platform::AppOwner{t / QStringLiteral("apps/mail.desktop"), "Courrier", "mail"}},
      {70, QStringLiteral("/app/bin/calc"), calc},
      {71, QStringLiteral("/usr/bin/bwrap"), calc},
      {72, QStringLiteral("/usr/bin/python3.11"), Platform::AppOwner{t / QStringLiteral("apps/differ.desktop"), "Differ", {}}},
      {73, QStringLiteral("/usr/bin/python3.11"), std::nullopt},  // a script no entry names
      {74, QStringLiteral("/bin/true"), std::nullopt},            // a hidden entry launches nothing
      {75, QStringLiteral("/usr/bin/bash"), std::nullopt},
      {76, QStringLiteral("/usr/bin/env"), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto owner = Platform::applicationOfProcess(c.pid, c.exe, launchers, s);
    EXPECT_EQ(owner, c.owner) << c.pid << " " << c.exe.toStdString() << " -> "
                              << owner.value_or(Platform::AppOwner{}).folder.toStdString();
  }
  // The install folder's own answer comes first where there is one.
  s.byFolder = [](const QString&) { return std::optional(Platform::AppOwner{"/opt/vlc", "VLC", {}}); };
  EXPECT_EQ(Platform::applicationOfProcess(60, bin + QStringLiteral("/vlc"), launchers, s)->folder, QStringLiteral("/opt/vlc"));
  EXPECT_EQ(Platform::applicationOfProcess(70, QStringLiteral("/app/bin/calc"), launchers, s), calc);
}

TEST(ProcessApps, KernelThreadsAreMarked) {
  Tree t;
  auto stat = [&](int pid, const char* comm, int ppid, quint64 flags) {
    QByteArray line = QByteArray::number(pid) + " (" + comm + ") S " + QByteArray::number(ppid) + " 0 0 0 -1 " +
                      QByteArray::number(flags);
    for (int f = 10; f <= 24; ++f) line += " 5";
    t.write(QStringLiteral("proc/%1/stat").arg(pid), line + "\n");
  };
  stat(2, "kthreadd", 0, 0x208040);
  stat(15, "kworker/0:1-events", 2, 0x4208060);
  stat(40, "odd thread", 2, 0);  // a child of kthreadd without the flag
  stat(100, "bash", 1, 0x400000);
  QHash<qint64, bool> kernel;
  for (const Platform::ProcessFacts& p : Platform::processes(t / QStringLiteral("proc"))) kernel.insert(p.pid, p.kernelThread);
  EXPECT_EQ(kernel, (QHash<qint64, bool>{{2, true}, {15, true}, {40, true}, {100, false}}));
}

TEST(PoliteQuit, WindowsFirstElseTheMainProcessesOnly) {
  auto proc = [](qint64 pid, qint64 parent) {
    Platform::ProcessFacts p;
    p.pid = pid;
    p.parent = parent;
    return p;
  };
  const QList<Platform::ProcessFacts> app{proc(500, 1), proc(501, 500), proc(502, 501), proc(700, 650)};
  struct Case {
    const char* what;
    QList<Platform::WindowRef> windows;
    PoliteQuit::Plan plan;
  };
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
    PoliteQuit::carryOut(
        c.plan, [&](quint64 w) { closed << w; return true; }, [&](qint64 p) { signalled << p; return true; });
    EXPECT_EQ(closed, c.plan.windows) << c.what;
    EXPECT_EQ(signalled, c.windows.isEmpty() || c.plan.windows.isEmpty() ? c.plan.processes : QList<qint64>()) << c.what;
  }
}

// The activity screen over a model whose application has or has not a window to close.
struct QuitFakes {
  QList<Platform::WindowRef> windows;
  QList<quint64> closed;
  QList<qint64> signalled;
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
    s.energy = false;
    s.scripting = [] { return false; };
    return s;
  }
};

TEST(ActivityLinux, QuitClosesWindowsOrSaysUnsavedWorkMayBeLost) {
  I18n::english = false;
  for (const bool withWindow : {true, false}) {
    QuitFakes f;
    if (withWindow) f.windows = {{0x1200007, 800}};
    ActivityModel model(f.sources());
    ActivityLiveCard card(model);
    ProcessGroup gimp;
    gimp.name = QStringLiteral("GIMP");
    gimp.bundlePath = QStringLiteral("/usr/share/applications/gimp.desktop");
    gimp.pids = {800, 801};
    model.setGroups({gimp}, QDateTime::currentDateTimeUtc());
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.resize(900, 400);
    card.show();
    card.askQuit(gimp);
    Sheet* sheet = Sheet::openIn(&card);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheets::text(sheet, "confirmationText"),
              withWindow ? L("L'app se ferme comme avec Cmd+Q. Si un document n'est pas enregistré, elle te le demandera.")
                         : L("Je ne trouve pas de fenêtre à fermer : l'app sera arrêtée sans pouvoir te demander d'enregistrer. Ce qui n'est pas enregistré peut être perdu."));
    ASSERT_TRUE(sheets::button(sheet, L("Quitter")));
    sheets::button(sheet, L("Quitter"))->click();
    QApplication::processEvents();
    EXPECT_EQ(f.closed, withWindow ? QList<quint64>{0x1200007} : QList<quint64>{});
    EXPECT_EQ(f.signalled, withWindow ? QList<qint64>{} : QList<qint64>{800});
  }
}

TEST(ActivityLinux, NoEnergyColumnAndNoTabCountWhereNothingMeasuresThem) {
  I18n::english = false;
  QuitFakes f;
  ActivityModel model(f.sources());
  EXPECT_EQ(model.offeredSorts(), (QList<ActivityModel::Sort>{ActivityModel::Sort::cpu, ActivityModel::Sort::memory}));
  ActivityLiveCard card(model);
  ProcessGroup g;
  g.name = QStringLiteral("GIMP");
  g.bundlePath = QStringLiteral("/usr/share/applications/gimp.desktop");
  model.setGroups({g}, QDateTime::currentDateTimeUtc());
  for (QLabel* l : card.findChildren<QLabel*>()) EXPECT_NE(l->text(), L("Énergie"));
  if (const QString dir = qEnvironmentVariable("GLIMBO_RENDER_DIR"); !dir.isEmpty()) {
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.resize(900, 260);
    card.show();
    QApplication::processEvents();
    card.grab().save(dir + QStringLiteral("/activity-linux-live.png"));
  }

  BrowserLoad chrome;
  chrome.browser = *ChromiumBrowser::byID("com.google.Chrome");
  chrome.processes = 3;
  model.setBrowsers({chrome});
  ActivityExtras extras(model);
  ASSERT_EQ(extras.cards().size(), 1);
  BrowserCard* c = extras.cards().first();
  EXPECT_FALSE(c->countButton());
  EXPECT_TRUE(c->findChild<QLabel*>("tabsUnavailable"));
  EXPECT_FALSE(c->findChild<QLabel*>("permissionNotice"));
}
}  // namespace
