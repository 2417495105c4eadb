// launchd's answers ("print-disabled" and "list") and the login-item names of a script's answer.
#include "FuzzSupport.hh"
#include "Startup/AgentReader.h"
#include "Startup/StartupModel.h"
#include "Startup/SystemEvents.h"

// Splits the input into three texts, one for each parser, and passes the labels and names that
// come out to the code that takes them next. The only result checked is that no login-item name is
// empty; the other calls just have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QList<QByteArray> p = fuzz::parts(fuzz::bytes(data, size), 3);
  for (const QString& label : AgentReader::disabledLabels(QString::fromUtf8(p[0]))) (void)StartupModel::safeLabel(label);
  const QHash<QString, AgentReader::Loaded> loaded = AgentReader::loadedJobs(QString::fromUtf8(p[1]));
  for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) (void)StartupModel::safeLabel(it.key());
  for (const QString& name : SystemEvents::loginItemNames(QString::fromUtf8(p[2]))) {
    if (name.isEmpty()) std::abort();
    (void)SystemEvents::deleteLoginItemScript(name);
    (void)AgentReader::appPathIn(name);
  }
  return 0;
}
