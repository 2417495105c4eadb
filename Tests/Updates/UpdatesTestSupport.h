/*
 * Builds a closed world for the updates tests, with application bundles in a temporary folder,
 * shell scripts in place of command-line tools and feeds answered from memory. World ties these
 * together in an UpdatesEnv, from which a test makes its UpdatesModel. A test first adds bundles,
 * feed bodies and scripts, then starts a check and calls waitUntil, since answers arrive only
 * while events are processed.
 */
#pragma once
// Fixture applications, fake programs and a fake feed fetch for the updates tests.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <ostream>

#include "Support.h"
#include "Updates/UpdatesModel.h"

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Googletest finds these overloads by the type of their argument, so they have to stay in the
// global namespace with the types they print.
inline void PrintTo(const SystemUpdate& u, std::ostream* os) { *os << '"' << u.title.toStdString() << '"'; }
// A cask row prints as {arc - 1->2 brew:arc}, where the dash means that it has no path.
inline void PrintTo(const AppUpdate& a, std::ostream* os) {
  *os << '{' << a.name.toStdString() << ' ' << a.path.value_or(QStringLiteral("-")).toStdString() << ' '
      << a.installed.toStdString() << "->" << a.available.toStdString() << ' '
      << (a.source.kind == AppUpdate::Source::brew ? "brew:" + a.source.token.toStdString() : std::string("feed")) << '}';
}

namespace UpdatesTest {

// A file of Tests/Fixtures/Updates.
inline QByteArray fixture(const char* name) { return testsupport::fixtureBytes(QStringLiteral("Updates/") + QLatin1String(name)); }

// Processes events until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& until, int ms = 15000) {
  // The condition is tested before the clock, so one that already holds returns at once without
  // processing events. Running out of time only returns false, and the caller must assert on it.
  // The short sleep keeps the loop from spinning when no event is pending.
  QElapsedTimer clock;
  clock.start();
  while (!until()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// An application bundle whose Info.plist holds the given string entries.
inline QString makeApp(const QString& folder, const QString& name, const QHash<QString, QString>& info) {
  const QString bundle = folder + u'/' + name;
  QDir().mkpath(bundle + QStringLiteral("/Contents"));
  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>");
  // Hash order is not fixed, so the keys may be written in any order. The values are escaped to
  // keep "&" or "<" from breaking the XML.
  for (auto it = info.begin(); it != info.end(); ++it)
    xml += QStringLiteral("<key>%1</key><string>%2</string>").arg(it.key().toHtmlEscaped(), it.value().toHtmlEscaped());
  xml += QStringLiteral("</dict></plist>\n");
  QFile f(bundle + QStringLiteral("/Contents/Info.plist"));
  if (f.open(QIODevice::WriteOnly)) f.write(xml.toUtf8());
  return bundle;
}

// Opening for writing empties an existing file, so a script can be replaced in place. Closing it
// first flushes the text before anyone runs it, and the owner's execute permission lets it be
// started as a program.
inline QString writeScript(const QString& path, const QByteArray& body) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write("#!/bin/sh\n" + body);
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// Serves fixed bodies by address (absent: no answer), asynchronously like the network.
struct FakeFeeds {
  QHash<QString, std::optional<QByteArray>> bodies;
  QStringList asked;
  FeedFetcher fetcher() {
    // The function keeps a pointer to this object, which must therefore stay in place and outlive
    // it.
    return [this](const QUrl& url, QObject* context, std::function<void(std::optional<QByteArray>)> done) {
      // Noted before the lookup, so addresses without an answer are counted as well.
      asked << url.toString();
      const std::optional<QByteArray> body = bodies.value(url.toString());
      // The zero timer delivers the answer in a later turn of the event loop, not inside the fetch
      // call, and drops it if the context object is gone by then.
      QTimer::singleShot(0, context, [done, body] { done(body); });
    };
  }
};

// A model over a temporary world: two application folders, no Homebrew, a system tool that
// finds nothing.
struct World {
  // Members are destroyed in reverse order: env, whose fetch points into feeds, goes before feeds,
  // and the folder is deleted last. A copied World would still fetch through the first one.
  QTemporaryDir dir;
  QString apps, homeApps;
  FakeFeeds feeds;
  UpdatesEnv env;
  World() {
    apps = dir.filePath(QStringLiteral("Applications"));
    homeApps = dir.filePath(QStringLiteral("home/Applications"));
    QDir().mkpath(apps);
    QDir().mkpath(homeApps);
    env.folders = {apps, homeApps};
    // Only the path is set. Homebrew counts as absent until fakeBrew writes a script there.
    env.brewCandidates = {dir.filePath(QStringLiteral("brew"))};
    env.softwareUpdate = writeScript(dir.filePath(QStringLiteral("softwareupdate")), "echo 'No new software available.'\n");
    env.systemVersion = QStringLiteral("14.5.0");
    env.fetch = feeds.fetcher();
  }
  QString fakeBrew(const QByteArray& body) { return writeScript(dir.filePath(QStringLiteral("brew")), body); }
};

// An empty argument leaves its element out altogether, so feedOf("1.94.0", "") describes a release
// without a build. The values go in unescaped.
inline QByteArray feedOf(const QString& shortVersion, const QString& build) {
  QByteArray item = "<item>";
  if (!shortVersion.isEmpty()) item += "<sparkle:shortVersionString>" + shortVersion.toUtf8() + "</sparkle:shortVersionString>";
  if (!build.isEmpty()) item += "<sparkle:version>" + build.toUtf8() + "</sparkle:version>";
  item += "</item>";
  return "<rss xmlns:sparkle=\"https://example.org/ns\"><channel>" + item + "</channel></rss>";
}

}  // namespace UpdatesTest
