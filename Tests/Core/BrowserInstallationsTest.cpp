// Which installation of a browser a process is, and how an installation is named.
#include <gtest/gtest.h>

#include "Core/BrowserInstallations.h"
#include "Core/I18n.h"
#include "Support.h"

namespace {
// Where the scopes of a user's applications sit in the cgroup tree; the processes below append
// their own scope name.
const QString scopes = QStringLiteral("/user.slice/user-1000.slice/user@1000.service/app.slice/");
}

TEST(BrowserInstallations, WhichInstallationAProcessIs) {
  // The fields are process id, parent's id, executable and cgroup. The parent's id matters only
  // for finding the tops further down.
  const Platform::UserProcess snapFirefox{20, 1, QStringLiteral("/snap/firefox/4336/usr/lib/firefox/firefox"),
                                          scopes + QStringLiteral("snap.firefox.firefox-1a2b.scope")};
  const Platform::UserProcess flatpakChrome{30, 1, QStringLiteral("/app/extra/chrome"),
                                            scopes + QStringLiteral("app-flatpak-com.google.Chrome-4711.scope")};
  const Platform::UserProcess nativeFirefox{40, 1, QStringLiteral("/usr/lib/firefox/firefox"), QStringLiteral("/user.slice/session-2.scope")};
  // A Flatpak's program is known only by its path inside the sandbox.
  const Platform::UserProcess flatpakFirefox{50, 1, QStringLiteral("/app/lib/firefox/firefox"),
                                             scopes + QStringLiteral("app-flatpak-org.mozilla.firefox-99.scope")};
  // The Chromium snap's program is called chrome, so the file name alone would pass it off as
  // Google's browser. The snap's name in the path decides, and no cgroup is given to help.
  const Platform::UserProcess chromiumSnapChrome{60, 1, QStringLiteral("/snap/chromium/2900/usr/lib/chromium-browser/chrome"), {}};

  struct Case {
    const char* name;
    Platform::UserProcess process;
    const char* browser;
    // Three answers: no value when the process is not this browser's, an empty name for the native
    // installation, and otherwise the name of the packaging.
    std::optional<QString> installation;
  };
  // Scope and path are each tried alone by leaving the other out. Where a Flatpak scope is
  // present, the application id in it must match the browser asked for, even if the program's name
  // would fit.
  const QList<Case> cases = {
      {"native", nativeFirefox, "org.mozilla.firefox", QString()},
      {"snap by its scope", snapFirefox, "org.mozilla.firefox", QStringLiteral("Snap")},
      {"snap by its executable", {1, 1, snapFirefox.exe, {}}, "org.mozilla.firefox", QStringLiteral("Snap")},
      {"flatpak by its scope", flatpakChrome, "com.google.Chrome", QStringLiteral("Flatpak")},
      {"flatpak by its scope, program under /app", flatpakFirefox, "org.mozilla.firefox", QStringLiteral("Flatpak")},
      {"flatpak without a scope", {1, 1, flatpakFirefox.exe, {}}, "org.mozilla.firefox", QStringLiteral("Flatpak")},
      {"another browser's flatpak", flatpakChrome, "org.mozilla.firefox", std::nullopt},
      {"another browser's flatpak, same program name", flatpakFirefox, "com.google.Chrome", std::nullopt},
      {"chromium snap named chrome", chromiumSnapChrome, "com.google.Chrome", std::nullopt},
      {"chromium snap is chromium's", chromiumSnapChrome, "org.chromium.Chromium", QStringLiteral("Snap")},
      {"a snap the browser has none of", {1, 1, QStringLiteral("/snap/x/1/chrome"), {}}, "com.google.Chrome", std::nullopt},
      {"another executable", nativeFirefox, "com.google.Chrome", std::nullopt},
      {"an unknown browser", nativeFirefox, "org.example.browser", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BrowserInstallations::of(c.process, QString::fromLatin1(c.browser)), c.installation) << c.name;

  // Two trees of the Flatpak Firefox beside the native one: only the Flatpak's, and of them
  // only the tops are asked to quit.
  const QList<Platform::UserProcess> procs{nativeFirefox, flatpakFirefox, {51, 50, flatpakFirefox.exe, flatpakFirefox.cgroup},
                                           {52, 1, flatpakFirefox.exe, flatpakFirefox.cgroup}};
  // The native process 40 drops out although it is the same browser, so quitting one installation
  // leaves the other running.
  const QList<Platform::UserProcess> flatpak = BrowserInstallations::processesOf(procs, "org.mozilla.firefox", "Flatpak");
  QList<qint64> pids, tops;
  for (const auto& p : flatpak) pids << p.pid;
  // A top is a process whose parent is not in the list: 51 has parent 50, which is listed, so 50
  // and 52 remain.
  for (const auto& p : BrowserInstallations::tops(flatpak)) tops << p.pid;
  EXPECT_EQ(pids, (QList<qint64>{50, 51, 52}));
  EXPECT_EQ(tops, (QList<qint64>{50, 52}));
  EXPECT_TRUE(BrowserInstallations::allExecutables().contains("chrome"));
}

TEST(BrowserInstallations, KeysAndNames) {
  // The native installation keeps the bare identifier as its key; a packaged one adds a colon and
  // the packaging in lower case.
  EXPECT_EQ(BrowserInstallations::key("org.mozilla.firefox", QString()), "org.mozilla.firefox");
  EXPECT_EQ(BrowserInstallations::key("org.mozilla.firefox", "Snap"), "org.mozilla.firefox:snap");
  EXPECT_EQ(BrowserInstallations::key("org.chromium.Chromium", "Flatpak"), "org.chromium.Chromium:flatpak");
  // The packaging's name is not translated, so both languages must give the same text.
  for (const bool english : {false, true}) {
    const testsupport::ScopedFlag language(I18n::english, english);
    EXPECT_EQ(BrowserInstallations::name("Firefox", "Snap"), "Firefox (Snap)");
    EXPECT_EQ(BrowserInstallations::name("Chromium", "Flatpak"), "Chromium (Flatpak)");
    EXPECT_EQ(BrowserInstallations::name("Firefox", QString()), "Firefox");
  }
}
