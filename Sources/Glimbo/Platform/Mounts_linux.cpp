#include "Platform/Mounts.h"

#include <QFile>

namespace Platform {
namespace {

bool octal(char c) { return c >= '0' && c <= '7'; }

// "\040" and friends in the table's fields.
QByteArray unescapeMountField(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // At most \377: a first digit of 0 to 3.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return out;
}

}  // namespace

QList<MountEntry> parseMountInfo(const QByteArray& text) {
  QList<MountEntry> out;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() <= 4) continue;
    MountEntry m{unescapeMountField(fields[4]), {}};
    // The optional fields end with a lone "-"; the type follows it.
    const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
    if (dash >= 0 && dash + 1 < fields.size()) m.type = unescapeMountField(fields[dash + 1]);
    out.append(m);
  }
  return out;
}

QList<MountEntry> mounts() {
  QFile f(QStringLiteral("/proc/self/mountinfo"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // One bounded read: the table is small, and a read that never ends must not hang anything.
  return parseMountInfo(f.read(8 << 20));
}

QList<QByteArray> mountPoints() {
  QList<QByteArray> out;
  for (const MountEntry& m : mounts()) out.append(m.point);
  return out;
}

}  // namespace Platform
