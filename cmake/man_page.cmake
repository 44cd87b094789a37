# Writes the man page of the quillane command from the command's own help
# (cmake -P, run by the build): help2man turns `quillane --help` and
# `quillane --version` into the page, and every subcommand's --help becomes
# a section of its own. The page therefore says what the command says.
#   QUILLANE   the command
#   HELP2MAN   the help2man program
#   OUTPUT     the page to write (quillane.1); OUTPUT.gz is written beside it
cmake_minimum_required(VERSION 3.25)

foreach(variable QUILLANE HELP2MAN OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "man_page.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${QUILLANE} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "quillane --help failed: ${result}")
endif()

# The subcommands, as the help lists them: "  NAME   what it does".
string(REGEX REPLACE "^.*\nSubcommands:\n" "" listing "${help}")
string(REGEX MATCHALL "(^|\n)  [a-z]+ " names "${listing}")
set(include_text "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${QUILLANE} ${name} --help OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "quillane ${name} --help failed: ${result}")
  endif()
  # The help is kept as it is printed: roff's escape character and control
  # characters at the start of a line are made plain text.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(APPEND include_text ".SS \"quillane ${name}\"\n.nf\n${text}.fi\n")
endforeach()
if(include_text STREQUAL "[COMMANDS]\n")
  message(FATAL_ERROR "quillane --help lists no subcommands")
endif()
file(WRITE ${OUTPUT}.include "${include_text}")

execute_process(COMMAND ${HELP2MAN} --no-info --section 1
    --name "symbol arrangements from the Quillane plug-in, run in a stand-in host"
    --include ${OUTPUT}.include --output ${OUTPUT} ${QUILLANE}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${result}")
endif()
execute_process(COMMAND gzip -9 -n -f -k ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${result}")
endif()
