# Runs check_layers.cmake on small trees written for the purpose, so that the layer check is seen
# to fail on each kind of breach it is there for and to pass on a sound tree. Run by CTest:
#   cmake -DCHECK=<check_layers.cmake> -DWORK_DIR=<scratch folder> -P check_layers_cases.cmake

cmake_minimum_required(VERSION 3.25)

set(failures "")

# Writes the files of a case: each entry "path=line|line|..." (the lines of the file).
function(write_tree root entries)
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "=.*" "" path "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" lines "${entry}")
    string(REPLACE "|" "\n" lines "${lines}")
    file(WRITE ${root}/${path} "${lines}\n")
  endforeach()
endfunction()

# One case: the tree, the public headers, and what the check must say: "pass", or a regular
# expression its failure message must match.
function(check_case name entries public expected)
  set(root ${WORK_DIR}/${name})
  write_tree(${root} "${entries}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} "-DLAYERS=low/a;high" "-DPUBLIC_HEADERS=${public}"
                          -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  if(expected STREQUAL "pass")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: the check failed on a sound tree: ${said}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${name}: the check passed a breach")
  elseif(NOT said MATCHES "${expected}")
    list(APPEND failures "${name}: the check failed without naming the breach (${expected}): ${said}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(inc "#include ")
set(private "low/a/private.h=#pragma once")
set(public "low/a/public.h=#pragma once|${inc}\"low/a/private.h\"")
set(public_beside "low/a/public.h=#pragma once|${inc}\"private.h\"")
set(public_alone "low/a/public.h=#pragma once")
set(use_public "high/use.cpp=${inc}\"low/a/public.h\"")

check_case(public_header_hands_over_a_private_one "${private};${public};${use_public}" "low/a:public.h"
           "high/use.cpp: #include \"low/a/public.h\" reaches low/a/private.h, not a public header of low/a/")
check_case(included_beside_it "${private};${public_beside};${use_public}" "low/a:public.h"
           "high/use.cpp: #include \"low/a/public.h\" reaches low/a/private.h")
check_case(through_a_header_of_a_higher_folder
           "${private};${public};high/use.h=#pragma once|${inc}\"low/a/public.h\";high/use.cpp=${inc}\"high/use.h\""
           "low/a:public.h" "high/use.h: #include \"low/a/public.h\" reaches low/a/private.h")
check_case(through_a_header_of_the_folder_s_tests
           "${private};${public_alone};${use_public};tests/a/fixture.h=#pragma once|${inc}\"low/a/private.h\";tests/high/use_test.cpp=${inc}\"tests/a/fixture.h\""
           "low/a:public.h" "tests/high/use_test.cpp: #include \"tests/a/fixture.h\" reaches low/a/private.h")
check_case(private_header_included_directly "${private};${public_alone};high/use.cpp=${inc}\"low/a/private.h\""
           "low/a:public.h" "high/use.cpp: #include \"low/a/private.h\" is not a public header of low/a/")
check_case(include_up_the_layers "high/top.h=#pragma once;low/a/x.cpp=${inc}\"high/top.h\";${public_alone}" "low/a:public.h"
           "low/a/x.cpp: #include \"high/top.h\" reaches from low/a/ up or across into high/")
check_case(public_headers_that_include_public_ones "${private};${public};${use_public}" "low/a:public.h,private.h"
           pass)
check_case(the_folder_and_its_tests_include_any_header
           "${private};${public_alone};${use_public};tests/a/fixture.h=#pragma once|${inc}\"low/a/private.h\";tests/a/y_test.cpp=${inc}\"tests/a/fixture.h\";low/a/x.cpp=${inc}\"low/a/private.h\";tests/a/x_test.cpp=${inc}\"low/a/private.h\""
           "low/a:public.h" pass)
check_case(include_cycle "low/a/p.h=#pragma once|${inc}\"low/a/q.h\";low/a/q.h=#pragma once|${inc}\"low/a/p.h\";${use_public};${public_alone}"
           "low/a:public.h,p.h,q.h" pass)

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "The layer check does not say what it should:\n${text}")
endif()
message(STATUS "The layer check names every breach of its cases and passes the sound trees")
