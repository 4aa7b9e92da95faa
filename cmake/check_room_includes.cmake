# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every file of src/ includes headers only of its own room and of
# the rooms that its row of the table in docs/architecture.md lists under
# "Uses". Run as
#   cmake -DSOURCE_DIR=<the source tree> -P check_room_includes.cmake
# It names each include that breaks the table and fails; a room without a
# row fails too.
#
# A quoted include is found where the compiler finds it: beside the file,
# then at the top of each room (each room's folder is its include folder).
# Angle-bracket includes (the C++ library, Qt, libjpeg) and headers of no
# room (generated ones) are not rooms' and are left alone.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The rooms: the folders of src/ with a CMakeLists.txt.
file(GLOB room_lists RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*/CMakeLists.txt")
set(rooms "")
foreach(list IN LISTS room_lists)
  get_filename_component(room "${list}" DIRECTORY)
  list(APPEND rooms "${room}")
endforeach()

# The table's rows: | `src/ROOM` | `Target` | Holds | Uses |. The rooms a row
# uses are the names in backticks in its last cell that are rooms.
file(STRINGS "${SOURCE_DIR}/docs/architecture.md" rows REGEX "^\\| `src/[a-z_]+` \\|")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^\\| `src/([a-z_]+)` \\|" _ "${row}")
  set(room "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^.*\\|([^|]*)\\|[ \t]*$" "\\1" uses_cell "${row}")
  string(REGEX MATCHALL "`[a-z_]+`" named "${uses_cell}")
  set(uses_${room} "")
  foreach(name IN LISTS named)
    string(REPLACE "`" "" name "${name}")
    if(name IN_LIST rooms)
      list(APPEND uses_${room} "${name}")
    endif()
  endforeach()
  set(row_${room} TRUE)
endforeach()

set(faults "")
foreach(room IN LISTS rooms)
  if(NOT row_${room})
    list(APPEND faults "src/${room} has no row in docs/architecture.md")
  endif()
endforeach()

# The room that holds path (absolute, inside src/); empty outside every room.
function(room_of path out)
  file(RELATIVE_PATH relative "${SOURCE_DIR}/src" "${path}")
  string(REGEX MATCH "^[^/]+" first "${relative}")
  if(first IN_LIST rooms AND NOT relative MATCHES "^\\.\\.")
    set(${out} "${first}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

foreach(room IN LISTS rooms)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${room}/*.cpp" "${SOURCE_DIR}/src/${room}/*.h")
  foreach(source IN LISTS sources)
    get_filename_component(beside "${source}" DIRECTORY)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      set(owner "")
      if(EXISTS "${beside}/${header}")
        get_filename_component(found "${beside}/${header}" ABSOLUTE)
        room_of("${found}" owner)
      else()
        # The including room's own folder first, as a name may be in two.
        set(order "${room}" ${rooms})
        foreach(candidate IN LISTS order)
          if(EXISTS "${SOURCE_DIR}/src/${candidate}/${header}")
            set(owner "${candidate}")
            break()
          endif()
        endforeach()
      endif()
      if(owner AND NOT owner STREQUAL room AND NOT owner IN_LIST uses_${room})
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        list(APPEND faults "${shown} includes \"${header}\" of src/${owner}, which the row of src/${room} does not list")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the table of rooms in docs/architecture.md (${count}):\n  ${text}")
endif()
list(LENGTH rooms count)
message(STATUS "The includes of the ${count} rooms of src/ keep to the table in docs/architecture.md")
