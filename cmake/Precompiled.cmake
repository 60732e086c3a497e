# Precompiled headers.  Most of the time a file takes to compile goes to the
# Qt and standard headers nearly every file includes (and GoogleTest's, in
# the tests): each target gets those it can reach precompiled once, the Qt
# headers of the Qt libraries it links, GoogleTest's when it links
# GoogleTest, Google Benchmark's when it links that.  A target that links no
# Qt (the workbook reader) gets none, nor does one of a single file (each
# benchmark).  Targets of the same headers, compile options and definitions
# share one precompiled copy (the first such target's): the tests, the
# libraries built alike.  DRAVIN_PCH=OFF builds without them,
# which shows that every file includes what it uses.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/LinkReach.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LayersCheck.cmake)   # _dravin_targets_under

set(_DRAVIN_PCH_STD <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <utility> <vector>)
set(_DRAVIN_PCH_CORE <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
    <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QVariant> <QVector>)
set(_DRAVIN_PCH_GUI <QColor> <QFont> <QKeyEvent>)
set(_DRAVIN_PCH_WIDGETS <QApplication> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QWidget>)

# Gives each C++ target of the folders named (relative to the source folder)
# the precompiled headers it can reach.
function(dravin_precompile_headers)
  if(NOT DRAVIN_PCH)
    return()
  endif()
  foreach(dir IN LISTS ARGN)
    if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}")
      continue()
    endif()
    _dravin_targets_under("${CMAKE_SOURCE_DIR}/${dir}" targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      # A header precompiled for one file costs what including it does.
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources files)
      if(files LESS 2)
        continue()
      endif()
      dravin_link_reach(${target} reach)
      if(NOT "Qt6::Core" IN_LIST reach)
        continue()
      endif()
      set(headers ${_DRAVIN_PCH_STD} ${_DRAVIN_PCH_CORE})
      if("Qt6::Gui" IN_LIST reach)
        list(APPEND headers ${_DRAVIN_PCH_GUI})
      endif()
      if("Qt6::Widgets" IN_LIST reach)
        list(APPEND headers ${_DRAVIN_PCH_WIDGETS})
      endif()
      if("GTest::gtest" IN_LIST reach OR "GTest::GTest" IN_LIST reach)
        list(APPEND headers <gtest/gtest.h>)
      endif()
      if("benchmark::benchmark" IN_LIST reach)
        list(APPEND headers <benchmark/benchmark.h>)
      endif()
      get_target_property(options ${target} COMPILE_OPTIONS)
      # The project's own macros (DRAVIN_*) appear in none of the headers
      # precompiled, so they do not keep targets from sharing; any other
      # definition (QT_USE_QSTRINGBUILDER) changes what the headers hold.
      get_target_property(definitions ${target} COMPILE_DEFINITIONS)
      if(definitions)
        list(FILTER definitions EXCLUDE REGEX "^DRAVIN_")
      endif()
      get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
      string(MD5 key "${headers}|${options}|${definitions}|${pic}")
      get_property(first GLOBAL PROPERTY _DRAVIN_PCH_${key})
      if(first)
        target_precompile_headers(${target} REUSE_FROM ${first})
      else()
        target_precompile_headers(${target} PRIVATE ${headers})
        set_property(GLOBAL PROPERTY _DRAVIN_PCH_${key} ${target})
      endif()
    endforeach()
  endforeach()
endfunction()
