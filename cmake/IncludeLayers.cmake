# Fails the build when a library includes a header of a library it does not
# link: a library may include its own headers and those of the libraries it
# reaches through its link edges, never one above it.  The owner of every
# header and what each library reaches are worked out when the project is
# configured; the sources are scanned again whenever one of them changes.

include(${CMAKE_CURRENT_LIST_DIR}/LinkReach.cmake)

# Writes what the scan needs and adds the target that runs it; every library
# named depends on it, so a build with a wrong include stops before linking.
function(dravin_check_include_layers)
  set(plan "")
  set(all_sources "")
  foreach(lib IN LISTS ARGN)
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(srcs ${lib} SOURCES)
    set(files "")
    foreach(s IN LISTS srcs)
      if(NOT IS_ABSOLUTE "${s}")
        set(s "${dir}/${s}")
      endif()
      if(s MATCHES "\\.(cpp|h)$" AND NOT s MATCHES "_autogen/")
        list(APPEND files "${s}")
      endif()
    endforeach()
    dravin_link_reach(${lib} reached)
    list(FILTER reached INCLUDE REGEX "^dravin_")
    string(APPEND plan "set(SOURCES_${lib} \"${files}\")\nset(REACHES_${lib} \"${reached}\")\n")
    list(APPEND all_sources ${files})
  endforeach()
  string(APPEND plan "set(LIBRARIES \"${ARGN}\")\nset(SRC_ROOT \"${CMAKE_SOURCE_DIR}/src\")\n")
  set(plan_file "${CMAKE_BINARY_DIR}/include-layers-plan.cmake")
  file(WRITE "${plan_file}" "${plan}")
  set(stamp "${CMAKE_BINARY_DIR}/include-layers.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DPLAN=${plan_file} -DSTAMP=${stamp} -P "${CMAKE_SOURCE_DIR}/cmake/IncludeLayersScan.cmake"
    DEPENDS ${all_sources} "${plan_file}" "${CMAKE_SOURCE_DIR}/cmake/IncludeLayersScan.cmake"
    COMMENT "Checking that no library includes a header of a library above it"
    VERBATIM)
  add_custom_target(dravin_include_layers DEPENDS "${stamp}")
  foreach(lib IN LISTS ARGN)
    add_dependencies(${lib} dravin_include_layers)
  endforeach()
  # The same scan at configure time, so a fresh configuration fails at once.
  execute_process(COMMAND ${CMAKE_COMMAND} -DPLAN=${plan_file} -P "${CMAKE_SOURCE_DIR}/cmake/IncludeLayersScan.cmake"
                  RESULT_VARIABLE failed ERROR_VARIABLE why)
  if(failed)
    message(FATAL_ERROR "${why}")
  endif()
endfunction()
