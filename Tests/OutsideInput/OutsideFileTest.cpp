// The one reader of outside files, and callers that met devices, pipes and links through it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Activity/History.h"
#include "Apps/AppInventory.h"
#include "Core/Journal.h"
#include "Platform/Platform.h"
#include "Support.h"

namespace {

// Checks that Platform::readOutsideFile returns bytes only for regular files within a size limit,
// then that the journal, history, app and autostart readers come back empty-handed from devices
// and pipes. The last test checks the access modes of the data folder and its files. Everything is
// built for real in temporary folders. The helpers return void because an ASSERT leaves its
// function with a plain return; it ends the helper, not the test that called it.
void write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(testsupport::writeFile(path, bytes)); }

// mkfifo does not create missing parents, so the folder is made first. No writer ever opens the
// pipe, so an ordinary blocking open for reading would wait forever.
void fifo(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

TEST(OutsideFile, OnlyRegularFilesWithinTheLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString d = dir.path();
  write(d + "/small", "abcdef");
  write(d + "/empty", "");
  QFile::link(d + "/small", d + "/link-to-small");
  QFile::link("/dev/zero", d + "/link-to-zero");
  QFile::link("/dev/null", d + "/link-to-null");
  fifo(d + "/pipe");
  QFile::link(d + "/pipe", d + "/link-to-pipe");
  QDir().mkpath(d + "/folder");
  using Platform::Links;
  struct Case {
    const char* name;
    QString file;
    // The limit is inclusive: "small" holds 6 bytes, so 6 returns it whole and 5 returns nothing.
    qint64 limit;
    Links links;
    // No value means refused, while an empty array is a successful read of an empty file; the
    // optional keeps the two apart.
    std::optional<QByteArray> expected;
  };
  // The kind of file decides, not just its length: /dev/null ends at once and is still refused. A
  // link is judged by its target with Links::follow and refused outright with Links::refuse, even
  // when it leads to a regular file.
  const Case cases[] = {
      {"a regular file, whole", "small", 6, Links::refuse, QByteArray("abcdef")},
      {"one byte over the limit is refused, not cut", "small", 5, Links::follow, std::nullopt},
      {"an empty file is read as empty", "empty", 10, Links::refuse, QByteArray("")},
      {"a link to a regular file where links are fine", "link-to-small", 10, Links::follow, QByteArray("abcdef")},
      {"a link where the file itself must not be one", "link-to-small", 10, Links::refuse, std::nullopt},
      {"a device that never ends", "link-to-zero", 1 << 20, Links::follow, std::nullopt},
      {"a device that ends at once", "link-to-null", 10, Links::follow, std::nullopt},
      {"a pipe without writer never blocks", "pipe", 10, Links::refuse, std::nullopt},
      {"a link to a pipe", "link-to-pipe", 10, Links::follow, std::nullopt},
      {"a folder", "folder", 10, Links::refuse, std::nullopt},
      {"nothing there", "absent", 10, Links::follow, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Platform::readOutsideFile(d + u'/' + c.file, c.limit, c.links), c.expected) << c.name;
}

// Before the common reader these hung on the pipe or read /dev/zero until memory ran out.
TEST(OutsideFile, ReadersMeetDevicesAndPipes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString d = dir.path();
  const QString zero = QStringLiteral("/dev/zero");
  for (const QString& kind : {QStringLiteral("zero"), QStringLiteral("pipe")}) {
    // Each kind has its own folder, since neither a link nor a pipe can be created where a file
    // already exists.
    const QString base = d + u'/' + kind;
    auto place = [&](const QString& path) {
      QDir().mkpath(QFileInfo(path).path());
      if (kind == QLatin1String("zero")) ASSERT_TRUE(QFile::link(zero, path));
      else fifo(path);
    };
    place(base + "/data/journal.json");
    place(base + "/data/history.json");
    place(base + "/Quill.app/Contents/Info.plist");
    place(base + "/autostart/agent.desktop");

    Journal journal(base + "/data/journal.json");
    EXPECT_TRUE(journal.entries().isEmpty()) << kind.toStdString();
    History history(base + "/data/history.json", [] { return QDateTime::currentDateTimeUtc(); }, [](const QDateTime& t) -> std::optional<HistorySample> { HistorySample s; s.t = t; return s; });
    history.load();
    EXPECT_TRUE(history.samples().isEmpty()) << kind.toStdString();
    // Either outcome is accepted, no bundle at all or one without an identifier, as long as
    // nothing was read from the plist.
    const auto bundle = AppInventory::read(base + "/Quill.app");
    EXPECT_TRUE(!bundle || !bundle->identifier) << kind.toStdString();
    EXPECT_EQ(Platform::readAutostartEntry(base + "/autostart/agent.desktop"), std::nullopt) << kind.toStdString();
    // The same entry is met a second way, through the listing of its folder, which must leave it
    // out.
    EXPECT_TRUE(Platform::autostartEntries(base + "/autostart").isEmpty()) << kind.toStdString();
  }
}

TEST(OutsideFile, DataFolderAndFilesAreTheUsersAlone) {
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  // With this mask, files usually come out as 0644 and folders as 0755. The tighter modes expected
  // below must therefore be set by the program itself, not inherited from a strict environment.
  const mode_t previous = ::umask(022);
  const QString data = Platform::prepareDataFolder(base.path());
  Journal journal(data + "/journal.json");
  // An entry is added here and a sample taken below so that both files have been written before
  // their modes are read.
  journal.add(JournalEntry::Kind::cleanup, QStringLiteral("Nettoyage"), 0, {}, {{QStringLiteral("/tmp/x"), 1}}, {});
  History history(data + "/history.json", [] { return QDateTime::currentDateTimeUtc(); }, [](const QDateTime& t) -> std::optional<HistorySample> { HistorySample s; s.t = t; return s; });
  history.load();
  history.sample();
  ::umask(previous);
  auto mode = [](const QString& path) {
    struct stat st {};
    // lstat reports on the path itself, not on a link's target. The mask keeps the special bits
    // too, so a stray one would fail the comparison, and -1 for a missing file matches no mode.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  };
  EXPECT_EQ(mode(data), 0700);
  EXPECT_EQ(mode(data + "/journal.json"), 0600);
  EXPECT_EQ(mode(data + "/history.json"), 0600);
}

}  // namespace
