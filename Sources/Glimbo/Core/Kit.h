#pragma once
// The interface kit every screen is built from.
#include "Core/KitButtons.h"
#include "Core/KitCards.h"
#include "Core/KitPickers.h"
#include "Core/KitText.h"
#include "Core/Spring.h"
#include "Core/Symbols.h"
#include "Core/Theme.h"
