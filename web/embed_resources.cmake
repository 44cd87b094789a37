# Writes OUTPUT: a C++ file holding the compiled resource file INPUT as the
# byte array kPluginResources. Run with cmake -P.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}.tmp
  "// Generated from the module's compiled resources by web/embed_resources.cmake.\n"
  "#include <cstddef>\n#include <cstdint>\n\n"
  "extern const uint8_t kPluginResources[] = {${bytes}};\n"
  "extern const size_t kPluginResourcesSize = ${size};\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
