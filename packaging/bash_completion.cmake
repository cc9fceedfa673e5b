# Writes the bash completion of varnex-cli, which the program makes from its own command line.
# Run with cmake -P and -DCLI=<varnex-cli> -DOUT=<file>
execute_process(COMMAND "${CLI}" --bash-completion OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CLI} --bash-completion failed")
endif()
