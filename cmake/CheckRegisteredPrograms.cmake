# Run by ctest: the programs whose registrations the sources name (each
# registration names its program number) against those the built dravin
# executable holds (its --registered-programs diagnostic).  A registration
# the static link left out of the executable fails this check, and so does
# a program registered twice of one kind (the later registration would
# replace the earlier one in an order the linker chooses).
#   cmake -DDRAVIN=<dravin executable> -DSOURCE_DIR=<tree> -P CheckRegisteredPrograms.cmake
file(GLOB_RECURSE _sources "${SOURCE_DIR}/src/*.cpp")
set(_named "")
set(_seen "")
set(_twice "")
foreach(_file IN LISTS _sources)
  file(READ "${_file}" _text)
  string(REGEX MATCHALL
    "Register(ProgramRules|WindowFacts|FillFacts|CellStore|ListStore|OneRecordStore)\\([ \t\r\n]*[0-9]+"
    _calls "${_text}")
  foreach(_call IN LISTS _calls)
    string(REGEX MATCH "[0-9]+$" _mmc "${_call}")
    string(REGEX MATCH "^Register[A-Za-z]+" _kind "${_call}")
    list(FIND _seen "${_kind}:${_mmc}" _at)
    if(_at GREATER -1)
      list(APPEND _twice "${_kind}(${_mmc})")
    endif()
    list(APPEND _seen "${_kind}:${_mmc}")
    list(APPEND _named "${_mmc}")
  endforeach()
endforeach()
if(_twice)
  message(FATAL_ERROR "registered more than once: ${_twice}")
endif()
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
