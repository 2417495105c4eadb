#pragma once
#include <QtGlobal>

// One measurement of the machine, taken before and after an optimisation.
struct Mesure {
  int note = 0;      // health score, 0 to 100
  qint64 libre = 0;  // free bytes of the volume that holds the home folder
  int memoire = 0;   // used memory, whole percent
  int panne = 0;     // broken background agents
  double disque = 0;  // used fraction of that same volume, 0 to 1
  bool operator==(const Mesure&) const = default;
};
