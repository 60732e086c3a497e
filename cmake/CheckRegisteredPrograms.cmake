# Run by ctest: the programs whose registrations the sources name (each
# registration names its program number) against those the built dravin
# executable holds (its --registered-programs diagnostic).  A registration
# the static link left out of the executable fails this check.
#   cmake -DDRAVIN=<dravin executable> -DSOURCE_DIR=<tree> -P CheckRegisteredPrograms.cmake
file(GLOB_RECURSE _sources "${SOURCE_DIR}/src/*.cpp")
set(_named "")
foreach(_file IN LISTS _sources)
  file(READ "${_file}" _text)
  string(REGEX MATCHALL
    "Register(ProgramRules|WindowFacts|FillFacts|CellStore|ListStore|OneRecordStore)\\([ \t\r\n]*[0-9]+"
    _calls "${_text}")
  foreach(_call IN LISTS _calls)
    string(REGEX MATCH "[0-9]+$" _mmc "${_call}")
    list(APPEND _named "${_mmc}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _named)
list(SORT _named COMPARE NATURAL)

execute_process(COMMAND "${DRAVIN}" --registered-programs
  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "dravin --registered-programs failed: ${_rc}")
endif()
string(REGEX MATCHALL "[0-9]+" _held "${_out}")

set(_missing ${_named})
list(REMOVE_ITEM _missing ${_held})
set(_unnamed ${_held})
list(REMOVE_ITEM _unnamed ${_named})
list(LENGTH _named _count)
if(_missing)
  message(FATAL_ERROR "registered in the sources but missing from the dravin executable: ${_missing}")
endif()
if(_unnamed)
  message(FATAL_ERROR "registered in the dravin executable but named by no registration in the sources: ${_unnamed}")
endif()
message(STATUS "dravin holds the registrations of all ${_count} programs the sources name")
