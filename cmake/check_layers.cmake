# Fails when an include runs against the layers of the tree or reaches past a folder's public
# headers. Run by CTest:
#   cmake -DSOURCE_DIR=<tree> -DLAYERS="platform;library|imaging;..." \
#         -DPUBLIC_HEADERS="controls/markup:markup_renderer.h;..." \
#         -DMODULE_ORDERS="library:byte_order,tracing,...;..." -P check_layers.cmake
#
# LAYERS names the folders lowest first; folders joined by "|" stand side by side. A file includes
# headers of its own folder and of folders in lower layers only, and every file of a layered top
# folder (platform/, controls/ ...) lies in a listed folder, so a new folder must be placed.
#
# PUBLIC_HEADERS gives, for a folder that keeps most of its headers to itself, the ones other
# files may include ("folder:a.h,b.h"). Only the folder's own files, its tests (tests/<name>/,
# <name> the folder's last part) and the fuzz targets include the rest, directly or through
# other headers: a public header that includes a private one hands it to every file that
# includes the public one, so includes are followed through headers to all that a file reaches.
#
# MODULE_ORDERS gives, for a folder whose modules (a header and its source, by file name) stand in
# one order, that order lowest first ("folder:low,higher,..."). A file of the folder includes the
# headers of its own module and of lower ones only, and every file of the folder belongs to a
# listed module, so a new module must be placed.

cmake_minimum_required(VERSION 3.25)

# --- the layers ---
set(violations "")
set(folders "")
set(tops "")
set(rank 0)
foreach(layer IN LISTS LAYERS)
  string(REPLACE "|" ";" side_by_side "${layer}")
  foreach(folder IN LISTS side_by_side)
    if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
      list(APPEND violations "the layer list names ${folder}/, which does not exist")
    endif()
    set(rank_of_${folder} ${rank})
    list(APPEND folders ${folder})
    string(REGEX REPLACE "/.*" "" top "${folder}")
    list(APPEND tops ${top})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
list(REMOVE_DUPLICATES tops)

# The listed folder that `path` lies in (the longest that holds it), or "" for none.
function(folder_of path out)
  set(found "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${found}" found_length)
    if(length GREATER found_length AND path MATCHES "^${folder}/")
      set(found "${folder}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# An entry "folder:a,b,c" of PUBLIC_HEADERS or MODULE_ORDERS: the folder and the list of names.
function(split_entry entry folder_out names_out)
  string(REGEX REPLACE ":.*" "" folder "${entry}")
  string(REGEX REPLACE "^[^:]*:" "" names "${entry}")
  string(REPLACE "," ";" names "${names}")
  set(${folder_out} "${folder}" PARENT_SCOPE)
  set(${names_out} "${names}" PARENT_SCOPE)
endfunction()

# --- the public headers ---
set(guarded "")
foreach(entry IN LISTS PUBLIC_HEADERS)
  split_entry("${entry}" folder names)
  foreach(name IN LISTS names)
    if(NOT EXISTS ${SOURCE_DIR}/${folder}/${name})
      list(APPEND violations "the public headers of ${folder}/ name ${name}, which does not exist")
    endif()
  endforeach()
  string(REGEX REPLACE ".*/" "" leaf "${folder}")
  set(public_of_${folder} ${names})
  list(JOIN names ", " public_text_of_${folder})
  set(insiders_of_${folder} "${folder}" "tests/${leaf}" "fuzz")
  list(APPEND guarded ${folder})
endforeach()

# Whether `file` is one of the files that may include any header of the guarded `folder`.
function(inside_of folder file out)
  set(inside FALSE)
  foreach(insider IN LISTS insiders_of_${folder})
    if(file MATCHES "^${insider}/")
      set(inside TRUE)
    endif()
  endforeach()
  set(${out} ${inside} PARENT_SCOPE)
endfunction()

# --- the module orders ---
set(ordered "")
foreach(entry IN LISTS MODULE_ORDERS)
  split_entry("${entry}" folder names)
  if(NOT folder IN_LIST folders)
    list(APPEND violations "the module order of ${folder}/ names a folder the layer list does not")
  endif()
  set(module_rank 0)
  foreach(name IN LISTS names)
    if(NOT EXISTS ${SOURCE_DIR}/${folder}/${name}.h AND NOT EXISTS ${SOURCE_DIR}/${folder}/${name}.cpp)
      list(APPEND violations "the module order of ${folder}/ names ${name}, which has no header or source")
    endif()
    set(module_rank_of_${folder}/${name} ${module_rank})
    math(EXPR module_rank "${module_rank} + 1")
  endforeach()
  list(APPEND ordered ${folder})
endforeach()

# The module of a file in a folder with a module order: its name without the extension.
function(module_of path out)
  string(REGEX REPLACE "\\.(h|cpp)$" "" module "${path}")
  set(${out} "${module}" PARENT_SCOPE)
endfunction()

# --- every C++ file of the tree: the layered folders, and the tests, benchmarks, fuzz targets
# and tools above them ---
set(files "")
foreach(top IN LISTS tops ITEMS tests bench fuzz tools)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
  list(APPEND files ${found})
endforeach()
# --- through headers: the project headers each file includes, found beside the file first,
# then from the top of the tree (a header of neither, such as a generated one, is not followed) ---
foreach(file IN LISTS files)
  get_filename_component(file_dir "${file}" DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(resolved "")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(EXISTS ${SOURCE_DIR}/${file_dir}/${header} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${file_dir}/${header})
      file(RELATIVE_PATH header ${SOURCE_DIR} ${SOURCE_DIR}/${file_dir}/${header})
    elseif(NOT EXISTS ${SOURCE_DIR}/${header} OR IS_DIRECTORY ${SOURCE_DIR}/${header})
      continue()
    endif()
    list(APPEND resolved "${header}|${line}")
  endforeach()
  set_property(GLOBAL PROPERTY includes_of_${file} "${resolved}")
endforeach()

# Every project header that `header` reaches, itself included. A header met again while it is
# being followed (an include cycle) counts as reaching itself alone.
function(reach header out)
  get_property(known GLOBAL PROPERTY reach_of_${header} SET)
  if(NOT known)
    set_property(GLOBAL PROPERTY reach_of_${header} "${header}")
    set(reached "${header}")
    get_property(direct GLOBAL PROPERTY includes_of_${header})
    foreach(entry IN LISTS direct)
      string(REGEX REPLACE "\\|.*" "" next "${entry}")
      reach("${next}" further)
      list(APPEND reached ${further})
    endforeach()
    list(REMOVE_DUPLICATES reached)
    set_property(GLOBAL PROPERTY reach_of_${header} "${reached}")
  endif()
  get_property(reached GLOBAL PROPERTY reach_of_${header})
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

# A file reaches a private header of a guarded folder through the headers it includes. The
# include that hands it over is named where it is made: in a header of that folder or of one of
# its insiders; a header elsewhere is checked as a file of its own.
foreach(file IN LISTS files)
  get_property(direct GLOBAL PROPERTY includes_of_${file})
  foreach(entry IN LISTS direct)
    string(REGEX REPLACE "\\|.*" "" header "${entry}")
    string(REGEX REPLACE "^[^|]*\\|" "" line "${entry}")
    folder_of("${header}" via)
    reach("${header}" reached)
    foreach(target IN LISTS guarded)
      inside_of(${target} "${file}" inside)
      inside_of(${target} "${header}" handed_over)
      if(inside OR NOT (via STREQUAL target OR handed_over))
        continue()
      endif()
      foreach(private IN LISTS reached)
        if(private STREQUAL header OR NOT private MATCHES "^${target}/")
          continue()
        endif()
        string(REGEX REPLACE "^${target}/" "" name "${private}")
        if(NOT name IN_LIST public_of_${target})
          list(APPEND violations
               "${file}: ${line} reaches ${private}, not a public header of ${target}/ (${public_text_of_${target}})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

set(checked 0)
foreach(file IN LISTS files)
  string(REGEX REPLACE "/.*" "" file_top "${file}")
  folder_of("${file}" own)
  if(file_top IN_LIST tops AND own STREQUAL "")
    list(APPEND violations "${file} lies in no folder of the layer list")
  endif()
  set(own_module "")
  if(NOT own STREQUAL "" AND own IN_LIST ordered)
    module_of("${file}" own_module)
    if(NOT DEFINED module_rank_of_${own_module})
      list(APPEND violations "${file} belongs to no module of the order of ${own}/")
      set(own_module "")
    endif()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
    folder_of("${header}" target)
    if(target STREQUAL "")
      continue()
    endif()
    # Down the layers, from the folders the layers list.
    if(NOT own STREQUAL "" AND NOT target STREQUAL own)
      if(NOT rank_of_${target} LESS rank_of_${own})
        list(APPEND violations "${file}: ${line} reaches from ${own}/ up or across into ${target}/")
      endif()
    endif()
    # Down the module order, inside a folder that has one.
    if(NOT own_module STREQUAL "" AND target STREQUAL own)
      module_of("${header}" target_module)
      if(DEFINED module_rank_of_${target_module}
         AND module_rank_of_${target_module} GREATER module_rank_of_${own_module})
        list(APPEND violations "${file}: ${line} reaches up the module order of ${own}/ into ${target_module}")
      endif()
    endif()
    # Past the public headers, from anywhere.
    if(target IN_LIST guarded)
      inside_of(${target} "${file}" inside)
      string(REGEX REPLACE "^${target}/" "" name "${header}")
      if(NOT inside AND NOT name IN_LIST public_of_${target})
        list(APPEND violations "${file}: ${line} is not a public header of ${target}/ (${public_text_of_${target}})")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the layers or past the public headers:\n${text}")
endif()
list(LENGTH folders count)
message(STATUS "${checked} files: includes run down the ${count} folders' layers and module orders and, through headers too, reach only public headers")
