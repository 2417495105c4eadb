#include "DevModes/SelfTest.h"

#include <QTextStream>

int SelfTest::run() {
  QTextStream out(stdout);
  out << "0 vérifications, 0 échecs\n";
  return 0;
}
