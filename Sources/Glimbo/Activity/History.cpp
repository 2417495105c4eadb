#include "Activity/History.h"

History& History::shared() {
  static History* h = new History;
  return *h;
}

void History::start() {}
