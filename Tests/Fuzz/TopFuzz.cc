// The process sampler's text (rows of `top`) as the stream cuts it into frames, its memory figures,
// and a process's argument area.
#include "Activity/ProcessGroups.h"
#include "Activity/TopStream.h"
#include "FuzzSupport.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 2);
  const QString text = QString::fromUtf8(p[0]);
  const QList<ProcSample> rows = ProcessGroups::parseTop(text);
  for (const QString& line : text.split(u'\n')) (void)ProcessGroups::parseMem(line.trimmed());
  // Grouping with answers that need no live process.
  (void)ProcessGroups::group(
      rows, [](qint32) { return std::optional<QString>(QStringLiteral("/Applications/Outil.app/Contents/MacOS/Outil")); },
      [](const QString& bundle) { return bundle; });
  (void)ProcessGroups::parseArgumentArea(p[1]);

  // The same text reaching the stream in two chunks cut anywhere.
  // One stream for the whole run (a thread per input would cost more than the parsing); stopping
  // it empties its buffer, so each input starts afresh.
  static TopStream stream([] { return std::unique_ptr<TopStream::Source>(); });
  stream.stop();
  stream.onQueue([&] {
    const qsizetype cut = text.size() / 2;
    const TopStream::Frame frame = [](const QList<ProcSample>& rows) {
      if (rows.isEmpty()) std::abort();
    };
    stream.feed(text.left(cut), frame);
    stream.feed(text.mid(cut), frame);
  });
  return 0;
}
