// Names as the file system's bytes, shown as text and turned back into the same bytes: a name
// that a decoder would shorten (a leading byte-order mark) is another file's name.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "Platform/Platform.h"
#include "Platform/PathBytes.h"

namespace {
// A file at the raw path `path` holding `bytes`; its identity.
std::optional<Platform::FileIdentity> rawFile(const QByteArray& path, const QByteArray& bytes) {
  // The raw bytes go straight to open, so the name on disk does not depend on the encoder under
  // test.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  // A short write counts as a failure too, and the descriptor is closed on either outcome before
  // the identity is looked up.
  const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  ::close(fd);
  return written ? Platform::identity(Platform::decodePath(path)) : std::nullopt;
}

const QByteArray bom = "\xEF\xBB\xBF";
}  // namespace

TEST(PathNames, AByteOrderMarkKeepsItsPlaceInTheText) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The byte E9 followed by "t", "/" or the end is not valid UTF-8, so these rows mix marks with
  // bytes that a plain decoder cannot keep.
  const Case cases[] = {
      {"a name that starts with it", bom + "holiday.mkv"},
      {"the mark alone", bom},
      {"two marks", bom + bom},
      {"after an invalid byte", "fotos-\xE9t\xE9/" + bom + "holiday.mkv"},
      {"right after an invalid byte", "\xFF" + bom + "x"},
      {"before an invalid byte", bom + "\xE9t\xE9"},
      {"at the end", "holiday.mkv" + bom},
      {"at the end, after an invalid byte", "\xE9" + bom},
      {"in a path of valid text", "/home/\xC3\xA9/" + bom + "holiday.mkv"},
  };
  for (const Case& c : cases) {
    const QString text = Platform::decodePath(c.bytes);
    EXPECT_EQ(Platform::encodePath(text), c.bytes) << c.what;
    // Each three-byte mark must show as one U+FEFF: the row with two marks expects 2, so losing
    // only the leading one is caught.
    EXPECT_EQ(text.count(QChar(0xFEFF)), c.bytes.count(bom)) << c.what;
    QByteArray without = c.bytes;
    without.replace(bom, "");
    // The same name stripped of its marks must read differently, or two files would share one
    // text. For the mark alone, the stripped name is empty.
    EXPECT_NE(text, Platform::decodePath(without)) << c.what;
  }
}

TEST(PathNames, ATrashHoldingBothNamesListsAndRemovesEachAsItself) {
  QTemporaryDir dir;
  const QString trash = dir.path() + QStringLiteral("/Trash");
  ASSERT_TRUE(QDir().mkpath(trash + QStringLiteral("/files")) && QDir().mkpath(trash + QStringLiteral("/info")));
  const QByteArray files = Platform::encodePath(trash + QStringLiteral("/files/"));
  const auto marked = rawFile(files + bom + "holiday.mkv", QByteArray(4096, 'm'));
  const auto plain = rawFile(files + "holiday.mkv", "34 bytes of something else entire");
  // Both identities must hold a value here: the last check compares optionals, and two empty ones
  // would be equal.
  ASSERT_TRUE(marked && plain);

  Platform::OpenTrash opened(Platform::TrashFolder{trash + QStringLiteral("/files"), trash + QStringLiteral("/info"), {}});
  ASSERT_TRUE(opened.isOpen());
  const QStringList names = opened.names();
  const QString markedName = Platform::decodePath(bom + "holiday.mkv");
  ASSERT_EQ(names.size(), 2);
  EXPECT_TRUE(names.contains(markedName));
  EXPECT_TRUE(names.contains(QStringLiteral("holiday.mkv")));
  // The marked name is passed with its own identity. If the mark were lost on the way, the name
  // would lead to the plain file, so the checks below want the marked file gone and the plain one
  // unchanged.
  EXPECT_TRUE(opened.remove(markedName, marked));
  EXPECT_FALSE(Platform::existsNoFollow(Platform::decodePath(files + bom + "holiday.mkv")));
  EXPECT_EQ(Platform::identity(Platform::decodePath(files + "holiday.mkv")), plain);
}
