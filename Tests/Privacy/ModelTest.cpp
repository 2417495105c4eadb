// The privacy model: loading, selection, planned sizes and cleaning on fixture trees.
#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>

#include "Cleaning/Cleaner.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Privacy/PrivacyModel.h"
#include "PrivacySupport.h"
#include "Support.h"

using privacytest::browser;
using privacytest::write;
using testsupport::exists;
using testsupport::waitFor;

namespace {

struct Fixture {
  // Inside the home: a put-back from the journal only goes back into the home (or its own volume).
  QTemporaryDir dir{QDir::homePath() + QStringLiteral("/privacy-XXXXXX")};
  Journal journal{dir.filePath("journal.json")};
  QSet<QString> running;
  QList<BrowserData> list;
  std::atomic<int> loads{0};

  PrivacySources sources() {
    PrivacySources s;
    s.browsers = [this] {
      ++loads;
      return list;
    };
    s.grants = [] { return std::optional<QList<PrivacyGrant>>(); };
    s.running = [this] { return running; };
    s.quit = [this](const QString& id) { running.remove(id); };
    s.moveToTrash = [](const QString& path, const Platform::FileIdentity& seen) { return Disk::trashKeepingTrace(path, seen); };
    s.journal = &journal;
    return s;
  }
};

void loadAndWait(PrivacyModel& m) {
  bool done = false;
  QObject::connect(&m, &PrivacyModel::loadFinished, &m, [&] { done = true; }, Qt::SingleShotConnection);
  m.load();
  ASSERT_TRUE(waitFor([&] { return done; }));
}

void cleanAndWait(PrivacyModel& m) {
  bool done = false;
  QObject::connect(&m, &PrivacyModel::cleanFinished, &m, [&] { done = true; }, Qt::SingleShotConnection);
  m.clean();
  ASSERT_TRUE(waitFor([&] { return done; }));
  // And the reload it starts.
  ASSERT_TRUE(waitFor([&] { return !m.measuring(); }));
}

}  // namespace

TEST(PrivacyModel, LoadTicksBrowsersWithCachesAndKeepsUserTicks) {
  Fixture f;
  f.list = {browser("Safari", "com.apple.Safari", 500, 0, 0, true, true), browser("Chromium", "org.chromium.Chromium", 0, 100),
            browser("Firefox", "org.mozilla.firefox", 300, 50, 70, false)};
  PrivacyModel m(f.sources());
  EXPECT_FALSE(m.lastScan());
  loadAndWait(m);
  EXPECT_EQ(m.selected(), QSet<QString>{"org.mozilla.firefox"});
  EXPECT_FALSE(m.grants());  // nothing answered: absent, not empty
  EXPECT_TRUE(m.lastScan());
  EXPECT_FALSE(m.measuring());

  m.setSelected("org.chromium.Chromium", true);
  m.setSelected("org.mozilla.firefox", false);
  loadAndWait(m);
  EXPECT_EQ(m.selected(), QSet<QString>{"org.chromium.Chromium"});
  // Unticking everything lets the next load tick the default set again.
  m.setSelected("org.chromium.Chromium", false);
  loadAndWait(m);
  EXPECT_EQ(m.selected(), QSet<QString>{"org.mozilla.firefox"});

  // Planned sizes: history only where allowed.
  const BrowserData& fx = m.browsers()[2];
  const struct {
    bool caches, cookies, history;
    qint64 want;
  } cases[] = {{true, false, false, 300}, {true, true, true, 350}, {false, false, true, 0}, {false, false, false, 0}};
  for (const auto& c : cases) EXPECT_EQ(PrivacyModel::plannedSize(fx, c.caches, c.cookies, c.history), c.want);
  EXPECT_EQ(PrivacyModel::plannedSize(m.browsers()[1], false, false, true), 0);
}

TEST(PrivacyModel, SecondLoadWhileMeasuringIsIgnoredAndDemoLoadsNothing) {
  Fixture f;
  QSemaphore gate;
  PrivacySources s = f.sources();
  s.browsers = [&] {
    ++f.loads;
    gate.acquire();
    return QList<BrowserData>{};
  };
  PrivacyModel m(s);
  m.load();
  m.load();
  EXPECT_TRUE(m.measuring());
  gate.release(2);
  ASSERT_TRUE(waitFor([&] { return !m.measuring(); }));
  EXPECT_EQ(f.loads, 1);

  PrivacySources demo = f.sources();
  demo.demo = true;
  PrivacyModel d(demo);
  d.load();
  EXPECT_FALSE(d.measuring());
  d.loadDemo({browser("Safari", "com.apple.Safari", 1, 0, 0, true, true), browser("Firefox", "org.mozilla.firefox", 0)}, {}, {});
  EXPECT_EQ(d.selected(), (QSet<QString>{"com.apple.Safari", "org.mozilla.firefox"}));
  EXPECT_TRUE(d.grants());
  EXPECT_TRUE(d.lastScan());
  f.running = {"org.mozilla.firefox"};
  EXPECT_TRUE(d.openSelected().isEmpty());
}

// Browsers write their caches again: a reading older than the cleaning screen's limit is read
// again when the screen comes back, however quiet the rest of the program was.
TEST(PrivacyModel, ReadingOlderThanTheCleaningScreensLimitIsReadAgain) {
  Fixture f;
  QDateTime now = QDateTime::currentDateTime();
  PrivacyModel m(f.sources());
  m.setClock([&now] { return now; });
  m.loadIfStale();  // never read
  ASSERT_TRUE(waitFor([&] { return !m.measuring(); }));
  ASSERT_EQ(f.loads, 1);
  const std::pair<qint64, bool> ages[] = {{60, false}, {Cleaner::staleAfterSeconds, false}, {Cleaner::staleAfterSeconds + 1, true}};
  for (const auto& [age, reads] : ages) {
    now = m.lastScan()->addSecs(age);
    const int before = f.loads;
    m.loadIfStale();
    ASSERT_TRUE(waitFor([&] { return !m.measuring(); }));
    EXPECT_EQ(f.loads, before + (reads ? 1 : 0)) << age;
  }
  EXPECT_EQ(*m.lastScan(), now) << "the new reading's age starts again";
}

TEST(PrivacyModel, OpenSelectedAndQuit) {
  Fixture f;
  f.list = {browser("Chromium", "org.chromium.Chromium", 10), browser("Firefox", "org.mozilla.firefox", 10),
            browser("Opera", "com.operasoftware.Opera", 0, 5)};
  PrivacyModel m(f.sources());
  loadAndWait(m);
  f.running = {"org.mozilla.firefox", "com.operasoftware.Opera"};
  // Opera runs but is not selected.
  ASSERT_EQ(m.openSelected().size(), 1);
  EXPECT_EQ(m.openSelected()[0].name, "Firefox");

  int changes = 0;
  QObject::connect(&m, &PrivacyModel::changed, &m, [&] { ++changes; });
  m.quit(m.openSelected()[0]);
  EXPECT_EQ(changes, 0);
  ASSERT_TRUE(waitFor([&] { return changes > 0; }, 5000));
  EXPECT_TRUE(m.openSelected().isEmpty());
}

TEST(PrivacyModel, CleanMovesChosenFilesUnderOneJournalEntryThatUndoes) {
  Fixture f;
  const QString root = f.dir.filePath("home");
  const QString cache = root + "/.cache/chromium", cookies = root + "/.config/chromium/Default/Cookies",
                history = root + "/.config/chromium/Default/History", fxCookies = root + "/.mozilla/firefox/p/cookies.sqlite",
                fxCache = root + "/.cache/mozilla/firefox";
  write(cache + "/Default/Cache/data_1", 40960);
  write(cookies, 8192);
  write(history, 16384);
  write(fxCookies, 4096);
  write(fxCache + "/p/cache2/x", 4096);
  BrowserData c = browser("Chromium", "org.chromium.Chromium", 1);
  c.caches = {cache};
  c.cookies = {cookies};
  c.history = {history};
  BrowserData fx = browser("Firefox", "org.mozilla.firefox", 1, 0, 0, false);
  fx.caches = {fxCache};
  fx.cookies = {fxCookies};
  fx.history = {root + "/never-taken"};  // a browser whose history is not allowed keeps it
  write(fx.history[0]);
  f.list = {c, fx};

  PrivacyModel m(f.sources());
  loadAndWait(m);
  m.setWipeCookies(true);
  m.setWipeHistory(true);
  // Everything below is measured again at the move; the sizes of the load play no part.
  f.list.clear();
  cleanAndWait(m);

  for (const QString& p : {cache, cookies, history, fxCookies, fxCache}) EXPECT_FALSE(exists(p)) << p.toStdString();
  EXPECT_TRUE(exists(fx.history[0]));
  ASSERT_EQ(f.journal.entries().size(), 1);
  const JournalEntry& e = f.journal.entries().first();
  EXPECT_EQ(e.kind, JournalEntry::Kind::cleanup);
  EXPECT_EQ(e.title, "Navigateurs nettoyés");
  EXPECT_EQ(e.items.size(), 5);
  qint64 sum = 0;
  for (const JournalEntry::Item& i : e.items) sum += i.size;
  EXPECT_EQ(e.freed, sum);
  EXPECT_GE(e.freed, 40960 + 8192 + 16384 + 4096 + 4096);
  EXPECT_FALSE(m.resultFailed());
  EXPECT_EQ(*m.result(), PrivacyModel::resultText(e.freed, 0));
  EXPECT_FALSE(m.cleaning());

  EXPECT_EQ(f.journal.restore(e), 5);
  for (const QString& p : {cache, cookies, history, fxCookies, fxCache}) EXPECT_TRUE(exists(p)) << p.toStdString();
}

TEST(PrivacyModel, CleanRefusedOrEmpty) {
  Fixture f;
  const QString file = f.dir.filePath("cache");
  write(file);
  BrowserData c = browser("Chromium", "org.chromium.Chromium", 10);
  c.caches = {file};
  BrowserData safari = browser("Safari", "com.apple.Safari", 10, 0, 0, true, true);
  safari.caches = {file};
  f.list = {c, safari};
  PrivacyModel m(f.sources());
  loadAndWait(m);

  // A selected browser that runs blocks the whole cleaning.
  f.running = {"org.chromium.Chromium"};
  m.clean();
  EXPECT_FALSE(m.cleaning());
  EXPECT_FALSE(m.result());
  f.running.clear();

  // Only a browser that needs access selected, or every option off: nothing moves.
  const struct {
    QSet<QString> select;
    bool caches;
  } cases[] = {{{"com.apple.Safari"}, true}, {{"org.chromium.Chromium"}, false}, {{}, true}};
  for (const auto& k : cases) {
    for (const QString& id : QStringList{"com.apple.Safari", "org.chromium.Chromium"}) m.setSelected(id, k.select.contains(id));
    m.setWipeCaches(k.caches);
    cleanAndWait(m);
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(f.journal.entries().isEmpty());
    EXPECT_FALSE(m.resultFailed());
    I18n::english = false;
    EXPECT_EQ(*m.result(), "Rien mis à la Corbeille. Tu peux tout remettre depuis l'Historique.");
  }
}

TEST(PrivacyModel, ItemGoneOrRefusedBetweenMeasureAndMove) {
  Fixture f;
  const QString gone = f.dir.filePath("gone"), vanishing = f.dir.filePath("vanishing"), refused1 = f.dir.filePath("refused1"),
                refused2 = f.dir.filePath("refused2"), unplaced = f.dir.filePath("unplaced"), ok = f.dir.filePath("ok");
  for (const QString& p : {vanishing, refused1, refused2, unplaced, ok}) write(p, 8192);
  BrowserData c = browser("Chromium", "org.chromium.Chromium", 1);
  c.caches = {gone, vanishing, refused1, refused2, unplaced, ok};
  f.list = {c};
  PrivacySources s = f.sources();
  s.moveToTrash = [&](const QString& path, const Platform::FileIdentity& seen) -> std::optional<Moved> {
    if (path == vanishing) {
      QFile::remove(path);  // went away just as it was moved: skipped, not a failure
      return std::nullopt;
    }
    if (path == refused1 || path == refused2) return std::nullopt;  // the Trash refused it
    if (path == unplaced) return Moved{path, QString()};               // moved without a place: a failure
    return Disk::trashKeepingTrace(path, seen);
  };
  PrivacyModel m(s);
  loadAndWait(m);
  cleanAndWait(m);
  EXPECT_TRUE(m.resultFailed());
  ASSERT_EQ(f.journal.entries().size(), 1);
  const JournalEntry& e = f.journal.entries().first();
  ASSERT_EQ(e.items.size(), 1);
  EXPECT_EQ(e.items[0].original, ok);
  EXPECT_EQ(*m.result(), PrivacyModel::resultText(e.freed, 3));
  EXPECT_TRUE(m.result()->contains("3 éléments"));

  const PrivacyModel::CleanOutcome one = PrivacyModel::cleanFiles({c}, true, false, false, [](const QString&, const auto&) {
    return std::optional<Moved>{};  // the Trash refuses everything now
  });
  EXPECT_EQ(one.failures, 3);  // refused1, refused2 and unplaced stay; the others are gone
  EXPECT_EQ(one.skipped, 3);
  EXPECT_EQ(PrivacyModel::resultText(1000, 1), "1 Ko mis à la Corbeille. 1 élément n'a pas pu être déplacé.");
}

TEST(PrivacyModel, LoadStartedBeforeCleaningNeverPublishesAfterItsReload) {
  Fixture f;
  const QString file = f.dir.filePath("cache");
  write(file);
  BrowserData old = browser("Chromium", "org.chromium.Chromium", 4096);
  old.caches = {file};
  f.list = {old};
  QSemaphore slowGate;
  std::atomic<bool> holdNext{false};
  PrivacySources s = f.sources();
  s.browsers = [&]() -> QList<BrowserData> {
    if (holdNext.exchange(false)) {
      slowGate.acquire();  // the stale reading ends only once the reload has published
      return {old};
    }
    return {browser("Chromium", "org.chromium.Chromium", 0)};
  };
  PrivacyModel m(s);
  m.load();
  ASSERT_TRUE(waitFor([&] { return !m.measuring(); }));
  // Publish a list with something to clean, then start a reading that will be slow.
  m.loadDemo({old}, {}, {});
  holdNext = true;
  // The demonstration flag of the sources is off: load() runs.
  m.load();
  ASSERT_TRUE(m.measuring());
  bool cleaned = false;
  QObject::connect(&m, &PrivacyModel::cleanFinished, &m, [&] { cleaned = true; });
  m.clean();
  ASSERT_TRUE(waitFor([&] { return cleaned && !m.measuring(); }));
  ASSERT_EQ(m.browsers().size(), 1);
  EXPECT_EQ(m.browsers()[0].cacheSize, 0);  // the reload's measure
  int published = 0;
  QObject::connect(&m, &PrivacyModel::loadFinished, &m, [&] { ++published; });
  slowGate.release();
  // Let the stale reading finish: it must not publish, nor touch `measuring`.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(published, 0);
  EXPECT_EQ(m.browsers()[0].cacheSize, 0);
  EXPECT_FALSE(m.measuring());
}
