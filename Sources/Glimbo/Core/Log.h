#pragma once
// The logging categories live at the bottom, in the platform layer, where failures are met.
#include "Platform/Log.h"
