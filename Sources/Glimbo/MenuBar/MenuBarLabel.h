#pragma once
// What the tray item shows: the mascot's outline, a warning triangle when memory or the startup
// volume is nearly full, and the memory percentage with the chip temperature. A tray icon is a
// picture only, so the figures are its tooltip.
#include <QIcon>
#include <QString>
#include <optional>

class SystemMonitor;

namespace MenuBarLabel {

struct Values {
  bool warning = false;             // the triangle
  QString memory;                   // "63%" (never a space: it reads the same in both languages)
  std::optional<QString> chip;      // "· 52°"
  bool operator==(const Values&) const = default;
};

// Nearest whole number, halves away from zero; a value that is not finite gives 0.
qint64 rounded(double v);
// Used memory over the total, the total taken as at least 1.
double memoryRatio(qint64 used, qint64 total);

Values values(qint64 memUsed, qint64 memTotal, double diskRatio, std::optional<double> chip);
Values values(const SystemMonitor& monitor);

// "63%" or "63% · 52°".
QString text(const Values& v);
// The tray icon's tooltip, which says what the figures measure: "Mémoire utilisée : 63%", then
// the processor's temperature when it is read, then the warning.
QString toolTip(const Values& v);
// The tray picture: the outline tinted for a dark panel, the triangle over its lower right corner.
QIcon icon(bool warning);

}  // namespace MenuBarLabel
