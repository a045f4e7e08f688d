# Which library may use which is part of the design: the packer is a console
# program and the content library knows nothing of windows, so neither may
# reach the window layer or the dialog service, not even through another
# library; the stand-in engine stands where an installed engine would, so it
# knows the engine's interfaces and the common layer and nothing of the host.
# Checked when the build is configured.

# Every target `target` links, directly or through the libraries it links.
function(qh_link_closure target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # A static library's private links appear as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# qh_forbid_links(TARGET FORBIDDEN...): fails the configuration when TARGET
# reaches one of FORBIDDEN.
function(qh_forbid_links target)
  qh_link_closure(${target} reached)
  foreach(forbidden IN LISTS ARGN)
    if(forbidden IN_LIST reached)
      message(FATAL_ERROR "${target} must not link ${forbidden} (it links: ${reached})")
    endif()
  endforeach()
endfunction()

# qh_allow_includes(FOLDER [FLAT] ALLOWED...): fails the configuration when a
# source or header under FOLDER (only directly in it, with FLAT) includes a
# project header ("a/b.h") from any folder but the ALLOWED ones, written as an
# include names them ("ui", "shell/rules"). The include path reaches the whole
# tree, so a header-only use would never show in the links.
function(qh_allow_includes folder)
  cmake_parse_arguments(ARG "FLAT" "" "" ${ARGN})
  if(ARG_FLAT)
    file(GLOB sources ${folder}/*.cpp ${folder}/*.h)
  else()
    file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h)
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" path "${line}")
      set(allowed FALSE)
      foreach(folder_allowed IN LISTS ARG_UNPARSED_ARGUMENTS)
        string(FIND "${path}" "${folder_allowed}/" at)
        if(at EQUAL 0)
          set(allowed TRUE)
          break()
        endif()
      endforeach()
      if(NOT allowed)
        message(FATAL_ERROR "${source} must not include ${path} (it may include from: ${ARG_UNPARSED_ARGUMENTS})")
      endif()
    endforeach()
  endforeach()
endfunction()

# The house from the ground up: each folder may include itself and the folders
# listed before it, never one above. The bridge's core knows no window and no
# form; the shell's rooms stand services, rules, form (with the bridge
# operations that act on it), and the program's entry on top of all.
set(qh_layers
  "common:"
  "seams: common"
  "engine_api: common"
  "content: common"
  "ui: common"
  "dialogs: common seams ui"
  "startup: common content"
  "browser: common engine_api ui dialogs"
  "bridge: common content startup"
  "shell/services: common seams content ui dialogs startup browser"
  "shell/rules: common seams content ui dialogs startup browser bridge shell/services"
  "shell/form: common seams engine_api content ui dialogs startup browser bridge shell/services shell/rules"
  "project_editing: common startup ui shell/services")
foreach(layer IN LISTS qh_layers)
  string(REPLACE ":" "" parts "${layer}")
  separate_arguments(parts UNIX_COMMAND "${parts}")
  list(POP_FRONT parts folder)
  qh_allow_includes(${PROJECT_SOURCE_DIR}/src/${folder} ${folder} ${parts})
endforeach()
# The entry, on top: the files directly in src/shell.
qh_allow_includes(${PROJECT_SOURCE_DIR}/src/shell FLAT
  common seams content ui dialogs startup browser shell)
qh_allow_includes(${PROJECT_SOURCE_DIR}/tools common content startup project_editing tools)
