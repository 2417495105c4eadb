// The journal's answers: the list of boots and one boot's last entries (JSON, one a line), read
// for the units that held its shutdown up.
#include <QRegularExpression>

#include "FuzzSupport.hh"
#include "Startup/StallReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 2);
  static const QRegularExpression bootId(QStringLiteral("^[0-9a-f]{32}$"));
  for (const QString& id : StallReader::bootIds(QString::fromUtf8(p[0])))
    if (!bootId.match(id).hasMatch()) std::abort();
  const StallReader::Shutdown shutdown = StallReader::readShutdown(QString::fromUtf8(p[1]));
  QHash<QString, qint64> counts;
  for (const QString& name : shutdown.culprits) {
    if (name.isEmpty()) std::abort();
    ++counts[name];
  }
  if (shutdown.askedAt > shutdown.lastEntry || StallReader::rankCulprits(counts).size() > 5) std::abort();
  return 0;
}
