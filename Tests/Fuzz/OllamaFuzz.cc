// Local model manifests (JSON naming blob digests): a model never claims a file outside the blobs.
#include "Cleaning/AITools.h"
#include "FuzzSupport.hh"

// Builds a small model store with two manifests taken from the input, one blob and a decoy file
// beside the blobs folder, then lists its models. Paths are cleaned before the prefix test, so
// "blobs/../outside" becomes "outside" and aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 2);
  const QString store = fuzz::folder(QStringLiteral("models"));
  fuzz::write(store + QStringLiteral("/manifests/registry/library/one/latest"), p[0]);
  fuzz::write(store + QStringLiteral("/manifests/registry/library/two/7b"), p[1]);
  fuzz::write(store + QStringLiteral("/blobs/sha256-") + QString(64, u'a'), "blob");
  fuzz::write(store + QStringLiteral("/outside"), "not a blob");
  const QString blobs = store + QStringLiteral("/blobs/");
  for (const AITools::Model& m : AITools::ollama(store)) {
    for (const QString& c : m.companions)
      if (!QDir::cleanPath(c).startsWith(blobs)) std::abort();
    (void)AITools::modelLabel(m.url);
  }
  return 0;
}
