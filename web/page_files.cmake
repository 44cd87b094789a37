# Writes OUTPUT, a file of the static page, from INPUT, a file of the page
# `quillane dialog` serves (app/dialog/web). The server names the page's
# files with the session's token (?token={{TOKEN}}); the static page has
# no token, and its files are named plainly. index.html (INDEX set) also
# gets the page's content security policy as a meta element (a static
# server sends no header for it; WebAssembly needs 'wasm-unsafe-eval'),
# and, unless READS_SVG is set (the page's program has an SVG reader), its
# Add symbols entry is marked as one the static page cannot carry out (the
# hint to drop files on the picture says so). Run with cmake -P.
# Replaces the one text `from` of the file with `to`; a file without it is
# an error (the page's files changed under this script).
function(replace_in_page from to)
  string(FIND "${content}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${INPUT} has no ${from}: the static page cannot be made from it")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${content}")
  set(content "${replaced}" PARENT_SCOPE)
endfunction()

file(READ ${INPUT} content)
string(REPLACE "?token={{TOKEN}}" "" content "${content}")
if(INDEX)
  set(csp "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self' blob: data:; style-src 'self' 'unsafe-inline'; connect-src 'self'\">")
  replace_in_page("<meta charset=\"utf-8\">" "<meta charset=\"utf-8\">\n${csp}")
  if(NOT READS_SVG)
    set(unreadable "title=\"Adding symbols needs the installed quillane command (quillane dialog): this page cannot read SVG files\" data-unwritable=\"1\"")
    replace_in_page("<button data-command=\"add-symbols\">" "<button data-command=\"add-symbols\" ${unreadable}>")
    replace_in_page("Drop SVG files here to add them as symbols"
      "Adding SVG files as symbols needs the installed quillane command")
  endif()
endif()
string(FIND "${content}" "{{TOKEN}}" left)
if(NOT left EQUAL -1)
  message(FATAL_ERROR "${INPUT} names the token where the static page cannot drop it")
endif()
file(WRITE ${OUTPUT}.tmp "${content}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
