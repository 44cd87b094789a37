// Compiles: what the command's outputs may include (the control of the
// probes beside it): the libraries below them.
#include "app/outputs/output_files.h"
#include "app/session/option_text.h"
