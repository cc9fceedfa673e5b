# Compresses IN into OUT as Debian wants its manual pages and changelogs: gzip -9, without the
# file's name and time, so the same input gives the same bytes. Run with cmake -P and
#   -DGZIP=<gzip> -DIN=<file> -DOUT=<file.gz>
execute_process(COMMAND "${GZIP}" -9nc "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${IN}")
endif()
