/*
 * Looks for newer versions of installed applications in three sources, their own feeds, Homebrew
 * and Flatpak, and publishes one sorted list. A scan starts the three checks side by side; each
 * stores its result and calls finishScan, which waits until all three are in. The system's updates
 * follow a separate path with their own flags. The model's fields have no lock, so workers receive
 * copies and the completion callbacks must run on the model's thread. Folders, tools, time limits
 * and the fetch come from UpdatesEnv, which lets a caller replace them.
 */
#include "Updates/UpdatesModel.h"

#include <plist/plist.h>

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Core/Background.h"
#include "Updates/AppcastParser.h"
#include "Updates/BrewReader.h"
#include "Updates/Run.h"
#include "Updates/FeedReader.h"
#include "Updates/FlatpakReader.h"
#include "Updates/Versions.h"
#include "Core/Clock.h"
#include "Core/Disk.h"
#include "Core/Plist.h"
#include "Platform/Applications.h"
#include "Platform/Platform.h"

namespace {

// The bundle an executable runs from: the innermost ".app" folder of its path.
QString ownBundleOf(const QString& executable) {
  // "/Applications/Glimbo.app/Contents/MacOS/Glimbo" matches at 20, and keeping 20 + 4 characters
  // gives "/Applications/Glimbo.app". An executable outside a bundle gives an empty string, and
  // feedEntries then leaves nothing out.
  const qsizetype at = executable.lastIndexOf(QLatin1String(".app/"));
  return at > 0 ? executable.left(at + 4) : QString();
}

}  // namespace

UpdatesEnv UpdatesEnv::system() {
  UpdatesEnv env;
  env.folders = {QStringLiteral("/Applications"), Disk::home() + QStringLiteral("/Applications")};
  // Qt can only tell the program's path once the application object exists.
  if (QCoreApplication::instance()) env.ownBundle = ownBundleOf(QCoreApplication::applicationFilePath());
  // Homebrew where it installs itself, on either system.
  env.brewCandidates = {QStringLiteral("/opt/homebrew/bin/brew"), QStringLiteral("/usr/local/bin/brew"),
                        QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"),
                        Disk::home() + QStringLiteral("/.linuxbrew/bin/brew")};
  env.softwareUpdate = QStringLiteral("/usr/sbin/softwareupdate");
  env.flatpak = Platform::flatpakProgram();
  const Platform::EntryFolders entries = Platform::EntryFolders::system();
  env.flatpakUserEntries = entries.flatpakUser;
  env.flatpakSystemEntries = entries.flatpakSystem;
  env.systemCheck = [](double timeout) {
    const Platform::SystemUpdateList found = Platform::systemUpdates(int(timeout * 1000));
    SystemCheck c;
    c.available = found.available;
    // Missing titles and an empty list differ: the first leaves updates unset, which scanSystem
    // treats as an error if the check is available, the second means nothing is pending.
    if (found.titles) {
      QList<SystemUpdate> list;
      for (const QString& t : *found.titles) list << SystemUpdate{t};
      c.updates = list;
    }
    return c;
  };
  env.softwareCenter = Platform::softwareCenter().has_value();
  env.openSoftwareUpdates = [] { Platform::openSoftwareUpdates(); };
  env.systemVersion = AppcastParser::runningSystem();
  // The network is set up on first use, on the main thread where fetches are asked for.
  env.fetch = [](const QUrl& url, QObject* context, std::function<void(std::optional<QByteArray>)> done) {
    static const FeedFetcher network = FeedNetwork::fetcher();
    network(url, context, std::move(done));
  };
  return env;
}

UpdatesModel::UpdatesModel() : UpdatesModel(UpdatesEnv::system()) {}

UpdatesModel::UpdatesModel(UpdatesEnv env, QObject* parent) : QObject(parent), env_(std::move(env)) {}

UpdatesModel::~UpdatesModel() = default;

// With 12 feeds found and none answered this part is false even if Homebrew is present. Homebrew
// alone suffices only when no feed or Flatpak application was found, since feedCount_ includes
// both.
bool UpdatesModel::anythingChecked() const {
  const bool apps = lastScan_ && (checkedCount_ > 0 || (brewFound_ && feedCount_ == 0));
  return apps || (systemChecked_ && !systemError_ && !systemUnavailable_);
}

void UpdatesModel::setShowLog(bool show) {
  if (showLog_ == show) return;
  showLog_ = show;
  Q_EMIT changed();
}

void UpdatesModel::loadDemo(const QList<AppUpdate>& apps, const QList<SystemUpdate>& system) {
  apps_ = apps;
  system_ = system;
  checkedCount_ = 24;
  feedCount_ = 24;
  // The demonstration machine's sources: the feeds and Flatpak, no Homebrew.
  brewFound_ = false;
  flatpakFound_ = true;
  lastScan_ = Clock::now();
  systemChecked_ = true;
  Q_EMIT changed();
}

void UpdatesModel::scan() {
  // A second scan during the first would clear the results that finishScan is still collecting.
  if (!env_.checks || scanning_) return;
  scanning_ = true;
  // Cleared at the start, not the end, so a change reported while the scan runs still marks its
  // result as stale.
  stale_ = false;
  const std::optional<QString> brewPath = BrewReader::brew(env_.brewCandidates);
  brewFound_ = brewPath.has_value();
  feedDone_.reset();
  brewDone_.reset();
  flatpakDone_.reset();
  flatpakFound_ = env_.flatpak.has_value();
  checkFeeds([this](FeedResult r) {
    feedDone_ = std::move(r);
    finishScan();
  });
  // Copied so that the worker does not read env_. The Homebrew and Flatpak checks are started even
  // when their tool is missing, because finishScan waits for an answer from each.
  const double timeout = env_.brewTimeout;
  Background::run(
      &Run::pool(), this, [brewPath, timeout] { return BrewReader::brewUpdates(brewPath, timeout); },
      [this](QList<AppUpdate> rows) {
        brewDone_ = std::move(rows);
        finishScan();
      });
  Background::run(&Run::pool(), this,
                  [flatpak = env_.flatpak, user = env_.flatpakUserEntries, system = env_.flatpakSystemEntries,
                   timeout = env_.flatpakTimeout] { return FlatpakReader::flatpakUpdates(flatpak, user, system, timeout); },
                  [this](FlatpakResult r) {
                    flatpakDone_ = std::move(r);
                    finishScan();
                  });
  Q_EMIT changed();

  if (systemScanning_) return;
  // Exactly 3600 seconds is not yet due, 3601 is. After an error the next scan tries again
  // whatever the time.
  const bool due = !lastSystemCheck_ || lastSystemCheck_->secsTo(Clock::now()) > 3600;
  if (due || systemError_) scanSystem();
}

void UpdatesModel::checkNow() {
  scan();
  // Asked for by the user: the system's list is read again too, not only once an hour.
  if (!systemScanning_) scanSystem();
}

// Takes places that changed on disk and drops the rows whose application is gone. Places that
// still exist remove nothing.
void UpdatesModel::markStale(const QStringList& touched) {
  if (!env_.checks) return;  // rows not checked here (the demonstration's) name made-up places
  if (lastScan_) stale_ = true;
  auto within = [](const QString& path, const QString& place) {
    // The added slash stops "/Applications/Foo.app" from matching "/Applications/Foo.app2".
    return path == place || path.startsWith(place.endsWith(u'/') ? place : place + u'/');
  };
  // The row's application lives at its bundle, or (Flatpak) at its deployment ".../app/<id>".
  auto gone = [&](const AppUpdate& row) {
    for (const QString& place : touched) {
      if (Platform::existsNoFollow(place)) continue;
      if (row.path && within(*row.path, place)) return true;
      // A Flatpak row's path is its desktop entry, not its deployment folder, so the folder is
      // matched by the id at its end.
      if (row.source.flatpak() && !row.source.token.isEmpty() && place.endsWith(QStringLiteral("/app/") + row.source.token))
        return true;
    }
    return false;
  };
  if (apps_.removeIf(gone) > 0) Q_EMIT changed();
}

void UpdatesModel::finishScan() {
  // Called once by each source; the first two calls return here and the last one publishes.
  if (!feedDone_ || !brewDone_ || !flatpakDone_) return;
  // Flatpak rows are their own applications: Homebrew never covers them.
  QList<AppUpdate> others = feedDone_->rows;
  others << flatpakDone_->rows;
  apps_ = merge(others, *brewDone_);
  checkedCount_ = feedDone_->answered + flatpakDone_->answered;
  feedCount_ = feedDone_->found + flatpakDone_->found;
  lastScan_ = Clock::now();
  scanning_ = false;
  feedDone_.reset();
  brewDone_.reset();
  flatpakDone_.reset();
  Q_EMIT changed();
}

// Finds the feeds, fetches them all and calls done once, when the last one is settled. Feeds that
// cannot be fetched are counted in found but not in answered.
void UpdatesModel::checkFeeds(std::function<void(FeedResult)> done) {
  const QStringList folders = env_.folders;
  const QString own = env_.ownBundle;
  Background::run(
      this, [folders, own] { return FeedReader::feedEntries(folders, own); },
      [this, done](QList<FeedEntry> entries) {
        struct Tally {
          FeedResult result;
          qsizetype left = 0;
          std::function<void(FeedResult)> done;
          void one() {
            if (--left == 0) done(std::move(result));
          }
        };
        // Shared by the callbacks of all the fetches, which keep it alive after this function
        // returns. The count reaches zero only if each entry calls one() exactly once on every
        // path, so a new early return must call it too.
        auto tally = std::make_shared<Tally>();
        tally->result.found = int(entries.size());
        tally->left = entries.size();
        tally->done = done;
        // With no entries nothing would ever count down, and the scan would never finish.
        if (entries.isEmpty()) {
          done(tally->result);
          return;
        }
        const QString system = env_.systemVersion;
        for (const FeedEntry& entry : entries) {
          env_.fetch(entry.feed, this, [this, tally, entry, system](std::optional<QByteArray> body) {
            if (!body) {
              tally->one();
              return;
            }
            // Feeds are read off the main thread; rows come in the order their feeds finish.
            Background::run(
                this, [entry, system, body = std::move(*body)]() -> std::optional<AppUpdate> {
                  // A body without a usable release still counts as answered; it just gives no
                  // row.
                  const std::optional<FeedRelease> release = AppcastParser::latest(body, system);
                  return release ? FeedReader::feedRow(entry, *release) : std::nullopt;
                },
                [tally](std::optional<AppUpdate> row) {
              ++tally->result.answered;
              if (row) tally->result.rows << *row;
              tally->one();
            });
          });
        }
      });
}

// Reduces a name to lower-case letters, marks and digits, then drops the digits at its end:
// "Firefox 128" becomes "firefox", "1Password 8" becomes "1password". Working on whole code points
// keeps characters outside the basic plane intact.
QString UpdatesModel::dedupeKey(const QString& name) {
  const QList<uint> points = name.toLower().toUcs4();
  QList<uint> kept;
  for (const uint c : points)
    if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) kept << c;
  while (!kept.isEmpty() && QChar::isNumber(kept.last())) kept.removeLast();
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

// Homebrew wins over a feed for the same application: a cask row named "Firefox" removes the feed
// row "Firefox 128". Two rows from feeds are not compared with each other.
QList<AppUpdate> UpdatesModel::merge(const QList<AppUpdate>& feed, const QList<AppUpdate>& brewRows) {
  QSet<QString> covered;
  for (const AppUpdate& b : brewRows) {
    const QString key = dedupeKey(b.name);
    if (!key.isEmpty()) covered.insert(key);
  }
  QList<AppUpdate> merged = brewRows;
  for (const AppUpdate& f : feed) {
    if (f.source.flatpak()) {
      merged << f;
      continue;
    }
    const QString key = dedupeKey(f.name);
    // A name that keeps nothing (digits only) matches nothing: it never drops another row.
    if (key.isEmpty() || !covered.contains(key)) merged << f;
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Names that compare equal keep their earlier order, Homebrew rows first, although the feeds
  // finish in varying order.
  std::stable_sort(merged.begin(), merged.end(),
                   [&](const AppUpdate& a, const AppUpdate& b) { return collator.compare(a.name, b.name) < 0; });
  return merged;
}
