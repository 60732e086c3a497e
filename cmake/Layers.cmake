# The layers of the code, written down once.  Every library and executable
# of src/ has its tier here, bottom to top, and those of tools/ the tier
# above them all.  A target may link and include only targets of lower
# tiers, and those of its own tier that an edge below allows;
# cmake/LayersCheck.cmake refuses anything else: an include of a higher
# tier's header however it is spelled, a link edge that runs upward or
# sideways without leave, and a target this file does not name.
include_guard(GLOBAL)

set(DRAVIN_TIERS
  # the layers in place of the desktop platform, and the workbook reader
  # process that shares their record format
  "dravin_platform dravin-xlsread"
  # what every subsystem shares, and the widget side of the platform layers
  "dravin_core dravin_widgets"
  # the subsystems below the programs
  "dravin_files dravin_transfer dravin_link dravin_sheet"
  # each program's declarations, loaders, savers and cell behaviour
  "dravin_programs"
  # the subsystems over the programs, and their windows
  "dravin_sheetwindow dravin_print dravin_print_windows dravin_dump dravin_dump_windows
   dravin_import dravin_import_windows dravin_convert dravin_fileupload dravin_fileupload_windows"
  # the main window and start-up, and the executable
  "dravin_app dravin")

# The tools beside the product, a tier above all of it: the exchange
# simulator and the builders of the databases and the help pages.  They may
# use any library of the product; nothing of the product uses them.
set(DRAVIN_TOOLS dravin_exchangesim exchange-sim dravin-dbbuild dravin-helpbuild)

# The edges allowed between two targets of one tier, "from>to".  None runs
# back, so a tier holds no cycle.
set(DRAVIN_SAME_TIER_EDGES
  # The link logs in on the open site file and sends and stores the tables
  # transfer codes; neither of them knows the link.
  dravin_link>dravin_files
  dravin_link>dravin_transfer
  # A subsystem's windows sit over its logic.
  dravin_dump_windows>dravin_dump
  dravin_import_windows>dravin_import
  dravin_print_windows>dravin_print
  dravin_fileupload_windows>dravin_fileupload
  # The print windows print the open sheet's document.
  dravin_print_windows>dravin_sheetwindow
  # The executable runs the main window's library.
  dravin>dravin_app
  # The simulator's executable runs its library.
  exchange-sim>dravin_exchangesim)

# Headers of plain C++ that a target includes without linking their library,
# because it must not link it: the workbook reader process links nothing of
# the tool and shares only its record format.  The tiers still hold for them.
set(DRAVIN_HEADERS_WITHOUT_LINK src/platform/spreadsheet/readerprotocol.h)

# The libraries of the product that show windows.  Every other library of
# the tiers works without widgets: the configuration fails when one of them
# reaches a widget library, and test_nowidgets links them all whole without
# one.
set(DRAVIN_WINDOW_LIBRARIES dravin_widgets dravin_sheetwindow dravin_print_windows dravin_dump_windows
                            dravin_import_windows dravin_fileupload_windows dravin_app)

# Reads the tiers above: sets DRAVIN_TIER_<name> to the tier of each target
# named (1 at the bottom, the tools' the last) and DRAVIN_TIERED to their
# names, bottom first.
function(dravin_read_tiers)
  set(tier 0)
  set(tiered "")
  foreach(members IN LISTS DRAVIN_TIERS ITEMS "${DRAVIN_TOOLS}")
    math(EXPR tier "${tier} + 1")
    string(REGEX MATCHALL "[^ \t\r\n;]+" names "${members}")
    foreach(name IN LISTS names)
      if(name IN_LIST tiered)
        message(FATAL_ERROR "cmake/Layers.cmake puts ${name} in two tiers")
      endif()
      list(APPEND tiered ${name})
      set(DRAVIN_TIER_${name} ${tier} PARENT_SCOPE)
    endforeach()
  endforeach()
  set(DRAVIN_TIERED ${tiered} PARENT_SCOPE)
endfunction()
