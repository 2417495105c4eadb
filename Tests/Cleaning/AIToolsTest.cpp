// Caches, old versions and models of AI tools.
#include <gtest/gtest.h>

#include "Cleaning/AITools.h"
#include "CleaningSupport.h"

using fixture::Home;
using fixture::names;

namespace {
// Moving either path also means changing the relative-link case: its target
// "../share/claude/versions/" reaches the versions folder because the link sits in .local/bin.
const QString versionsRel = QStringLiteral(".local/share/claude/versions");
const QString linkRel = QStringLiteral(".local/bin/claude");

struct VersionsCase {
  const char* what;
  QStringList versions;
  const char* linkTo;  // relative to the versions folder ("" for no link, "!" for outside)
  bool relativeLink;
  QStringList expected;  // names returned
};

TEST(AIToolsOldVersions, KeepsTheTwoNewestAndEverythingFromTheOneInUse) {
  // In these cases the kept set is the two newest versions or, if larger, everything from the
  // newest down to one step behind the version in use. With 1.0.3 in use out of six, 1.0.6 to
  // 1.0.2 stay and 1.0.1 is returned; with 1.0.2 in use nothing is left to return. Order is
  // numeric, so 1.0.10 ranks above 1.0.9.
  const QStringList six = {"1.0.1", "1.0.2", "1.0.3", "1.0.4", "1.0.5", "1.0.6"};
  const VersionsCase cases[] = {
      {"numeric order, no link", {"1.0.8", "1.0.9", "1.0.10"}, "", false, {"1.0.8"}},
      {"two versions only", {"1.0.1", "1.0.2"}, "1.0.1", false, {}},
      {"link into the fourth newest", six, "1.0.3/bin/claude", false, {"1.0.1"}},
      {"link into the middle of three", {"2.1.9", "2.1.10", "2.1.11"}, "2.1.10", false, {}},
      {"pending update stays", {"2.1.9", "2.1.10", "2.1.11", "2.1.12"}, "2.1.11", false, {"2.1.9"}},
      {"relative link, read from its own folder", six, "1.0.2", true, {}},
      {"link outside every version", six, "!", false, {"1.0.4", "1.0.3", "1.0.2", "1.0.1"}},
      {"hidden entries are no versions", {".partial", "1.0.1", "1.0.2"}, "", false, {}},
  };
  for (const VersionsCase& c : cases) {
    Home h;
    const QString folder = h / versionsRel;
    for (const QString& v : c.versions) {
      // A version the link passes through becomes a folder holding bin/claude; the others are
      // plain files. The added slash keeps 1.0.1 from matching a target such as 1.0.10/bin.
      if (QString::fromUtf8(c.linkTo).startsWith(v + u'/')) fixture::file(folder + u'/' + v + QStringLiteral("/bin/claude"));
      else fixture::file(folder + u'/' + v);
    }
    const QString link = h / linkRel;
    const QString to = QString::fromUtf8(c.linkTo);
    // "elsewhere" is not created, so this link dangles as well as leading outside. The relative
    // target below is stored as written and has to be resolved from the link's folder: read from
    // another working directory it would match no version, and four names would come back instead
    // of none.
    if (to == u'!') fixture::link(h / QStringLiteral("elsewhere"), link);
    else if (!to.isEmpty() && c.relativeLink) fixture::link(QStringLiteral("../share/claude/versions/") + to, link);
    else if (!to.isEmpty()) fixture::link(folder + u'/' + to, link);
    EXPECT_EQ(names(AITools::oldVersions(folder, link)), c.expected) << c.what;
  }
}

TEST(AIToolsOldVersions, VersionFoldersAreComparedWholeNotAsTextPrefixes) {
  Home h;
  const QString folder = h / versionsRel;
  // The newest version lives in "store/v3", whose path is a text prefix of the one in use.
  fixture::dir(h / QStringLiteral("store/v3"));
  fixture::file(h / QStringLiteral("store/v3-old/bin"));
  fixture::link(h / QStringLiteral("store/v3"), folder + QStringLiteral("/3.0.0"));
  fixture::link(h / QStringLiteral("store/v3-old"), folder + QStringLiteral("/2.0.0"));
  fixture::file(folder + QStringLiteral("/1.0.0"));
  fixture::file(folder + QStringLiteral("/0.9.0"));
  // This link goes straight into the store, so 2.0.0 is recognised as in use once its own link is
  // resolved too. A plain text prefix would pick 3.0.0, since "store/v3-old/bin" starts with
  // "store/v3", and 1.0.0 would then be returned along with 0.9.0.
  fixture::link(h / QStringLiteral("store/v3-old/bin"), h / linkRel);
  EXPECT_EQ(names(AITools::oldVersions(folder, h / linkRel)), QStringList{"0.9.0"});
  EXPECT_TRUE(AITools::linkPointsInto(h / linkRel, folder + QStringLiteral("/2.0.0")));
  EXPECT_FALSE(AITools::linkPointsInto(h / linkRel, folder + QStringLiteral("/3.0.0")));
}

TEST(AIToolsOldVersions, MissingFolderGivesNothing) {
  Home h;
  EXPECT_TRUE(AITools::oldVersions(h / QStringLiteral("absent"), h / linkRel).isEmpty());
}

TEST(AIToolsCaches, RunningAppsAndTheAutomationServerAreSpared) {
  Home h;
  for (const char* app : {"Claude", "Cursor"})
    for (const QString& d : AITools::electronCacheDirs()) fixture::file(h.env.appSupport + u'/' + QString::fromUtf8(app) + u'/' + d + "/f");
  const QString profile = h / QString::fromUtf8(AITools::mcpProfile);
  fixture::file(profile + QStringLiteral("/Default/Cache/f"));
  fixture::file(profile + QStringLiteral("/GraphiteDawnCache/f"));
  fixture::file(profile + QStringLiteral("/Default/Preferences"));  // not a cache

  QString askedFor;
  bool serverRuns = false;
  // Both variables are captured by reference: askedFor brings the pattern out, and flipping
  // serverRuns later changes the answer without installing a new hook.
  h.env.processRunning = [&](const QString& pattern) {
    askedFor = pattern;
    return serverRuns;
  };
  const QStringList withClaude = AITools::caches(h.env, {QStringLiteral("claude")});
  EXPECT_EQ(askedFor, QStringLiteral("chrome-devtools-mcp"));
  for (const QString& p : withClaude) EXPECT_FALSE(p.contains(QLatin1String("/Claude/"))) << p.toStdString();
  EXPECT_EQ(withClaude.count(), 7 + 2);  // Cursor's seven and the two profile caches
  EXPECT_TRUE(withClaude.contains(profile + QStringLiteral("/Default/Cache")));

  serverRuns = true;
  const QStringList all = AITools::caches(h.env, {});
  // With no app running, both apps give their seven folders, 2 * 7 = 14; the two profile caches
  // drop out because the server now runs.
  EXPECT_EQ(all.count(), 14);
  for (const QString& p : all) EXPECT_FALSE(p.startsWith(profile)) << p.toStdString();
}

TEST(AIToolsCaches, ElectronFoldersFollowTheGivenHome) {
  Home h;
  const QString cache = AITools::electronFolder(h.root, QStringLiteral("Claude")) + QStringLiteral("/Cache");
  fixture::file(cache + QStringLiteral("/f"));
  EXPECT_TRUE(AITools::caches(h.root, {}).contains(cache));
  // The same cache was found by the call above, so its absence here comes from the running name
  // and not from a wrong folder.
  EXPECT_FALSE(AITools::caches(h.root, {QStringLiteral("claude")}).contains(cache));
}

// The model store: two models sharing a config blob, a foreign blob and hostile manifests.
struct OllamaStore : Home {
  // Initialisers run in declaration order once the Home base is built. The two paths below read
  // store, so it must stay first.
  QString store = *this / QStringLiteral(".ollama/models");
  QString blobs = store + QStringLiteral("/blobs");
  QString manifests = store + QStringLiteral("/manifests/registry.example/library");
  // rel is model/tag, such as "llama3/8b". The file is closed when f goes out of scope, so its
  // bytes are on disk before a listing reads it.
  void manifest(const QString& rel, const QByteArray& json) {
    fixture::dir(QFileInfo(manifests + u'/' + rel).path());
    QFile f(manifests + u'/' + rel);
    if (f.open(QIODevice::WriteOnly)) f.write(json);
  }
  // Digests are inserted without JSON escaping, so they must hold no quotes or backslashes. An
  // empty list of layers still gives valid JSON.
  static QByteArray json(const QString& config, const QStringList& layers) {
    QByteArray s = "{\"config\":{\"digest\":\"" + config.toUtf8() + "\"},\"layers\":[";
    for (qsizetype i = 0; i < layers.size(); ++i) s += (i ? "," : "") + ("{\"digest\":\"" + layers[i].toUtf8() + "\"}");
    return s + "]}";
  }
};

TEST(AIToolsOllama, SharedBlobsBelongToNoModel) {
  OllamaStore s;
  for (const char* b : {"sha256-aaa1", "sha256-bbb2", "sha256-5ae7", "sha256-f0e1"}) fixture::file(s.blobs + u'/' + QString::fromUtf8(b), 2 * fixture::block);
  // Digest sha256:aaa1 refers to the blob file sha256-aaa1; named twice, it must still give one
  // companion. Both models use 5ae7 as config, so neither may take it along, or removing one would
  // break the other.
  s.manifest(QStringLiteral("llama3/8b"), OllamaStore::json("sha256:5ae7", {"sha256:aaa1", "sha256:aaa1"}));
  s.manifest(QStringLiteral("mistral/7b"), OllamaStore::json("sha256:5ae7", {"sha256:bbb2", "sha256:c0ffee"}));  // c0ffee missing
  s.manifest(QStringLiteral("broken/1b"), "not json");
  s.manifest(QStringLiteral("list/2b"), "[1,2]");

  QList<AITools::Model> models = AITools::ollama(s.store);
  // Sorting by path puts llama3 before mistral, so the indexes below do not depend on the order in
  // which folders are read.
  std::sort(models.begin(), models.end(), [](const auto& a, const auto& b) { return a.url < b.url; });
  ASSERT_EQ(models.size(), 2);
  EXPECT_EQ(names(models[0].companions), QStringList{"sha256-aaa1"});
  EXPECT_EQ(names(models[1].companions), QStringList{"sha256-bbb2"});
  // The size is the manifest file plus the model's one own blob of two blocks; the shared config
  // and the missing c0ffee add nothing.
  for (const AITools::Model& m : models) EXPECT_EQ(m.size, Disk::size(m.url) + 2 * fixture::block);
  EXPECT_EQ(AITools::modelLabel(models[0].url), QStringLiteral("llama3 \u203A 8b"));
}

TEST(AIToolsOllama, DigestsOutsideTheirFormAreNeverTurnedIntoPaths) {
  OllamaStore s;
  // Three steps up from .ollama/models/blobs is the home, so "../../../precious" joined to the
  // blobs folder would land exactly on this file.
  const QString outside = fixture::file(s / QStringLiteral("precious"));
  fixture::file(s.blobs + QStringLiteral("/sha256-aaa1"));
  const char* hostile[] = {"../../../precious", "sha256:../../../precious", "sha256:aaa1/../../x", "md5:aaa1", "sha256:"};
  int n = 0;
  // The config digest is well formed in all five, so the single bad layer is what gets the whole
  // manifest dropped.
  for (const char* d : hostile)
    s.manifest(QStringLiteral("bad/%1").arg(n++), OllamaStore::json(QStringLiteral("sha256:aaa1"), {QString::fromUtf8(d)}));
  s.manifest(QStringLiteral("good/1"), OllamaStore::json(QStringLiteral("sha256:bbb2"), {}));

  const QList<AITools::Model> models = AITools::ollama(s.store);
  ASSERT_EQ(models.size(), 1);
  EXPECT_TRUE(models[0].url.endsWith(QLatin1String("good/1")));
  // aaa1 is named by the skipped manifests too, so it is nobody's alone.
  EXPECT_TRUE(models[0].companions.isEmpty());
  EXPECT_TRUE(fixture::exists(outside));
}

TEST(AIToolsModels, EveryStoreInOrderAndEmptyOnesDropped) {
  Home h;
  fixture::file(h / QStringLiteral(".lmstudio/models/pub/model-a/w.gguf"));
  // Three entries must leave no label: this hidden publisher, the empty model folder and the
  // datasets folder.
  fixture::file(h / QStringLiteral(".lmstudio/models/.hidden/model-x/w.gguf"));
  fixture::dir(h / QStringLiteral(".cache/lm-studio/models/pub/empty-model"));
  fixture::file(h / QStringLiteral(".cache/huggingface/hub/models--org--model-name/blob"));
  fixture::file(h / QStringLiteral(".cache/huggingface/hub/datasets--org--set/blob"));
  fixture::file(h / QStringLiteral(".ollama/models/blobs/sha256-ab"));
  {
    fixture::dir(h / QStringLiteral(".ollama/models/manifests/r/library/llama3"));
    QFile f(h / QStringLiteral(".ollama/models/manifests/r/library/llama3/8b"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(OllamaStore::json(QStringLiteral("sha256:ab"), {}));
  }
  const QList<AITools::Model> models = AITools::models(h.root);
  QStringList labels;
  for (const AITools::Model& m : models) labels << AITools::modelLabel(m.url);
  // The double hyphens in "models--org--model-name" become separators while the single one stays
  // in the name.
  EXPECT_EQ(labels, (QStringList{"model-a", "org/model-name", "llama3 \u203A 8b"}));
}
}  // namespace
