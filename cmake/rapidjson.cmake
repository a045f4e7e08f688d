# RapidJSON (headers only) comes from the build machine's Debian package. Only its
# own folder goes on the cross compiler's path, never the build machine's whole
# include tree, whose C library headers would shadow mingw's.
if(NOT TARGET qh_rapidjson)
  set(QH_RAPIDJSON_HEADERS /usr/include/rapidjson CACHE PATH "RapidJSON's header folder")
  if(NOT EXISTS ${QH_RAPIDJSON_HEADERS}/reader.h)
    message(FATAL_ERROR "RapidJSON not found in ${QH_RAPIDJSON_HEADERS} (Debian: rapidjson-dev)")
  endif()
  set(qh_rapidjson_root ${CMAKE_BINARY_DIR}/rapidjson-include)
  file(MAKE_DIRECTORY ${qh_rapidjson_root})
  file(CREATE_LINK ${QH_RAPIDJSON_HEADERS} ${qh_rapidjson_root}/rapidjson SYMBOLIC)
  add_library(qh_rapidjson INTERFACE)
  target_include_directories(qh_rapidjson SYSTEM INTERFACE ${qh_rapidjson_root})
endif()
