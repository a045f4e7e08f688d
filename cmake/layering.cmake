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

# qh_allow_includes(FOLDER PREFIX...): fails the configuration when a source
# or header under FOLDER includes a project header ("a/b.h") from any folder
# but the PREFIXes. The include path reaches the whole tree, so a header-only
# use would never show in the links.
function(qh_allow_includes folder)
  file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"/]+)/.*" "\\1" prefix "${line}")
      if(NOT prefix IN_LIST ARGN)
        message(FATAL_ERROR "${source} must not include from ${prefix}/ (${line})")
      endif()
    endforeach()
  endforeach()
endfunction()
