/*
 * Hands out one updater, created on first use, never deleted.
 */
#include "Apps/Updater.h"

Updater& Updater::shared() {
  static Updater* u = new Updater;
  return *u;
}
