#include "MenuBar/Alerts.h"

Alerts& Alerts::shared() {
  static Alerts* a = new Alerts;
  return *a;
}

void Alerts::check() {}
