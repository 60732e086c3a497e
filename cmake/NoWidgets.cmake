# Fails the configuration when a library that must work without windows
# reaches the widget libraries through any of its link edges.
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
