/*
 * Checks how the application presents itself to its desktop: its texts and links, the autostart
 * entry, the notification permission and the requests it sends to other processes. Language and
 * Bundle are scope guards over process-wide state, so a setting made for one case does not reach
 * the next. The autostart tests work on the real entry file and on a shared object that remembers
 * its last status, which is why they clear the file and refresh before judging. The notification
 * test swaps the system's callbacks for lambdas that count calls and choose the answers.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrlQuery>

#include "Core/AppBundle.h"
#include "Core/I18n.h"
#include "Core/Permissions.h"
#include "Platform/Platform.h"

namespace {
// Member initialisers run before the constructor's body, so the old flag is kept before it is
// overwritten. Guards may nest: each puts back what it found.
struct Language {
  bool before;
  explicit Language(bool english) : before(I18n::english) { I18n::english = english; }
  ~Language() { I18n::english = before; }
};

// The end of the scope clears the override instead of putting an earlier one back. A guard nested
// in another would therefore also cancel the outer one, so two of them should follow each other,
// not overlap.
struct Bundle {
  explicit Bundle(bool v) { Platform::setRunsFromBundleForTesting(v); }
  ~Bundle() { Platform::setRunsFromBundleForTesting(std::nullopt); }
};
}  // namespace

TEST(AppBundle, ModelText) {
  struct Case {
    const char* name;
    bool english;
    // Holds no value when no name is known for the identifier; the text is then the bare
    // identifier, otherwise the name with the identifier in brackets.
    std::optional<QString> french;
    QString expected;
  };
  const QList<Case> cases = {
      {"unknown identifier alone", false, std::nullopt, "Mac15,3"},
      {"unknown identifier alone in English", true, std::nullopt, "Mac15,3"},
      {"French name as the table has it", false, "MacBook Pro 14 pouces (fin 2023)", "MacBook Pro 14 pouces (fin 2023) (Mac15,3)"},
      {"English replaces the two phrases", true, "MacBook Pro 14 pouces (fin 2023)", "MacBook Pro 14-inch (late 2023) (Mac15,3)"},
      {"a name without them stays", true, "Mac mini (2023)", "Mac mini (2023) (Mac15,3)"},
  };
  for (const Case& c : cases) {
    Language lang(c.english);
    EXPECT_EQ(AppBundle::modelText("Mac15,3", c.french), c.expected) << c.name;
  }
}

TEST(AppBundle, DiagnosticsAndReport) {
  const AppBundle::Facts f{"dev", "0", "Debian GNU/Linux 12 (bookworm)", "R&D box+2 = x"};
  {
    Language lang(false);
    // The machine's line is named as this platform names it ("PC" here).
    EXPECT_EQ(AppBundle::diagnostics(f),
              "Glimbo dev (build 0)\nDebian GNU/Linux 12 (bookworm)\n" + Lk("Mac") + " : R&D box+2 = x\nLangue : Français");
    const QUrl url = AppBundle::reportUrl(f, "bugs@glimbo.test");
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "bugs@glimbo.test");
    // Without a report address there is no mail to open.
    EXPECT_FALSE(AppBundle::reportUrl(f, QString()).isValid());
    const QUrlQuery q(url);
    // QUrlQuery splits at "&", so a raw one in "R&D box+2 = x" would end the body after "R" and
    // make a third item of the rest.
    EXPECT_EQ(q.queryItems().size(), 2);
    EXPECT_EQ(q.queryItems().value(0).first, "subject");
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Problème avec Glimbo dev");
    // "&", "+" and "=" of the machine's name stay text instead of cutting the body short.
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded),
              "Décris ce qui s'est passé :\n\n\n---\n" + AppBundle::diagnostics(f));
  }
  Language lang(true);
  // The French guard ended with the block above, and the language line follows the flag at the
  // moment of the call.
  EXPECT_TRUE(AppBundle::diagnostics(f).endsWith(" : English"));
  EXPECT_FALSE(AppBundle::version().isEmpty());
  EXPECT_FALSE(AppBundle::build().isEmpty());
}

TEST(AppLinks, PagesOfTheVendorSite) {
  const AppLinks::Pages pages = AppLinks::pages("https://glimbo.test");
  EXPECT_EQ(pages.site, QUrl("https://glimbo.test"));
  const QList<std::pair<QUrl, QString>> each = {
      {pages.legal, "/mentions-legales"}, {pages.privacy, "/confidentialite"}, {pages.license, "/licence"}};
  for (const auto& [url, path] : each) {
    EXPECT_EQ(url.scheme(), "https") << path.toStdString();
    EXPECT_EQ(url.host(), "glimbo.test") << path.toStdString();
    EXPECT_EQ(url.path(), path);
  }
  // No site set, or one that is no web address: no page at all.
  for (const char* site : {"", "glimbo.test", "javascript:alert(1)", "file:///etc/passwd", "https://"}) {
    const AppLinks::Pages none = AppLinks::pages(QString::fromLatin1(site));
    EXPECT_TRUE(none.site.isEmpty() && none.legal.isEmpty() && none.privacy.isEmpty() && none.license.isEmpty()) << site;
  }
  // The build sets no address unless asked: nothing of the vendor is made up.
  const AppBundle::Vendor vendor = AppBundle::vendor();
  // Names under .example are reserved for documentation, so one of them here would be a
  // placeholder. An empty address passes.
  for (const QString& a : {vendor.site, vendor.support, vendor.report}) EXPECT_FALSE(a.contains(".example")) << a.toStdString();
}

TEST(Desktop, ExecLineQuoting) {
  struct Case {
    QString program;
    // The value as it stands in the desktop entry. In the newline and tab cases the raw literal
    // holds a backslash and a letter, while the program's path holds the real control character.
    QString exec;
  };
  // Two escapings are stacked. Inside the quotes a double quote, backtick, dollar or backslash
  // takes a backslash, then the entry's string rule doubles every backslash: "$" ends as two
  // backslashes and "$", and one backslash ends as four. A percent sign is doubled because a
  // single one starts a field code, and it needs no quotes by itself. An empty argument must be
  // quoted or it would vanish.
  const QList<Case> cases = {
      {"/usr/bin/glimbo", "/usr/bin/glimbo"},
      {"/opt/My Apps/glimbo", R"("/opt/My Apps/glimbo")"},
      {R"(/opt/a"b/glimbo)", R"("/opt/a\\"b/glimbo")"},
      {"/opt/$HOME/glimbo", R"("/opt/\\$HOME/glimbo")"},
      {"/opt/x`id`/glimbo", R"("/opt/x\\`id\\`/glimbo")"},
      {R"(/opt/back\slash/glimbo)", R"("/opt/back\\\\slash/glimbo")"},
      {"/opt/100%/glimbo", "/opt/100%%/glimbo"},
      {"/opt/100% sure/glimbo", R"("/opt/100%% sure/glimbo")"},
      {"/opt/it's/glimbo", R"("/opt/it's/glimbo")"},
      {"/opt/a;b&c|d/glimbo", R"("/opt/a;b&c|d/glimbo")"},
      {"/opt/new\nline/glimbo", R"("/opt/new\nline/glimbo")"},
      {"/opt/tab\there/glimbo", R"("/opt/tab\there/glimbo")"},
      {"", R"("")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::desktopExec({c.program}), c.exec) << c.program.toStdString();
  // Arguments are joined by single spaces, and plain ones stay unquoted.
  EXPECT_EQ(Platform::desktopExec({"/usr/bin/glimbo", "--lang", "en"}), "/usr/bin/glimbo --lang en");
}

TEST(LaunchAtLogin, AutostartEntry) {
  // Outside a bundle the setting is refused, as the next test shows, so the answer is forced here.
  Bundle bundle(true);
  LaunchAtLogin& l = LaunchAtLogin::shared();
  const QString file = Platform::autostartFile();
  ASSERT_TRUE(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  QFile::remove(file);
  // The object is shared and keeps its status, so it has to read the disk again after the file was
  // removed behind its back.
  l.refresh();
  EXPECT_EQ(l.status(), LaunchAtLogin::Status::notRegistered);

  l.set(true);
  EXPECT_TRUE(l.error().isEmpty());
  // No refresh comes before this check: set() brings the status up to date itself.
  EXPECT_EQ(l.status(), LaunchAtLogin::Status::enabled);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  f.close();
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  // The expected value goes through the same quoting, so the check holds wherever the test program
  // lies. The line breaks around it tie the match to one whole line.
  EXPECT_TRUE(text.contains("\nExec=" + Platform::desktopExec({QCoreApplication::applicationFilePath()}) + "\n"));

  // The desktop may switch the entry off in place.
  for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    // WriteOnly empties the file first, so each round holds one switch and not the previous one
    // too.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/glimbo\n" + QByteArray(off) + "\n");
    f.close();
    l.refresh();
    // The file is there in both rounds, so its existence alone does not count as enabled.
    EXPECT_EQ(l.status(), LaunchAtLogin::Status::notRegistered) << off;
  }

  l.set(false);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(l.status(), LaunchAtLogin::Status::notRegistered);
  l.set(false);  // already off: no error
  EXPECT_TRUE(l.error().isEmpty());
}

TEST(LaunchAtLogin, Refusals) {
  LaunchAtLogin& l = LaunchAtLogin::shared();
  const QString folder = QFileInfo(Platform::autostartFile()).absolutePath();
  // The whole folder goes, because a plain file is about to take its name. Its parent is made
  // again if needed, or that file could not be created.
  QDir(folder).removeRecursively();
  QDir().mkpath(QFileInfo(folder).absolutePath());
  {
    // The folder cannot be made: a file stands in its place.
    Bundle bundle(true);
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    l.set(true);
    EXPECT_EQ(l.error(), L("macOS a refusé ce réglage. C'est normal tant que Glimbo n'est pas signé par Apple. Tu peux l'ajouter à la main dans Réglages Système › Général › Ouverture."));
    EXPECT_EQ(l.status(), LaunchAtLogin::Status::notRegistered);
    QFile::remove(folder);
    // With the obstacle gone the same call succeeds and must also clear the error left by the
    // refusal.
    l.set(true);
    EXPECT_TRUE(l.error().isEmpty());
    l.set(false);
  }
  Bundle bundle(false);
  // The refused call must leave the status as it was, here notRegistered from the set(false)
  // above; only the later refresh turns it into notFound.
  const auto before = l.status();
  l.set(true);
  EXPECT_EQ(l.error(), L("macOS n'a pas accepté : Glimbo doit être lancé depuis le dossier Applications."));
  EXPECT_EQ(l.status(), before);
  EXPECT_FALSE(QFile::exists(Platform::autostartFile()));
  l.refresh();
  EXPECT_EQ(l.status(), LaunchAtLogin::Status::notFound);
}

TEST(NotifAccess, AsksOrOpensTheSettings) {
  using S = NotifAccess::Status;
  // The system as the test tells it, installed before the shared object first asks.
  S answer = S::denied;
  int asked = 0, requested = 0;
  QStringList opened;
  // A reference to the callbacks in use, so the assignments below take effect at once. The copy
  // beside it is for putting them back.
  NotifAccess::System& sys = NotifAccess::system();
  const NotifAccess::System saved = sys;
  // Answers before returning, so the status can be checked right after refresh() without an event
  // loop.
  sys.settings = [&](std::function<void(S)> done) {
    ++asked;
    done(answer);
  };
  // Plays a user who accepts: the answer changes before done() is called, so the reading that
  // follows finds provisional.
  sys.request = [&](std::function<void()> done) {
    ++requested;
    answer = S::provisional;
    done();
  };
  sys.openUrl = [&](const QString& url) {
    opened << url;
    return true;
  };
  NotifAccess& n = NotifAccess::shared();
  n.refresh();
  EXPECT_EQ(n.status(), S::denied);
  EXPECT_FALSE(n.granted());

  n.request();  // refused before: the settings page, not the system's prompt
  EXPECT_EQ(opened, QStringList{"x-apple.systempreferences:com.apple.Notifications-Settings.extension"});
  EXPECT_EQ(requested, 0);

  answer = S::notDetermined;
  n.refresh();
  n.request();  // asked, then read again
  EXPECT_EQ(requested, 1);
  EXPECT_EQ(n.status(), S::provisional);
  EXPECT_TRUE(n.granted());

  {
    // Outside a bundle neither call reaches the system, so both counters stand still.
    Bundle bundle(false);
    const int before = asked;
    n.refresh();
    n.request();
    EXPECT_EQ(asked, before);
    EXPECT_EQ(requested, 1);
  }
  EXPECT_EQ(NotifAccess::stateText(S::ephemeral), NotifAccess::stateText(S::authorized));
  // The lambdas refer to locals of this test, so they must not outlive it. The checks above are
  // all EXPECT, which lets a failed one still reach this line.
  sys = saved;
}

// The last number, 2 to the power 40, has only zeros in its low 32 bits: cut down to a 32-bit
// process id it would become 0, the caller's own group. The range has to be checked before the
// number is narrowed.
TEST(Desktop, PoliteQuitAndRefusedRequests) {
  // Numbers that would reach a whole process group, the system's init or ourselves are refused.
  for (qint64 pid : {qint64(0), qint64(-1), qint64(-1234), qint64(1), QCoreApplication::applicationPid(), qint64(1) << 40})
    EXPECT_FALSE(Platform::quitProcess(pid)) << pid;
  // The child says which request it got: a polite one lets it finish its own way.
  QProcess child;
  // "ready" is printed after the trap is set, so waiting for it keeps the request from arriving
  // too early. The shell runs the trap once the current sleep ends, hence the short naps.
  child.start("/bin/sh", {"-c", "trap 'echo asked; exit 0' TERM; echo ready; while :; do sleep 0.05; done"});
  ASSERT_TRUE(child.waitForStarted());
  ASSERT_TRUE(child.waitForReadyRead(5000));
  EXPECT_TRUE(Platform::quitProcess(child.processId()));
  ASSERT_TRUE(child.waitForFinished(5000));
  // A child ended by the signal itself would count as CrashExit; a normal exit together with
  // "asked" shows that its handler ran.
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.readAllStandardOutput(), "ready\nasked\n");

  // Pages of the other system's settings have no counterpart here; nonsense is no address.
  for (const char* url : {"x-apple.systempreferences:com.apple.Notifications-Settings.extension", "no scheme", ""})
    EXPECT_FALSE(Platform::openUrl(QString::fromUtf8(url))) << url;
  EXPECT_FALSE(Platform::revealInFileManager("/nonexistent/glimbo-item"));
}
