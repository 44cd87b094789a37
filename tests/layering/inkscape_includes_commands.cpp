// Must not compile: Inkscape's effect lies below the commands.
#include "app/commands/commands.h"
#include "app/inkscape/effect_run.h"
