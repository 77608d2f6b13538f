# Installs the build into a fresh prefix and checks that every file a Linux desktop needs
# is there and that the menu entry and the metainfo validate.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder to use> [-DWITH_CLI=1] -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(app_id com.tarvo.MarrowenMK3Editor)
set(expected
  bin/Marrowen_Editor
  bin/Marrowen_Win_Updater
  share/applications/${app_id}.desktop
  share/metainfo/${app_id}.metainfo.xml
  share/icons/hicolor/scalable/apps/${app_id}.svg
  lib/udev/rules.d/60-marrowen-mk3.rules
  share/polkit-1/actions/org.marrowen.editor.updater.policy
  share/doc/marrowen-mk3-editor/copyright
  share/doc/marrowen-mk3-editor/changelog.gz)
if(WITH_CLI)
  list(APPEND expected bin/marrowen)
endif()
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${app_id}.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
set(programs Marrowen_Editor Marrowen_Win_Updater)
if(WITH_CLI)
  list(APPEND programs marrowen)
endif()
foreach(program ${programs})
  execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "not executable: bin/${program}")
  endif()
endforeach()

file(READ "${PREFIX}/lib/udev/rules.d/60-marrowen-mk3.rules" rule)
if(NOT rule MATCHES "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6015\", TAG\\+=\"uaccess\"")
  message(FATAL_ERROR "the udev rule does not give the seat access to 0403:6015")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/${app_id}.desktop"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${PREFIX}/share/metainfo/${app_id}.metainfo.xml"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate: ${out}")
endif()
message(STATUS "installed and valid: ${PREFIX}")
