// The system's own updates: the check of its update tool or of the platform, and the places where
// updates are installed.
#include "Core/Background.h"
#include "Core/Clock.h"
#include "Updates/Run.h"
#include "Updates/SoftwareUpdateReader.h"
#include "Updates/UpdatesModel.h"

#include "Platform/Applications.h"
#include "Platform/Platform.h"

void UpdatesModel::scanSystem() {
  if (!env_.checks || systemScanning_) return;
  systemScanning_ = true;
  Q_EMIT changed();
  if (env_.systemCheck) {
    // This platform reads its updates itself (its package manager's service or cache).
    Background::run(&Run::pool(), this, [check = env_.systemCheck, timeout = env_.systemTimeout] {
                    return check(timeout);
                  },
                  [this](SystemCheck c) {
                    systemUnavailable_ = !c.available;
                    if (c.updates) {
                      system_ = *c.updates;
                      systemError_ = false;
                    } else {
                      systemError_ = c.available;
                    }
                    lastSystemCheck_ = Clock::now();
                    systemChecked_ = true;
                    systemScanning_ = false;
                    Q_EMIT changed();
                  });
    return;
  }
  Background::run(
      &Run::pool(), this,
      [tool = env_.softwareUpdate, timeout = env_.systemTimeout] {
        return Run::commandStatus(tool, {QStringLiteral("-l")}, timeout, {}, false);
      },
      [this](std::optional<Run::Output> r) {
        if (r && r->status == 0) {
          system_ = SoftwareUpdateReader::parseSoftwareUpdate(r->output);
          systemError_ = false;
        } else {
          // A missing tool, a failed start, the time limit and a failure status are one failure.
          systemError_ = true;
        }
        lastSystemCheck_ = Clock::now();
        systemChecked_ = true;
        systemScanning_ = false;
        Q_EMIT changed();
      });
}

// Both places are the software center here: its updates page.
void UpdatesModel::openSystemUpdate() { Platform::openSoftwareUpdates(); }

void UpdatesModel::openAppStoreUpdates() { Platform::openSoftwareUpdates(); }
