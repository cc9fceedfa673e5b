# The test files that the Windows build leaves out, each for what only POSIX systems have (the
# reasons in tests/windows/README.md). Tests of the other files that need a POSIX tool skip
# themselves there, saying why.
set(VARNEX_POSIX_ONLY_TESTS
  # The bash completion, sourced and asked by bash.
  ${PROJECT_SOURCE_DIR}/tests/cli_completion_test.cpp
  # A standard output closed, full, or a pipe whose reader goes.
  ${PROJECT_SOURCE_DIR}/tests/cli_standard_output_test.cpp
  # Symbolic links and names that are not UTF-8.
  ${PROJECT_SOURCE_DIR}/tests/same_input_test.cpp
)
