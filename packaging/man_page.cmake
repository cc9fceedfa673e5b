# Makes the manual page varnex-cli.1 from the program's own help: help2man turns the top-level
# --help into the page, and the --help of each command is added verbatim, one subsection each,
# so the page and the help can never differ. Run with cmake -P and
#   -DCLI=<varnex-cli> -DHELP2MAN=<help2man> -DVERSION=<x.y.z> -DOUT=<varnex-cli.1>
set(include_file "${OUT}.include")
set(text "[COMMANDS]\n")
foreach(command info extract taxil)
  execute_process(COMMAND "${CLI}" ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CLI} ${command} --help failed")
  endif()
  # Roff: a backslash is written \e, a minus \-, and no line may start with a control character.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"varnex\\-cli ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE "${include_file}" "${text}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --version-string=${VERSION}
          --name=turn\ OCB-283\ detail-billing\ and\ TAXIL\ files\ into\ text\ files
          --include=${include_file} --output=${OUT} "${CLI}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not make ${OUT}")
endif()
