# oc_compile_alone(<sources>...)
# X11's headers define macros (None, KeyPress, Bool, ...) that break every header after them in a unity batch:
# a source that includes them is compiled on its own.
function(oc_compile_alone)
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" x11_includes REGEX "^#include <X11/")
    if(x11_includes)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# oc_add_library(<target> DIR <folders>... [EXCLUDE <folders>...] [DEPS <targets>...])
# A static library made of every .cpp below the DIR folders except those below an EXCLUDE folder;
# relative folders are taken from the project root. Headers are included as
# "<module>/<subfolder>/oc_Name.h" relative to modules/ (or platform/).
function(oc_add_library target)
  cmake_parse_arguments(ARG "" "" "DIR;EXCLUDE;DEPS" ${ARGN})
  set(sources "")
  set(headers "")
  foreach(dir IN LISTS ARG_DIR)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    file(GLOB_RECURSE dir_headers CONFIGURE_DEPENDS "${dir}/*.h")
    list(APPEND sources ${dir_sources})
    list(APPEND headers ${dir_headers})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    cmake_path(ABSOLUTE_PATH excluded BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
    foreach(list_name IN ITEMS sources headers)
      foreach(file IN LISTS ${list_name})
        cmake_path(IS_PREFIX excluded "${file}" NORMALIZE below)
        if(below)
          list(REMOVE_ITEM ${list_name} "${file}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  oc_compile_alone(${sources})
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/modules" "${PROJECT_SOURCE_DIR}/platform" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# oc_embed_resources(<target> NAMESPACE <ns> [NAME <set>] FILES <files>...)
# Embeds files into <target> as byte arrays reachable through oc_EmbeddedResources_<set>.h
# (<set> defaults to <target>; give each set of one target its own NAME and NAMESPACE):
#   const <ns>::EmbeddedResource* <ns>::find(std::string_view name)  (name = file name)
#   <ns>::<file name as identifier>, e.g. <ns>::db_3_sql for "db_3.sql"
function(oc_embed_resources target)
  cmake_parse_arguments(ARG "" "NAMESPACE;NAME" "FILES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME "${target}")
  endif()
  set(out_dir "${PROJECT_BINARY_DIR}/generated/embedded_${ARG_NAME}")
  set(out_cpp "${out_dir}/oc_EmbeddedResources_${ARG_NAME}.cpp")
  set(out_h "${PROJECT_BINARY_DIR}/generated/oc_EmbeddedResources_${ARG_NAME}.h")
  # The file list travels "|"-separated: a ";" would end the shell command.
  string(REPLACE ";" "|" files_arg "${ARG_FILES}")
  add_custom_command(
    OUTPUT "${out_cpp}" "${out_h}"
    COMMAND ${CMAKE_COMMAND} -DOUT_CPP=${out_cpp} -DOUT_H=${out_h} -DNS=${ARG_NAMESPACE}
            "-DFILES=${files_arg}" -P "${PROJECT_SOURCE_DIR}/cmake/OcEmbed.cmake"
    VERBATIM
    DEPENDS ${ARG_FILES} "${PROJECT_SOURCE_DIR}/cmake/OcEmbed.cmake"
    COMMENT "Embedding resources ${ARG_NAME} into ${target}")
  target_sources(${target} PRIVATE "${out_cpp}" "${out_h}")
  # Each set names its arrays alike: never two sets in one unity batch.
  set_source_files_properties("${out_cpp}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
