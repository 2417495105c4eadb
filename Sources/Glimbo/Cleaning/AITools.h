#pragma once
// What AI desktop applications and command-line tools leave behind: caches, superseded
// versions and downloaded models.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct CleanEnv;

namespace AITools {
struct Model {
  QString url;             // a model folder or a model manifest file
  QStringList companions;  // blob files of this model alone
  qint64 size = 0;         // the url's allocated size plus every companion's
};

struct ElectronApp {
  const char* folder;
  const char* runningKey;
};
// The AI desktop applications, their data folder's name and running key.
const QList<ElectronApp>& electronApps();
// Cache sub-folders looked for in each of those data folders.
const QStringList& electronCacheDirs();
// Where desktop applications keep their data, and one application's data folder, for a home.
QString appSupportFor(const QString& home);
QString electronFolder(const QString& home, const QString& app);

// Browser profile of the browser-automation server, and its cache sub-folders.
inline constexpr const char* mcpProfile = ".cache/chrome-devtools-mcp/chrome-profile";
inline constexpr const char* mcpProcess = "chrome-devtools-mcp";
const QStringList& mcpCacheDirs();

struct CliTool {
  const char* versions;  // home-relative versions folder
  const char* current;   // home-relative link to the version in use
  const char* key;       // running key of the tool
};
const QList<CliTool>& cliTools();

// Cache folders and old tool versions that may be deleted (home-relative stores).
QStringList caches(const QString& home, const QSet<QString>& running);
QStringList caches(const CleanEnv& env, const QSet<QString>& running);
// Versions of a tool that may go: all but the two newest and all but the one in use, the one
// just older and every newer one.
QStringList oldVersions(const QString& versionsFolder, const QString& currentLink);
// Whether the current link leads into `path` (the version in use).
bool linkPointsInto(const QString& currentLink, const QString& path);
// Downloaded models of every known store under the home folder.
QList<Model> models(const QString& home);
// Models of a local model store (manifests and blobs folders), each with its own blobs.
QList<Model> ollama(const QString& store);
// The readable label of a model path.
QString modelLabel(const QString& path);
}  // namespace AITools
