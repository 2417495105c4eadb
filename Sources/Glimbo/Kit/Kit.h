#pragma once
// The interface kit every screen is built from.
#include "Kit/KitButtons.h"
#include "Kit/KitCards.h"
#include "Kit/KitPickers.h"
#include "Kit/KitSheet.h"
#include "Kit/KitText.h"
#include "Kit/Spring.h"
#include "Kit/Symbols.h"
#include "Kit/Theme.h"
