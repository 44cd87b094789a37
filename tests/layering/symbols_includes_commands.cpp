// Must not compile: the symbol files' reader lies below the commands.
#include "app/commands/commands.h"
#include "app/symbols/svg_symbols.h"
