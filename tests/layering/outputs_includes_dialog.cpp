// Must not compile: the outputs lie below the dialog's server, so its
// headers are not on their include path.
#include "app/dialog/request_checks.h"
#include "app/outputs/output_files.h"
