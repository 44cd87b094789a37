// The plug-in of the browser's build. There is no module file to load: the
// plug-in's code is linked into the program and registered as a linked
// module, with its compiled resources, so that the host reads its property
// list and reaches its code exactly as it does a file's, through the entry
// point the list names and nothing else.
#pragma once

namespace web {

// The path under which the host finds the plug-in.
constexpr const char* kPluginPath = "Quillane";

// Registers the plug-in as a linked module (once; again is harmless).
void LinkPlugin();

}  // namespace web
