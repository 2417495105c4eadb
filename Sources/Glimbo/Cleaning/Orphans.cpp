/*
 * Lists what removed applications seem to have left in the Library subfolders and in Flatpak's
 * data folder; it only returns paths and deletes nothing. find() first gathers the identifiers of
 * installed and running applications, with collect() reading the bundles. It then turns each
 * Library entry's name into an identifier and reports the entry only if no rule spares it.
 * Identifiers are compared in lower case on both sides. The Flatpak folders go through a separate
 * pass with its own test of what is installed.
 */
#include "Cleaning/Orphans.h"

#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Cleaning/CleanCategory.h"
#include "Cleaning/Cleaner.h"
#include "Core/BrowserSandboxes.h"
#include "Core/Plist.h"
#include "Platform/Applications.h"
#include "Platform/Platform.h"

namespace Orphans {
namespace {
const QStringList& endings() {
  static const QStringList e = {QStringLiteral(".plist"), QStringLiteral(".binarycookies"), QStringLiteral(".savedState")};
  return e;
}

// A Library entry whose name starts with any other piece is passed over, so a plain folder name is
// never reported.
const QSet<QString>& firstComponents() {
  static const QSet<QString> s = {QStringLiteral("com"), QStringLiteral("org"), QStringLiteral("net"), QStringLiteral("io"),
                                  QStringLiteral("fr"),  QStringLiteral("co"),  QStringLiteral("app"), QStringLiteral("me"),
                                  QStringLiteral("de"),  QStringLiteral("us"),  QStringLiteral("ai")};
  return s;
}

// The system's and the program's own identifiers.
const QStringList& alwaysExcluded() {
  static const QStringList s = {QStringLiteral("com.apple"), QStringLiteral("group.com.apple"), QStringLiteral("systemgroup"),
                                QStringLiteral("fr.quellon")};
  return s;
}

// Developer tools, analytics and crash-report kits, updaters and application frameworks: their
// data belongs to whatever application embeds them. (No update framework is used on this
// platform, so none of its identifiers is listed.)
const QStringList& excluded() {
  // These are prefixes tested against a lower-case identifier, so they must be written in lower
  // case. They need not stop at a dot: com.docker also covers com.dockertools.x, while
  // com.electron. with its final dot covers only names below it.
  static const QStringList s = {
      QStringLiteral("org.cups"),         QStringLiteral("org.swift"),           QStringLiteral("org.python"),
      QStringLiteral("org.nodejs"),       QStringLiteral("org.llvm"),            QStringLiteral("org.gnu"),
      QStringLiteral("org.mozilla."),     QStringLiteral("com.vercel"),          QStringLiteral("com.github.cli"),
      QStringLiteral("com.docker"),       QStringLiteral("com.openssh"),         QStringLiteral("com.oracle.java"),
      QStringLiteral("com.microsoft.vscode"), QStringLiteral("com.segment"),     QStringLiteral("com.launchdarkly"),
      QStringLiteral("com.firebase"),     QStringLiteral("com.google.firebase"), QStringLiteral("com.crashlytics"),
      QStringLiteral("com.google.gtm"),   QStringLiteral("io.sentry"),           QStringLiteral("com.bugsnag"),
      QStringLiteral("com.amplitude"),    QStringLiteral("com.mixpanel"),        QStringLiteral("com.microsoft.appcenter"),
      QStringLiteral("com.appsflyer"),    QStringLiteral("com.electron."),       QStringLiteral("com.squirrel"),
      QStringLiteral("org.chromium"),     QStringLiteral("com.google.keystone"), QStringLiteral("com.google.googleupdater"),
  };
  return s;
}

// Keeps the first two pieces: com.acme.tool.helper gives com.acme. find() cuts the entries' names
// the same way, and the two must stay alike.
QString vendorOf(const QString& identifier) {
  return identifier.split(u'.', Qt::SkipEmptyParts).mid(0, 2).join(u'.');
}

}  // namespace

const QStringList& librarySubfolders() {
  static const QStringList s = {QStringLiteral("Application Support"), QStringLiteral("Caches"),
                                QStringLiteral("Preferences"),         QStringLiteral("Containers"),
                                QStringLiteral("Group Containers"),    QStringLiteral("Saved Application State"),
                                QStringLiteral("HTTPStorages"),        QStringLiteral("WebKit"),
                                QStringLiteral("Application Scripts"), QStringLiteral("Cookies")};
  return s;
}

// Tries the Contents folder first, then the bundle's top level. A file that can't be read or
// parsed leads to the next one, but the first that parses decides: if it is no dictionary or has
// no identifier, the result is empty.
QString bundleIdentifier(const QString& bundle) {
  for (const char* rel : {"/Contents/Info.plist", "/Info.plist"}) {
    // An information list is small; a huge file is not one.
    const auto read = Platform::readOutsideFile(bundle + QString::fromUtf8(rel), Plist::kMaxBytes);
    if (!read) continue;
    const Plist::Owned owner = Plist::parse(*read);
    // root is borrowed from owner, which has to live until the identifier has been read.
    plist_t root = owner.get();
    if (!root) continue;
    if (plist_get_node_type(root) != PLIST_DICT) return {};
    return Plist::string(root, "CFBundleIdentifier").value_or(QString());
  }
  return {};
}

// depth counts the levels of plain subfolders still to enter. find() passes 1, so
// Folder/Utilities/X.app is found and Folder/A/B/X.app is not. Linked folders are not entered,
// which also rules out endless loops.
void collect(const QString& folder, int depth, QSet<QString>& installed) {
  for (const QString& entry : CleanItems::list(folder)) {
    const QFileInfo fi(entry);
    if (fi.suffix() == QLatin1String("app")) {
      if (const QString id = bundleIdentifier(entry); !id.isEmpty()) installed.insert(id.toLower());
      // Login items and helpers carry identifiers of their own and may own data under them, so
      // they count as installed along with their application.
      for (const char* inner : {"/Contents/Library/LoginItems", "/Contents/Helpers"})
        for (const QString& helper : CleanItems::list(entry + QString::fromUtf8(inner)))
          if (const QString id = bundleIdentifier(helper); !id.isEmpty()) installed.insert(id.toLower());
    } else if (depth > 0 && fi.isDir() && !fi.isSymLink()) {
      collect(entry, depth - 1, installed);
    }
  }
}

QString identifierOf(const QString& entryName, bool teamPrefix) {
  QString name = entryName;
  for (const QString& e : endings())
    if (name.endsWith(e)) name.chop(e.size());
  if (teamPrefix) {
    // A team prefix is ten characters and a dot: ABCDE12345.com.acme.Shared has its first dot at
    // index 10 and becomes com.acme.shared. In group.com.acme.shared the dot is at 5, so the name
    // stays whole, and find() passes over it because of its first piece.
    const qsizetype dot = name.indexOf(u'.');
    if (dot == 10) name = name.mid(11);
  }
  return name.toLower();
}

QStringList find(const CleanEnv& env) {
  QSet<QString> installed;
  for (const QString& folder : env.appFolders) collect(folder, 1, installed);
  // Running applications count as installed, so one started from outside the listed folders keeps
  // its data.
  if (env.runningKeys)
    for (const QString& k : env.runningKeys()) installed.insert(k.toLower());
  QSet<QString> vendors;
  for (const QString& id : installed) vendors.insert(vendorOf(id));

  QStringList leftovers;
  for (const QString& sub : librarySubfolders()) {
    const bool group = sub == QLatin1String("Group Containers");
    for (const QString& entry : CleanItems::list(env.library + u'/' + sub)) {
      const QString id = identifierOf(QFileInfo(entry).fileName(), group);
      QStringList pieces = id.split(u'.', Qt::SkipEmptyParts);
      if (pieces.size() < 3 || !firstComponents().contains(pieces.first())) continue;
      auto startsWithAny = [&id](const QStringList& prefixes) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&id](const QString& p) { return id.startsWith(p); });
      };
      if (startsWithAny(alwaysExcluded()) || startsWithAny(excluded())) continue;
      // One installed application spares its whole vendor: with com.acme.editor present,
      // com.acme.viewer is not reported. This must come before the loop below, which uses up the
      // pieces.
      if (vendors.contains(pieces.mid(0, 2).join(u'.'))) continue;
      bool owned = false;
      // Shortens the name from the end until an owner turns up: com.acme.tool.helper, then
      // com.acme.tool, then com.acme. A single piece such as com is never tried, as it would say
      // nothing about the owner.
      while (pieces.size() >= 2 && !owned) {
        const QString candidate = pieces.join(u'.');
        owned = installed.contains(candidate) || (env.knownApp && env.knownApp(candidate));
        pieces.removeLast();
      }
      if (!owned) leftovers << entry;
    }
  }
  // Flatpak keeps each application's data in a folder named after it: one whose application is
  // installed in neither installation is what a removed application left. A browser's folder is
  // that browser's, as the privacy review and the activity read it (its caches are application
  // caches, its cookies and history the privacy review's): never a leftover.
  QSet<QString> browserFolders;
  for (const QString& browser : BrowserSandboxes::browsers())
    for (const BrowserRoot& root : BrowserSandboxes::roots(browser, env.home))
      browserFolders.insert(QDir::cleanPath(root.home));
  for (const QString& entry : CleanItems::list(env.home + QStringLiteral("/.var/app"))) {
    const QString id = QFileInfo(entry).fileName();
    if (browserFolders.contains(entry)) continue;
    // The folder name keeps its case here, unlike the Library names. A folder whose name is not in
    // reverse-DNS form is left alone.
    if (Platform::isReverseDns(id) && !Platform::flatpakInstalled(id, env.home)) leftovers << entry;
  }
  return leftovers;
}

QStringList find() { return find(CleanEnv::system()); }
}  // namespace Orphans
