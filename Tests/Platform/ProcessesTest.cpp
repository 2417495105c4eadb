// Which application a process belongs to (desktop entries, wrapper scripts, interpreted scripts,
// Flatpak), and kernel threads kept out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include "Platform/Platform.h"
#include "Platform/Processes.h"

namespace {
// A throwaway folder standing in for the file system, /proc included. Paths are built with the
// slash operator, and the folder goes away with the object.
struct Tree {
  QTemporaryDir tmp;
  QString operator/(const QString& rel) const { return tmp.path() + u'/' + rel; }
  QString write(const QString& rel, const QByteArray& body, bool executable = false) const {
    const QString p = *this / rel;
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(body);
    f.close();
    // The execute bits are added to the permissions the new file already has, so it stays readable
    // and writable.
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return p;
  }
};

TEST(ProcessApps, DesktopEntriesWrappersScriptsAndFlatpak) {
  Tree t;
  const QString bin = t / QStringLiteral("bin");
  // The literal is split because E is a hex digit: written together, the escape would swallow it.
  t.write("bin/vlc", "\x7f" "ELF", true);
  t.write("lib/mail/mail-bin", "\x7f" "ELF", true);
  // The wrapper also names a shared tool through "..": resolved, it is still a shared tool.
  t.write("bin/mail", "#!/bin/sh\nexec /../usr/bin/env " + (t / QStringLiteral("lib/mail/mail-bin")).toUtf8() + " \"$@\"\n", true);
  t.write("bin/differ", "#!/usr/bin/python3\nimport sys\n", true);
  t.write("apps/vlc.desktop", "[Desktop Entry]\nType=Application\nName=VLC media player\nIcon=vlc\nExec=vlc --started-from-file %U\n");
  // The command proper comes after env and an assignment. Process 61 runs lib/mail/mail-bin, which
  // this entry never names, so the link goes from the entry to bin/mail and on to the program that
  // script executes.
  t.write("apps/mail.desktop", "[Desktop Entry]\nType=Application\nName=Courrier\nIcon=mail\nExec=env GDK_BACKEND=x11 mail %u\n");
  // There is no Icon line, so the owner expected for process 72 has an empty icon.
  t.write("apps/differ.desktop", "[Desktop Entry]\nType=Application\nName=Differ\nExec=differ\nTryExec=differ\n");
  t.write("apps/hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nExec=/bin/true\n");
  t.write("flatpak/exports/org.example.Calc.desktop",
          "[Desktop Entry]\nType=Application\nName=Calculatrice\nIcon=org.example.Calc\nExec=/usr/bin/flatpak run org.example.Calc\n");
  // The installed application's folder sits under the second of the two roots given below, while
  // the first root does not exist. This folder, not the exported entry, is the owner's folder for
  // both Flatpak processes.
  QDir().mkpath(t / QStringLiteral("flatpak/app/org.example.Calc"));
  // /proc: a Flatpak process told by its control group, another by its sandbox's info file, and
  // an interpreter running the entry's script.
  t.write("proc/70/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.example.Calc-1234.scope\n");
  // This control group names no application, which leaves the sandbox's info file as the only sign
  // of one.
  t.write("proc/71/cgroup", "0::/user.slice/user-1000.slice/session-2.scope\n");
  t.write("proc/71/root/.flatpak-info", "[Application]\nname=org.example.Calc\nruntime=runtime/x\n");
  t.write("proc/72/cgroup", "0::/user.slice\n");
  // The length is given because the arguments are separated by NUL bytes, where a plain literal
  // would be cut: 16 for the interpreter, 2 for -O and one NUL after each make 20. The option
  // stands before the script, so the script is not simply the second argument.
  t.write("proc/72/cmdline", QByteArray("/usr/bin/python3\0-O\0", 20) + (bin + QStringLiteral("/differ")).toUtf8() + QByteArray("\0", 1));
  t.write("proc/73/cgroup", "0::/user.slice\n");
  // 16 and 18 characters with a NUL after each make 36.
  t.write("proc/73/cmdline", QByteArray("/usr/bin/python3\0/elsewhere/tool.py\0", 36));

  const Platform::Launchers launchers =
      Platform::Launchers::read({t / QStringLiteral("apps"), t / QStringLiteral("flatpak/exports")}, bin);
  Platform::ProcessAppSources s;
  // Processes 60, 61 and 74 to 76 have no folder in this tree, so their answers rest on the
  // executable's path alone.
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
  // The entry that gave the answer for process 60 above is still there, so this shows the folder's
  // answer replacing it.
  EXPECT_EQ(Platform::applicationOfProcess(60, bin + QStringLiteral("/vlc"), launchers, s)->folder, QStringLiteral("/opt/vlc"));
  // The stub answers for whatever path it is given, yet the Flatpak process keeps its own
  // application: the sandbox is asked before the folder.
  EXPECT_EQ(Platform::applicationOfProcess(70, QStringLiteral("/app/bin/calc"), launchers, s), calc);
}

TEST(ProcessApps, KernelThreadsAreMarked) {
  Tree t;
  // Writes a stat line of 24 fields: the flags are the ninth, after the parent and four fillers,
  // and the loop fills 10 to 24.
  auto stat = [&](int pid, const char* comm, int ppid, quint64 flags) {
    QByteArray line = QByteArray::number(pid) + " (" + comm + ") S " + QByteArray::number(ppid) + " 0 0 0 -1 " +
                      QByteArray::number(flags);
    for (int f = 10; f <= 24; ++f) line += " 5";
    t.write(QStringLiteral("proc/%1/stat").arg(pid), line + "\n");
  };
  stat(2, "kthreadd", 0, 0x208040);
  stat(15, "kworker/0:1-events", 2, 0x4208060);
  // The space in the name shifts the later fields for a reader that splits on spaces alone, and
  // the parent, 2, is what marks this one.
  stat(40, "odd thread", 2, 0);  // a child of kthreadd without the flag
  stat(100, "bash", 1, 0x400000);
  QHash<qint64, bool> kernel;
  for (const Platform::ProcessFacts& p : Platform::processes(t / QStringLiteral("proc"))) kernel.insert(p.pid, p.kernelThread);
  // Comparing whole tables also fails on a missing or an extra process.
  EXPECT_EQ(kernel, (QHash<qint64, bool>{{2, true}, {15, true}, {40, true}, {100, false}}));
}

}  // namespace
