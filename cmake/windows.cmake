# What a build for Windows needs beyond the sources: the Win32 API in its UTF-16 form, the native
# calls of port/file_windows.cpp (ntdll), and, for the cross build on Debian, the header-only
# libraries and GoogleTest. CLI11 and JSON for Modern C++ come from /usr/include, each through a
# folder of its own, so that no header of the Linux C library comes into the build; GoogleTest
# is compiled from its sources in /usr/src/googletest with the cross compiler.

# The C runtime's localtime_r comes with its POSIX thread-safe functions.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

if(CMAKE_CROSSCOMPILING)
  set(VARNEX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${VARNEX_HOST_HEADERS})
  foreach(library nlohmann CLI)
    if(NOT EXISTS /usr/include/${library})
      message(FATAL_ERROR "/usr/include/${library} is missing (scripts/install-deps installs it)")
    endif()
    file(CREATE_LINK /usr/include/${library} ${VARNEX_HOST_HEADERS}/${library} SYMBOLIC)
  endforeach()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json CLI11::CLI11 PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${VARNEX_HOST_HEADERS})

  if(VARNEX_BUILD_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # Its build names its targets GTest::gtest_main and GTest::gmock, as find_package does.
  endif()
endif()
