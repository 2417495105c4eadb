#include "DevModes/DemoData.h"

void Demo::load() {}
