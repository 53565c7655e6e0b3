# Writes a program's manual page, its options taken from the first table of
# its section in its guide (up to the next heading of any level), so the page
# follows the guide as rows are added.
#   cmake -DPROGRAM=glowtessera -DGUIDE=docs/watching.md -DOUT=glowtessera.6 -P manpage.cmake

if(PROGRAM STREQUAL "glowtessera")
  set(section "## Switches and keys")
  set(summary "a real-time audio-visual demo on a 16 x 16 grid of cells")
  set(synopsis "[\\fIOPTION\\fR]...")
  string(CONCAT description
    "Plays a four-minute soundtrack at 130 beats per minute and, in step with the music, "
    "a fixed script of scenes on a grid of 16 \\(mu 16 coloured cells, shown as "
    "32 \\(mu 32 squares in a 512 \\(mu 512 window. Everything it shows and plays is "
    "compiled into the program. Photosensitivity warning: it flashes white on every beat and "
    "fades through white, which may trigger seizures in people with photosensitive epilepsy; "
    "\\fB\\-gentle\\fR tames every flash.")
  set(options_title "OPTIONS AND KEYS")
elseif(PROGRAM STREQUAL "glowtessera-capture")
  set(section "## Options")
  set(summary "render the glowtessera demo to frames, pictures or a video")
  set(synopsis "\\fIOUTPUT\\fR... [\\fIOPTION\\fR]...")
  string(CONCAT description
    "Plays the same script through the same core as \\fBglowtessera\\fR(6), without a window "
    "or an audio device, on a virtual clock, as fast as the machine allows, and writes what "
    "the window would have shown. The same arguments always give the same bytes. Outputs can "
    "be combined, and each appears under its name only when it is complete. Bad arguments exit "
    "with status 2, an output that cannot be written with status 1.")
  set(options_title "OPTIONS")
elseif(PROGRAM STREQUAL "glowtessera-panel-view")
  set(section "## The panel viewer")
  set(summary "show or record the LED panel frames that glowtessera sends")
  set(synopsis "[\\fIOPTION\\fR]...")
  string(CONCAT description
    "Stands in for an LED panel: receives frames over DDP, E1.31 and Art-Net, as "
    "\\fBglowtessera\\fR(6) \\fB\\-\\-panel\\fR sends them, and shows them as the "
    "512 \\(mu 512 grid, or records them. Malformed, truncated, stale or foreign datagrams "
    "are dropped and counted in the summary it prints at the end.")
  set(options_title "OPTIONS AND KEYS")
else()
  message(FATAL_ERROR "manpage.cmake: no page for '${PROGRAM}'")
endif()

# Markdown of one table cell to troff: `code` in bold, with real minus signs,
# links as their text.
function(cell_to_troff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
  set(result "")
  while(text MATCHES "^([^`]*)`([^`]*)`(.*)$")
    set(code "${CMAKE_MATCH_2}")
    string(REPLACE "-" "\\-" code "${code}")
    string(APPEND result "${CMAKE_MATCH_1}\\fB${code}\\fR")
    set(text "${CMAKE_MATCH_3}")
  endwhile()
  string(APPEND result "${text}")
  if(result MATCHES "^[.']")
    set(result "\\&${result}")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(STRINGS "${GUIDE}" lines ENCODING UTF-8)
set(in_section FALSE)
set(in_table FALSE)
set(in_fence FALSE)
set(entries "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *(```|~~~)")
    # A code block's lines are neither headings nor table rows.
    if(in_table)
      break()
    elseif(in_fence)
      set(in_fence FALSE)
    else()
      set(in_fence TRUE)
    endif()
  elseif(in_fence)
  elseif(line MATCHES "^#+ ")
    if(in_section)
      break()
    endif()
    if(line STREQUAL section)
      set(in_section TRUE)
    endif()
  elseif(in_section AND line MATCHES "^\\|(.*)\\|$")
    set(row "${CMAKE_MATCH_1}")
    if(NOT in_table)
      set(in_table TRUE)        # the header row
    elseif(NOT row MATCHES "^[-| :]+$" AND row MATCHES "^ *([^|]*[^ |]) *\\| *(.*[^ ]) *$")
      cell_to_troff("${CMAKE_MATCH_1}" name)
      cell_to_troff("${CMAKE_MATCH_2}" effect)
      string(APPEND entries ".TP\n${name}\n${effect}\n")
    endif()
  elseif(in_table)
    break()
  endif()
endforeach()
if(entries STREQUAL "")
  message(FATAL_ERROR "manpage.cmake: no table under '${section}' in ${GUIDE}")
endif()

string(TOUPPER "${PROGRAM}" title)
string(REPLACE "-" "\\-" name "${PROGRAM}")
file(WRITE "${OUT}" ".TH ${title} 6 \"\" \"glowtessera\" \"Games\"
.SH NAME
${name} \\- ${summary}
.SH SYNOPSIS
.B ${name}
${synopsis}
.SH DESCRIPTION
${description}
.SH ${options_title}
${entries}")
