#pragma once
#include <QString>
#include <QStringList>

// How this process was launched, decided once from the command line.
struct LaunchMode {
  enum Kind { Normal, Selftest, MissingTranslations, Snapshot, SnapshotDemo };
  Kind kind = Normal;
  QString folder;        // Snapshot, SnapshotDemo: absolute folder
  bool english = false;  // SnapshotDemo

  static LaunchMode parse(const QStringList& args);
  // Whether the command line asks for a screenshot run, with its folder or without (then the
  // run only prints how it is used). Such a run draws offscreen.
  static bool asksForSnapshot(const QStringList& args);
  // The mode of this process (from QCoreApplication::arguments on first use).
  static const LaunchMode& current();
  // Tests only: replace the current mode.
  static void setCurrentForTesting(const LaunchMode& m);
};
