# SPDX-License-Identifier: MIT
# Client code for a Wayland protocol, generated from its XML by wayland-scanner into a folder of its own:
# <name>-client-protocol.h and <name>-protocol.c (the interface tables, hidden in the binary that links
# them). Sets <out_dir> to the folder (for the include path) and <out_source> to the C file.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

function(vellmora_wayland_client_protocol name xml out_dir out_source)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-${name})
  add_custom_command(OUTPUT ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${dir}/${name}-client-protocol.h
                     COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
                     DEPENDS ${xml})
  set(${out_dir} ${dir} PARENT_SCOPE)
  set(${out_source} ${dir}/${name}-protocol.c ${dir}/${name}-client-protocol.h PARENT_SCOPE)
endfunction()
