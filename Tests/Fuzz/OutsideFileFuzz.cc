// The common reader of outside files: whatever the content and the limit, a regular file within
// its limit comes back whole and exact, anything else comes back as nothing; a link is refused
// where links are, and followed to the same bytes where they are not.
#include <QFile>

#include "FuzzSupport.hh"
#include "Platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes give the limit, the rest is the file.
  const qint64 limit = qint64(data[0]) << 8 | data[1];
  const QByteArray content = fuzz::bytes(data + 2, size - 2);
  const QString folder = fuzz::folder(QStringLiteral("outside"));
  const QString file = folder + QStringLiteral("/entry.plist");
  const QString link = folder + QStringLiteral("/link.plist");
  fuzz::write(file, content);
  if (!QFile::exists(link)) QFile::link(file, link);

  using Platform::Links;
  const std::optional<QByteArray> read = Platform::readOutsideFile(file, limit, Links::refuse);
  if (content.size() <= limit) {
    if (!read || *read != content) std::abort();
  } else if (read) {
    std::abort();
  }
  if (Platform::readOutsideFile(link, limit, Links::refuse)) std::abort();
  if (Platform::readOutsideFile(link, limit, Links::follow) != read) std::abort();
  return 0;
}
