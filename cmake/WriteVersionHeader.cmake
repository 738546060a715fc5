# SPDX-License-Identifier: MIT
# Writes Base/Version.h from its template with the commit the tree is at now. Run at configure time and
# again on every build, so the build number follows new commits; the file is replaced only when its text
# changes, so an unchanged commit rebuilds nothing.
#   cmake -DSOURCE_DIR=… -DTEMPLATE=… -DOUTPUT=… -DPROJECT_VERSION=… -P WriteVersionHeader.cmake
execute_process(COMMAND git describe --always --dirty --tags
                WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE VELLMORA_BUILD_ID OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT VELLMORA_BUILD_ID)
  set(VELLMORA_BUILD_ID "0")
endif()
configure_file(${TEMPLATE} ${OUTPUT}.new @ONLY)
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
