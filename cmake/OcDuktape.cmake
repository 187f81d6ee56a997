# Duktape, built from the amalgamated source that Debian's duktape-dev ships. The prebuilt
# libduktape has no execution-time check, which the script host needs so that no script can hang
# its thread; it is also built as C++ so that script errors unwind through our C++ frames.
set(OC_DUKTAPE_SOURCE_DIR /usr/share/duktape)
if(NOT EXISTS "${OC_DUKTAPE_SOURCE_DIR}/duktape.c")
  message(FATAL_ERROR "duktape-dev's source (${OC_DUKTAPE_SOURCE_DIR}/duktape.c) is missing")
endif()
set(OC_DUKTAPE_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated/duktape")
configure_file("${OC_DUKTAPE_SOURCE_DIR}/duktape.c" "${OC_DUKTAPE_GENERATED_DIR}/duktape.cpp" COPYONLY)
configure_file("${OC_DUKTAPE_SOURCE_DIR}/duktape.h" "${OC_DUKTAPE_GENERATED_DIR}/duktape.h" COPYONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/oc_duk_config.h.in" "${OC_DUKTAPE_GENERATED_DIR}/duk_config.h" @ONLY)

add_library(oc_duktape STATIC "${OC_DUKTAPE_GENERATED_DIR}/duktape.cpp")
target_include_directories(oc_duktape SYSTEM BEFORE PUBLIC "${OC_DUKTAPE_GENERATED_DIR}")
target_compile_options(oc_duktape PRIVATE -w)
target_link_libraries(oc_duktape PUBLIC m)
# Duktape's own code is not ours to sanitize for undefined behaviour; memory errors are still caught.
if(OC_SANITIZE)
  target_compile_options(oc_duktape PRIVATE -fno-sanitize=undefined)
endif()
# The fuzz tree parses outside bytes with our code only: this library goes unoptimised and without
# sanitizers or coverage, which saves most of that tree's build time.
if(OC_FUZZ)
  target_compile_options(oc_duktape PRIVATE -O0 -fno-sanitize=all)
endif()
