# Helpers shared by the subsystem folders.

# Warnings on for our own code; third-party headers are included as system headers.
set(VX_WARNING_FLAGS -Wall -Wextra)

# Adds a subsystem folder once it has code.
macro(vx_add_layer dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# vx_subsystem_library(<name> [LIBS <libs...>])
# A static library of every .cpp/.c/.h in the calling folder (sub-folders included), with the
# folder on the include path so that users write #include "ColorScience/Curves.h" or "Curves.h".
function(vx_subsystem_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;QRC" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  if(NOT sources)
    # A subsystem whose code has not landed yet: a header-only placeholder, so that the
    # libraries above it can already name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
    return()
  endif()
  add_library(${name} STATIC ${sources} ${ARG_QRC})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src
    ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VX_WARNING_FLAGS})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# vx_test_suite(<folder> LIBS <libs...> [GUI] [XVFB])
# One GoogleTest program per tested folder, made of every test_*.cpp in the calling folder.
# Each test runs with HOME, XDG_* and TMPDIR pointed at a fresh private folder (see
# tests/common/vx_test_main.cpp), so no test touches the real home folder.
#   GUI : the program gets a QApplication (widgets) instead of a QCoreApplication
#   XVFB: the program runs under xvfb-run (Qt Quick needs OpenGL; the offscreen platform has none)
function(vx_test_suite folder)
  cmake_parse_arguments(ARG "GUI;XVFB" "NAME" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME tests_${folder})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  endif()
  add_executable(${ARG_NAME} ${sources})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON AUTORCC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNING_FLAGS})
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  if(ARG_GUI OR ARG_XVFB)
    target_link_libraries(${ARG_NAME} PRIVATE vx_test_main_gui)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE vx_test_main)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE
    VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(ARG_XVFB)
    add_test(NAME ${ARG_NAME} COMMAND xvfb-run -a -s "-screen 0 1600x1200x24" $<TARGET_FILE:${ARG_NAME}>)
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()
