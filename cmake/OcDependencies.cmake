# Every third-party library comes from Debian packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(DUKTAPE REQUIRED IMPORTED_TARGET duktape)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
include(OcDuktape)
find_package(OpenSSL REQUIRED)

# Header-only libraries.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp PATHS /usr/include REQUIRED)
find_path(UTFCPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)

add_library(oc_headeronly_deps INTERFACE)
target_include_directories(oc_headeronly_deps SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR} ${RAPIDXML_INCLUDE_DIR} ${UTFCPP_INCLUDE_DIR})
target_compile_definitions(oc_headeronly_deps INTERFACE RAPIDJSON_HAS_STDSTRING=1)

find_package(JUCE CONFIG REQUIRED)

# JUCE's module targets compile their sources into every target that links them;
# oc_juce compiles them once and hands consumers only the include paths and definitions.
set(OC_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra juce_audio_basics
  juce_audio_devices)
add_library(oc_juce STATIC)
# JUCE's module files are already one translation unit each.
set_target_properties(oc_juce PROPERTIES UNITY_BUILD OFF)
foreach(m IN LISTS OC_JUCE_MODULES)
  target_link_libraries(oc_juce PRIVATE juce::${m})
endforeach()
target_compile_definitions(oc_juce PUBLIC
  JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_STANDALONE_APPLICATION=1 JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1 JUCE_SILENCE_XCODE_15_LINKER_WARNING=1 DONT_SET_USING_JUCE_NAMESPACE=1)
# juce_audio_devices gives only the MIDI types: the device layer is ours, so JUCE's own backends are off.
target_compile_definitions(oc_juce PUBLIC JUCE_ALSA=0 JUCE_JACK=0)
# A Debug build reports JUCE's assertions through juce::Logger (as it otherwise prints them), so that the tests
# can fail on them; Release builds keep them off.
target_compile_definitions(oc_juce PRIVATE $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)
target_include_directories(oc_juce SYSTEM INTERFACE $<TARGET_PROPERTY:oc_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(oc_juce INTERFACE $<TARGET_PROPERTY:oc_juce,COMPILE_DEFINITIONS>)
target_link_libraries(oc_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
# Debian's JUCE graphics module decodes images with the system's libpng and libjpeg.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(oc_juce PUBLIC PNG::PNG JPEG::JPEG)
# JUCE's own code is not ours to sanitize for undefined behaviour; memory errors are still caught.
if(OC_SANITIZE)
  target_compile_options(oc_juce PRIVATE -fno-sanitize=undefined)
endif()
# The fuzz tree parses outside bytes with our code only: this library goes unoptimised and without
# sanitizers or coverage, which saves most of that tree's build time.
if(OC_FUZZ)
  target_compile_options(oc_juce PRIVATE -O0 -fno-sanitize=all)
endif()
