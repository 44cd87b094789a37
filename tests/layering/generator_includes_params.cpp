// Must not compile: the generator is below the parameter dialog.
#include "plugin/generator/generate_symbols.h"
#include "plugin/params/presets.h"
