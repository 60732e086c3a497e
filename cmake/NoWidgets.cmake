# Fails the configuration when a library that must work without windows
# reaches the widget libraries through any of its link edges.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LinkReach.cmake)

function(dravin_check_no_widgets)
  foreach(root IN LISTS ARGN)
    dravin_link_reach(${root} reached)
    foreach(item IN LISTS reached)
      if(item MATCHES "^(Qt6::Widgets|Qt6::PrintSupport|dravin_widgets)$")
        message(FATAL_ERROR "${root} must not link widgets, but it reaches ${item}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The libraries of the product that show no windows: every library of
# cmake/Layers.cmake's tiers but DRAVIN_WINDOW_LIBRARIES (and the tools).
function(dravin_widget_free_libraries out)
  dravin_read_tiers()
  set(libraries "")
  foreach(name IN LISTS DRAVIN_TIERED)
    if(TARGET ${name} AND NOT name IN_LIST DRAVIN_WINDOW_LIBRARIES AND NOT name IN_LIST DRAVIN_TOOLS)
      get_target_property(type ${name} TYPE)
      if(type MATCHES "_LIBRARY$")
        list(APPEND libraries ${name})
      endif()
    endif()
  endforeach()
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()
