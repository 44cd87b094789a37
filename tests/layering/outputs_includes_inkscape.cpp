// Must not compile: the outputs lie below Inkscape's effect.
#include "app/inkscape/effect_run.h"
#include "app/outputs/design_record.h"
