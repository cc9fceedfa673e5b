# Writes the bash completion of varnex-cli, which the program makes from its own command line.
# Run with cmake -P and -DCLI=<varnex-cli> -DOUT=<file>
# The folder of OUT is made here: Ninja makes the folders of a command's outputs, Make does not.
get_filename_component(folder "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${CLI}" --bash-completion OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CLI} --bash-completion failed")
endif()
