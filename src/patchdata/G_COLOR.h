// The patch record lives with the colour core, whose set statistics read it; included here too
// so that users of the patch data sets find it beside them.
#pragma once

#include "ColorScience/G_COLOR.h"
