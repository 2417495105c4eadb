#pragma once
// The decoration kit shared by the screens: the animation clock, the pink background, object
// pictures, the large rounded button, the waiting dots and the mascot's level picture.
#include "Kit/Attente.h"
#include "Kit/FondRose.h"
#include "Kit/GrosBouton.h"
#include "Kit/ObjetVue.h"
#include "Kit/Ticker.h"
#include "Kit/ZibouNiveau.h"
