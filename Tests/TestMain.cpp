// Test entry: points the whole program at a temporary home before anything reads it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // Static, so the folder outlives the QApplication below and is removed only at process exit.
  static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/glimbo-test-home-XXXXXX"));
  const QByteArray h = home.path().toUtf8();
  qputenv("HOME", h);
  qputenv("XDG_DATA_HOME", h + "/.local/share");
  qputenv("XDG_CACHE_HOME", h + "/.cache");
  qputenv("XDG_CONFIG_HOME", h + "/.config");
  qputenv("XDG_RUNTIME_DIR", h + "/.runtime");
  qputenv("XDG_DOWNLOAD_DIR", h + "/Downloads");
  // Qt expects the runtime directory to exist with owner-only access (0700).
  QDir().mkpath(home.path() + QStringLiteral("/.runtime"));
  QFile::setPermissions(home.path() + QStringLiteral("/.runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // A platform already set by the caller wins; otherwise tests need no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(false);
  ::testing::InitGoogleTest(&argc, argv);
  // Built after InitGoogleTest has taken its own flags out of argv.
  QApplication app(argc, argv);
  // Both names enter Qt's per-app paths, e.g. .local/share/Glimbo/Glimbo.
  QCoreApplication::setOrganizationName(QStringLiteral("Glimbo"));
  QCoreApplication::setApplicationName(QStringLiteral("Glimbo"));
  return RUN_ALL_TESTS();
}
