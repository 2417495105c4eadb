#pragma once
// The description of the machine that the information screen shows and the report lists.
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

#include "Activity/BatteryHealth.h"

struct MacInfo {
  // One label-and-value line of a card or of the report. `good` false marks a warning.
  struct Row {
    QUuid id = QUuid::createUuid();  // fresh for every row made
    QString label;
    QString value;
    std::optional<bool> good;
    Row() = default;
    Row(QString l, QString v, std::optional<bool> g = std::nullopt)
        : label(std::move(l)), value(std::move(v)), good(g) {}
  };

  QString marketingName = QStringLiteral("Mac");
  QString computerName;
  QString modelIdentifier;
  QString modelNumber;
  QString serial;
  QString chip;
  QString cpuCores;
  QString gpuCores;
  QString memory;
  QString memoryType;
  QString macOS;
  // The kernel's release, read from the kernel's facts: a row of its own on the screen, beside the
  // system's name in the report.
  QString kernel;
  QString firmware;
  QString activationLock;
  QString ssdName;
  qint64 ssdTotal = 0;
  qint64 ssdFree = 0;
  QString ssdSmart;
  bool ssdVerified = false;
  bool activationLockOn = false;
  bool hasBattery = false;
  int batteryCharge = 0;
  int batteryCycles = 0;
  int batteryMaxCapacity = 0;
  QString batteryCondition;
  std::optional<BatteryHealth> batteryHealth;
  bool charging = false;
  QList<Row> displays;
  QList<Row> bluetooth;
  QList<Row> network;
  QList<Row> security;
  // Read from the kernel's facts rather than from the hardware reporter: the facts this system
  // does not have (graphics cores, the drive's self-test) are left out instead of shown empty.
  bool fromKernel = false;
  // A portable machine (by the firmware's chassis type), drawn as a laptop rather than a desktop.
  bool laptop = false;
};
