# The layer check of the build against the ways around it: each case
# configures the throw-away project in fixture/ (nothing is compiled) and
# expects the configuration to pass, or to fail naming each fault given.
# Run with cmake -P; WORK is the folder it may use, GENERATOR, MAKE_PROGRAM
# and CXX those of the build that runs it.
cmake_minimum_required(VERSION 3.24)

set(failures "")
set(above "src/programs/dispatch.h of dravin_programs \\(tier 4\\), a target above it")

# layers_case(NAME INCLUDE text [LINKS items] [FOLDERS folders]
#             [SOURCES files] [EXTRA] [EXPECT regex...]): no EXPECT means
#             the check passes.
function(layers_case name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXTRA" "INCLUDE" "LINKS;FOLDERS;SOURCES;EXPECT")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${CMAKE_CURRENT_LIST_DIR}/fixture" -B "${WORK}" -G "${GENERATOR}"
            "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}"
            "-DDRAVIN_CMAKE=${CMAKE_CURRENT_LIST_DIR}/../../cmake"
            "-DLAYOUT_INCLUDE=${arg_INCLUDE}" "-DSHEET_LINKS=${arg_LINKS}"
            "-DSHEET_FOLDERS=${arg_FOLDERS}" "-DSHEET_SOURCES=${arg_SOURCES}" "-DEXTRA_LIBRARY=${arg_EXTRA}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # The message wraps nothing: each fault is one line of it.
  string(REGEX REPLACE "\n[ \t]+" "\n" err "${err}")
  set(wrong "")
  if(NOT arg_EXPECT AND NOT rc EQUAL 0)
    set(wrong "expected to pass, but the configuration failed:\n${err}")
  elseif(arg_EXPECT AND rc EQUAL 0)
    set(wrong "expected to fail, but the configuration passed")
  else()
    foreach(fault IN LISTS arg_EXPECT)
      if(NOT err MATCHES "${fault}")
        string(APPEND wrong "does not name the fault ${fault}:\n${err}")
      endif()
    endforeach()
  endif()
  if(wrong)
    set(failures "${failures}${name}: ${wrong}\n" PARENT_SCOPE)
    message(STATUS "${name}: WRONG")
  else()
    message(STATUS "${name}: as expected")
  endif()
endfunction()

# The fixture itself passes: without this, any case below could fail for a
# fault of the fixture.
layers_case(clean INCLUDE "\"core/state.h\"")

# An upward include, however it is spelled.
layers_case(quoted INCLUDE "\"programs/dispatch.h\""
            EXPECT "src/sheet/layout.cpp \\(dravin_sheet, tier 3\\) includes \"programs/dispatch.h\": ${above}")
layers_case(angle-brackets INCLUDE "<programs/dispatch.h>"
            EXPECT "src/sheet/layout.cpp \\(dravin_sheet, tier 3\\) includes <programs/dispatch.h>: ${above}")
layers_case(relative INCLUDE "\"../programs/dispatch.h\""
            EXPECT "includes \"../programs/dispatch.h\": ${above}")
layers_case(through-the-tree-root INCLUDE "\"src/programs/dispatch.h\"" FOLDERS .
            EXPECT "includes \"src/programs/dispatch.h\": ${above}")
layers_case(through-the-library-folder INCLUDE "<dispatch.h>" FOLDERS src/programs
            EXPECT "includes <dispatch.h>: ${above}")
# A folder the check cannot see (a compiler flag) still does not hide it.
layers_case(by-name-alone INCLUDE "\"dispatch.h\""
            EXPECT "includes \"dispatch.h\": ${above}")

# An upward link edge makes the upward include no more legal, and is a
# fault itself, under a condition too.
layers_case(cyclic-link INCLUDE "\"programs/dispatch.h\"" LINKS dravin_programs
            EXPECT "dravin_sheet \\(tier 3\\) links dravin_programs \\(tier 4\\), a target above it"
                   "includes \"programs/dispatch.h\": ${above}")
layers_case(conditional-link INCLUDE "\"core/state.h\"" LINKS "$<$<CONFIG:Debug>:dravin_programs>"
            EXPECT "dravin_sheet \\(tier 3\\) links dravin_programs \\(tier 4\\), a target above it")

# Within a tier only the edges the map allows; none between sheet and files.
layers_case(same-tier-link INCLUDE "\"files/newfile.h\"" LINKS dravin_files
            EXPECT "dravin_sheet links dravin_files of its own tier \\(tier 3\\), an edge cmake/Layers.cmake does not allow")
layers_case(same-tier-include INCLUDE "\"files/newfile.h\""
            EXPECT "includes \"files/newfile.h\": src/files/newfile.h of dravin_files \\(tier 3\\), a target it does not link")

# A header claimed as a source of the library below does not change hands.
layers_case(claimed-as-a-source INCLUDE "\"programs/dispatch.h\"" SOURCES src/programs/dispatch.h
            EXPECT "src/programs/dispatch.h is a source of both dravin_sheet and dravin_programs")

# A library the map does not know is refused, not left unchecked.
layers_case(library-without-tier INCLUDE "\"core/state.h\"" EXTRA
            EXPECT "dravin_extra has no tier in cmake/Layers.cmake")

if(failures)
  message(FATAL_ERROR "The layer check let a case through or refused a sound one:\n${failures}")
endif()
