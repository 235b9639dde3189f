# Views of the source tree, one per library or program, made from the
# boundary table (boundaries.cmake): a folder in the build tree holding links
# to the target's own folder and to exactly the headers the table lets it
# see. A target compiles against its view alone, so `#include "x/y.h"` finds
# y.h only where the table allows it.

# Records one row of the table (see boundaries.cmake).
function(ludo_boundary folder)
  cmake_parse_arguments(B "CLOSED;WHOLE" "" "USES;EXPORTS" ${ARGN})
  if(B_CLOSED AND B_EXPORTS)
    message(FATAL_ERROR "boundaries.cmake: ${folder} is CLOSED and EXPORTS headers")
  endif()
  set_property(GLOBAL APPEND PROPERTY LUDO_BOUNDARY_FOLDERS ${folder})
  set_property(GLOBAL PROPERTY LUDO_USES_${folder} ${B_USES})
  set_property(GLOBAL PROPERTY LUDO_EXPORTS_${folder} ${B_EXPORTS})
  set_property(GLOBAL PROPERTY LUDO_CLOSED_${folder} ${B_CLOSED})
  set_property(GLOBAL PROPERTY LUDO_WHOLE_${folder} ${B_WHOLE})
endfunction()

# The folders that `folder` sees: what it uses, and what those use in turn.
function(ludo_seen_folders folder out)
  set(seen)
  get_property(todo GLOBAL PROPERTY LUDO_USES_${folder})
  while(todo)
    list(POP_FRONT todo f)
    if(NOT f IN_LIST seen)
      list(APPEND seen ${f})
      get_property(more GLOBAL PROPERTY LUDO_USES_${f})
      list(APPEND todo ${more})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Links `rel` (a path from the repository root) into `view`; a link to a
# whole folder already there covers everything under it.
function(ludo_view_link view rel)
  set(parent ${rel})
  while(parent MATCHES "/")
    get_filename_component(parent ${parent} DIRECTORY)
    if(IS_SYMLINK ${view}/${parent})
      return()
    endif()
  endwhile()
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${rel})
    message(FATAL_ERROR "boundaries.cmake names ${rel}, which does not exist")
  endif()
  get_filename_component(dir ${view}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${view}/${rel})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${rel} ${view}/${rel} SYMBOLIC)
  endif()
endfunction()

# Makes the view of `folder` (once per configure) and returns its path.
function(ludo_view_of folder out)
  string(MAKE_C_IDENTIFIER ${folder} id)
  set(view ${CMAKE_BINARY_DIR}/views/${id})
  get_property(done GLOBAL PROPERTY LUDO_VIEW_MADE_${id})
  if(NOT done)
    get_property(known GLOBAL PROPERTY LUDO_BOUNDARY_FOLDERS)
    if(NOT folder IN_LIST known)
      message(FATAL_ERROR "${folder} has no row in cmake/boundaries.cmake")
    endif()
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view})
    # The protocol has no folder of its own: its exports are its files.
    if(EXISTS ${CMAKE_SOURCE_DIR}/${folder})
      ludo_view_link(${view} ${folder})
    else()
      get_property(own GLOBAL PROPERTY LUDO_EXPORTS_${folder})
      foreach(rel ${own})
        ludo_view_link(${view} ${rel})
      endforeach()
    endif()
    ludo_seen_folders(${folder} seen)
    get_property(whole GLOBAL PROPERTY LUDO_WHOLE_${folder})
    foreach(f ${seen})
      get_property(exports GLOBAL PROPERTY LUDO_EXPORTS_${f})
      get_property(closed GLOBAL PROPERTY LUDO_CLOSED_${f})
      if(EXISTS ${CMAKE_SOURCE_DIR}/${f} AND (whole OR (NOT exports AND NOT closed)))
        set(exports ${f})
      endif()
      foreach(rel ${exports})
        ludo_view_link(${view} ${rel})
      endforeach()
    endforeach()
    set_property(GLOBAL PROPERTY LUDO_VIEW_MADE_${id} TRUE)
  endif()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# Compiles `target` against the view of `folder` (privately: a target that
# links it does not see through its view).
function(ludo_use_view target folder)
  ludo_view_of(${folder} view)
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# The library that holds a folder's code: engine/<module> -> engine_<module>,
# match/rules -> ludo_rules, relay -> relay_core, services -> services_core,
# protocol and the game's subsystems -> ludo_<name>.
function(ludo_folder_target folder out)
  if(folder MATCHES "^engine/(.*)$")
    set(lib engine_${CMAKE_MATCH_1})
  elseif(folder STREQUAL "match/rules")
    set(lib ludo_rules)
  elseif(folder MATCHES "^(relay|services)$")
    set(lib ${folder}_core)
  else()
    set(lib ludo_${folder})
  endif()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

# Compiles `target` against the view of `folder` and links it to the
# libraries of the folders that `folder` uses.
function(ludo_folder_library target folder)
  ludo_use_view(${target} ${folder})
  get_property(uses GLOBAL PROPERTY LUDO_USES_${folder})
  foreach(f ${uses})
    ludo_folder_target(${f} lib)
    target_link_libraries(${target} PUBLIC ${lib})
  endforeach()
endfunction()
