# The project's layers and the check that keeps them. Each folder named below is a layer: its files
# may include (#include "x/...") their own folder's headers and those of the layers listed after it,
# nothing else; a layer lists only layers below it, so no lower layer depends on a higher one. Every
# target built from a layer's files (its libraries, and sg_module for the folders whose sources go
# into it) waits for that layer's check, and an include the table does not allow fails the build with
# the file, the line and the two layers.
#
# sg_layer(<folder> [<layers it may include>...] [FRONT <header>] [EXCEPT <file> <layer>]...)
#   <folder>  relative to the source root; "gaugebench/<part>" for a part of the bench
#   <layer>   a folder as above, or "standin" for the stand-ins' own headers
#             (platform/standin/include/standin/), which tests, tools and the bench use but no
#             subsystem of the module does
#   FRONT     the one header of the folder that other layers include (from the source root); its
#             inner headers are the folder's own
#   EXCEPT    one include of <layer> that <file> still has: a known fault to be undone, with a TODO
# A folder that does not exist (yet) has nothing to check.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)
set(SG_LAYER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)
set(SG_LAYER_TABLE ${CMAKE_CURRENT_LIST_FILE})
set(SG_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)
file(WRITE ${SG_LAYER_DIR}/table.txt "")

function(sg_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "FRONT" "EXCEPT")
  if(LAYER_FRONT)
    set_property(GLOBAL APPEND PROPERTY SG_LAYER_FRONTS "${folder}=${LAYER_FRONT}")
  endif()
  # The fronts of the layers declared so far: those below this one.
  get_property(fronts GLOBAL PROPERTY SG_LAYER_FRONTS)
  string(REPLACE ";" "," fronts "${fronts}")
  set(exceptions "")
  set(pending ${LAYER_EXCEPT})
  while(pending)
    list(POP_FRONT pending file used)
    list(APPEND exceptions "${file}=${used}")
  endwhile()
  string(REPLACE ";" "," allowed "${LAYER_UNPARSED_ARGUMENTS}")
  string(REPLACE ";" "," exceptions "${exceptions}")
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(stamp ${SG_LAYER_DIR}/${id}.checked)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLAYER=${folder} -DALLOWED=${allowed}
                             -DEXCEPT=${exceptions} -DFRONTS=${fronts} -DSTAMP=${stamp} -P ${SG_LAYER_SCRIPT}
                     DEPENDS ${sources} ${SG_LAYER_SCRIPT} ${SG_LAYER_TABLE}
                     COMMENT "Checking the includes of layer ${folder}" VERBATIM)
  add_custom_target(sg_layer_${id} DEPENDS ${stamp})
  set_property(GLOBAL APPEND PROPERTY SG_LAYERS ${folder})
  # The table as the check's test reads it: folder|allowed|exceptions|fronts.
  file(APPEND ${SG_LAYER_DIR}/table.txt "${folder}|${allowed}|${exceptions}|${fronts}\n")
endfunction()

function(sg_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    sg_targets_below(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Makes every target wait for the check of each layer it is built from: the folder it is made in and
# the folders of its sources.
function(sg_attach_layers)
  get_property(layers GLOBAL PROPERTY SG_LAYERS)
  sg_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    set(files ${dir}/CMakeLists.txt)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        if(NOT IS_ABSOLUTE "${source}")
          set(source ${dir}/${source})
        endif()
        list(APPEND files ${source})
      endforeach()
    endif()
    set(owners "")
    foreach(file IN LISTS files)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
      foreach(layer IN LISTS layers)
        string(FIND "${relative}" "${layer}/" at)
        if(at EQUAL 0)
          list(APPEND owners ${layer})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES owners)
    foreach(layer IN LISTS owners)
      string(MAKE_C_IDENTIFIER "${layer}" id)
      add_dependencies(${target} sg_layer_${id})
    endforeach()
  endforeach()
endfunction()

# The module, lowest first. The platform seam includes no subsystem; no subsystem includes a
# stand-in's own header, the bench, the tests, the benchmarks or the tools.
sg_layer(platform standin)
sg_layer(host platform)
sg_layer(config platform host)
sg_layer(status platform host config)
sg_layer(audio platform)
sg_layer(engine platform host config status audio)
sg_layer(module platform host config status audio engine)
set(module_layers platform host config status audio engine module)

# Our hosts of the module: the simulator's side over the gauge interface's records (host/gauge_abi.h).
sg_layer(simhost platform host)
# WAV files built in code, for tests and benchmarks.
sg_layer(wavgen)

# The gauge bench, lowest first: the gauge layers, then what reads the module's files and the
# scenario, then the run and what it writes, then the program.
set(gauges gaugebench/text gaugebench/simmodel gaugebench/script gaugebench/gaugefile)
sg_layer(gaugebench/text)
sg_layer(gaugebench/simmodel gaugebench/text FRONT gaugebench/simmodel/sim_model.h)
sg_layer(gaugebench/script gaugebench/text gaugebench/simmodel FRONT gaugebench/script/script.h)
sg_layer(gaugebench/gaugefile gaugebench/text gaugebench/simmodel gaugebench/script
         FRONT gaugebench/gaugefile/gauge_file.h)
# What a run exercised of its gauges: over the gauge layers, below the run that counts it.
sg_layer(gaugebench/coverage ${gauges})
sg_layer(gaugebench/aircraft gaugebench/text)
sg_layer(gaugebench/scenario ${gauges} platform host)
set(readers ${gauges} gaugebench/aircraft gaugebench/scenario)
sg_layer(gaugebench/inputs ${readers} platform host config simhost)
# What a listener hears in a WAV file (by the module's own reader) and in the mix.
sg_layer(gaugebench/sound platform audio)
sg_layer(gaugebench/lint ${readers} gaugebench/inputs gaugebench/sound ${module_layers} simhost standin)
sg_layer(gaugebench/render platform standin)
# The run reads the slots' command words as the module does (engine/command_word.h, header only).
sg_layer(gaugebench/run ${readers} gaugebench/coverage gaugebench/inputs gaugebench/render gaugebench/sound platform host
         simhost standin engine)
sg_layer(gaugebench/outputs ${readers} gaugebench/coverage gaugebench/inputs gaugebench/render gaugebench/sound
         gaugebench/run platform host simhost)
sg_layer(gaugebench/studio ${readers} gaugebench/coverage gaugebench/inputs gaugebench/render gaugebench/sound
         gaugebench/run platform host simhost standin)
set(bench_parts ${readers} gaugebench/coverage gaugebench/inputs gaugebench/sound gaugebench/lint gaugebench/render gaugebench/run
                gaugebench/outputs gaugebench/studio)
sg_layer(gaugebench/app ${bench_parts} platform host simhost standin)

# Programs beside the product: they may use all of it, and no test code.
set(product ${module_layers} simhost wavgen standin ${bench_parts} gaugebench/app)
sg_layer(bench ${product})
sg_layer(fuzz ${product})
sg_layer(tools ${product})

sg_attach_layers()
