# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks that every installed piece is where the desktop
# looks for it. Run by CTest: cmake -DBUILD_DIR=… -DSCRATCH=… -DVALIDATE=… -P check-install.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/vellmora
  bin/vellmoractl
  share/man/man1/vellmora.1.gz
  share/man/man1/vellmoractl.1.gz
  share/metainfo/org.vellmora.Vellmora.metainfo.xml
  share/doc/vellmora/copyright
  share/applications/org.vellmora.Vellmora.desktop
  share/dbus-1/services/org.vellmora.Vellmora.service
  share/dbus-1/interfaces/org.vellmora.Vellmora.KeepAwake.xml
  share/dbus-1/interfaces/org.vellmora.Vellmora.Application.xml
  share/icons/hicolor/scalable/apps/org.vellmora.Vellmora.svg
  share/icons/hicolor/symbolic/apps/org.vellmora.Vellmora-awake-symbolic.svg
  share/icons/hicolor/symbolic/apps/org.vellmora.Vellmora-sleeping-symbolic.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/org.vellmora.Vellmora.png)
endforeach()
foreach(path ${expected})
  if(NOT EXISTS ${SCRATCH}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ ${SCRATCH}/share/icons/hicolor/scalable/apps/org.vellmora.Vellmora.svg svg)
if(NOT svg MATCHES "<svg" OR NOT svg MATCHES "<path")
  message(FATAL_ERROR "the scalable icon holds no drawing")
endif()
foreach(size 16 256)
  file(READ ${SCRATCH}/share/icons/hicolor/${size}x${size}/apps/org.vellmora.Vellmora.png header LIMIT 24 HEX)
  # PNG signature, then the IHDR chunk whose width and height are big-endian 32-bit numbers.
  math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 digits)
  string(LENGTH "${digits}" n)
  while(n LESS 8)
    string(PREPEND digits "0")
    string(LENGTH "${digits}" n)
  endwhile()
  string(TOLOWER "${digits}" digits)
  if(NOT header MATCHES "^89504e470d0a1a0a" OR NOT header MATCHES "${digits}${digits}$")
    message(FATAL_ERROR "the ${size} px icon is not a ${size}×${size} PNG: ${header}")
  endif()
endforeach()

execute_process(COMMAND ${VALIDATE} ${SCRATCH}/share/applications/org.vellmora.Vellmora.desktop
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "desktop-file-validate refused the installed entry")
endif()
file(REMOVE_RECURSE ${SCRATCH})
