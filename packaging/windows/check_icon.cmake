# Draws the Windows icon again with varnex-icon and checks that packaging/windows/varnex.ico is
# that drawing, byte for byte. After a change of the picture (src/app/app_icon.cpp), make it anew:
#   build/default/packaging/varnex-icon --ico packaging/windows/varnex.ico ${VARNEX_ICO_SIZES}
include(${CMAKE_CURRENT_LIST_DIR}/icon_sizes.cmake)
execute_process(COMMAND ${ICON_TOOL} --ico ${DRAWN} ${VARNEX_ICO_SIZES} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "varnex-icon failed: ${status}")
endif()
file(SHA256 ${DRAWN} drawn)
file(SHA256 ${KEPT} kept)
if(NOT drawn STREQUAL kept)
  string(REPLACE ";" " " sizes "${VARNEX_ICO_SIZES}")
  message(FATAL_ERROR "${KEPT} is not the window's picture; make it anew with\n"
                      "  varnex-icon --ico ${KEPT} ${sizes}")
endif()
