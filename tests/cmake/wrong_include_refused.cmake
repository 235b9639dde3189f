# Compiles one include at a time against a folder's view of the tree: what
# the boundary table allows must compile, what it does not must fail because
# the header is not there. The allowed cases show that a refusal comes from
# the view, not from a broken probe.
# Run: cmake -DCXX=... -DVIEWS=<build>/views -DWORK_DIR=... -P wrong_include_refused.cmake

#     view (folder)   include                            expected
set(cases
    match            shell/init_state.h                  refused  # the match sees nothing of the shell
    match            shell/shell_requests.h              refused
    match            audio/sound_effects.h               allowed
    match            match/rules/rules.h                 allowed
    online           shell/init_state.h                  refused  # only the shell's requests
    online           shell/shell_requests.h              allowed
    online           match/saved_match.h                 refused  # not a seam of the match
    ads              shell/init.h                        refused
    ads              online/payloads.h                   refused
    shell            online/online_state.h               refused
    shell            match/match_entry.h                 allowed
    audio            match/match_entry.h                 refused
    dialogs          shell/shell_requests.h              refused
    match_rules      engine/core/log.h                   refused  # the rules stay pure
    engine_core      match/rules/rules.h                 refused  # the engine knows no game
    engine_gui       engine/render/renderer.h            refused  # a module not in its row
    engine_gui       engine/res/resources.h              allowed
    relay            engine/net/relay_client.h           refused  # the server has the protocol only
    relay            engine/core/log.h                   refused
    relay            engine/net/relay_rooms.h            allowed
    services         engine/net/relay_wire.h             refused
)

cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures 0)
set(count 0)
list(LENGTH cases n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} view)
  list(GET cases ${j} header)
  list(GET cases ${k} expected)
  if(NOT IS_DIRECTORY ${VIEWS}/${view})
    message(SEND_ERROR "no view ${VIEWS}/${view}: is the table's row gone?")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${view}_${header}" probe)
  file(WRITE ${WORK_DIR}/${probe}.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${VIEWS}/${view} ${WORK_DIR}/${probe}.cpp
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "${header}: No such file or directory" missing)
  if(expected STREQUAL "refused")
    if(rc EQUAL 0 OR missing EQUAL -1)
      message(SEND_ERROR "${view} including ${header}: expected refused (header not found), got exit ${rc}:\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT rc EQUAL 0)
    message(SEND_ERROR "${view} including ${header}: expected to compile, got exit ${rc}:\n${out}")
    math(EXPR failures "${failures} + 1")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
message(STATUS "${count} includes probed, ${failures} not as the table says")
