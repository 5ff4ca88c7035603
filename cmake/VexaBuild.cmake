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
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  # fuzz/ holds fuzzing entry points, tools/ host programs run at build time.
  list(FILTER sources EXCLUDE REGEX "/(fuzz|tools)/")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT compiled)
    # A subsystem whose code has not landed yet, or that so far only declares records: a
    # header-only placeholder, so that the libraries above it can already name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
    if(ARG_LIBS)
      target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${sources} ${ARG_QRC})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
  # The forms' generated headers (ui_*.h) are public: a class may derive from its form.
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src
    ${CMAKE_BINARY_DIR}/generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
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
#   OWNAPP: no application object is made; each test makes its own (vx_Application)
#   XVFB: the program runs under xvfb-run (Qt Quick needs OpenGL; the offscreen platform has none)
#   DBUS: the program runs under xvfb-run on a private session bus of its own (dbus-run-session
#         with tests/common/private-session-bus.conf: no service is started on demand); the
#         desktop services (QDesktopServices) need a real platform plugin, not offscreen
#   NAME/SOURCES: a second program of the folder from the given sources
# A virtual display for the window tests. Without -noreset the server resets whenever its last
# client leaves, and a program that opens the display again right then (a second application
# object in one test program) is refused.
set(VX_XVFB_RUN xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")

function(vx_test_suite folder)
  cmake_parse_arguments(ARG "GUI;XVFB;OWNAPP;DBUS" "NAME" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME tests_${folder})
  endif()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  endif()
  add_executable(${ARG_NAME} ${sources})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON AUTORCC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_compile_options(${ARG_NAME} PRIVATE ${VX_WARNING_FLAGS})
  # The code under test is built with the full optimisation of its build; the test programs'
  # own code (expectations, small fixtures) gains little from it and costs most of the build.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${ARG_NAME} PRIVATE -O1)
  endif()
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  add_dependencies(${ARG_NAME} vx_test_resources)
  if(ARG_OWNAPP)
    target_link_libraries(${ARG_NAME} PRIVATE vx_test_main_ownapp)
  elseif(ARG_GUI OR ARG_XVFB OR ARG_DBUS)
    target_link_libraries(${ARG_NAME} PRIVATE vx_test_main_gui)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE vx_test_main)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} Qt5::Test GTest::gtest GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE
    VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(ARG_XVFB)
    add_test(NAME ${ARG_NAME} COMMAND ${VX_XVFB_RUN} $<TARGET_FILE:${ARG_NAME}>)
    # xvfb-run -a picks a free display number by trying; two starting at the same moment can pick
    # the same one. The programs on a virtual display run one after the other. Such a program runs
    # all its window tests in one process, so its time limit is the whole program's.
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 900 ENVIRONMENT "QT_QPA_PLATFORM=xcb"
      RESOURCE_LOCK xvfb)
  elseif(ARG_DBUS)
    add_test(NAME ${ARG_NAME} COMMAND dbus-run-session
      --config-file=${CMAKE_SOURCE_DIR}/tests/common/private-session-bus.conf --
      ${VX_XVFB_RUN} $<TARGET_FILE:${ARG_NAME}>)
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 900 ENVIRONMENT "QT_QPA_PLATFORM=xcb"
      RESOURCE_LOCK xvfb)
  else()
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()

# vx_add_resources(<dir> <target>)
# Fills a resource folder (share/vexa5 of the program, or of the test programs) with the product
# translations compiled from src/app/translations and the Qt translations of the languages we
# ship, as the application object looks them up there.
function(vx_add_resources dir target)
  file(GLOB ts_files ${CMAKE_SOURCE_DIR}/src/app/translations/vexa_*.ts)
  set(outputs)
  foreach(ts IN LISTS ts_files)
    get_filename_component(base ${ts} NAME_WE)
    set(qm ${dir}/${base}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND Qt5::lrelease -silent ${ts} -qm ${qm}
      DEPENDS ${ts} VERBATIM)
    list(APPEND outputs ${qm})
    string(REGEX REPLACE "^vexa_" "" lang ${base})
    if(NOT lang STREQUAL "en")
      get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
      execute_process(COMMAND ${qmake} -query QT_INSTALL_TRANSLATIONS OUTPUT_VARIABLE qt_tr
        OUTPUT_STRIP_TRAILING_WHITESPACE)
      foreach(module qtbase qtdeclarative qtquickcontrols)
        if(EXISTS ${qt_tr}/${module}_${lang}.qm)
          add_custom_command(OUTPUT ${dir}/${module}_${lang}.qm
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${CMAKE_COMMAND} -E copy ${qt_tr}/${module}_${lang}.qm ${dir}/
            DEPENDS ${qt_tr}/${module}_${lang}.qm VERBATIM)
          list(APPEND outputs ${dir}/${module}_${lang}.qm)
        endif()
      endforeach()
    endif()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# vx_picture_resource(<name> <cpp_var> <svgs...>)
# Renders each SVG source with vx_render_pictures ("a.svg" becomes the PNG "a.png", "a.jpg.svg" the
# JPEG "a.jpg") and compiles the pictures into the resource <name>, each under the name of the
# folder its source lies in (".../images/a.svg" is ":/images/a.png"). A static library registers
# it with Q_INIT_RESOURCE(<name>); <cpp_var> receives the generated source to build into it.
function(vx_picture_resource name cpp_var)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(outputs)
  set(args)
  set(qrc "<RCC>\n  <qresource prefix=\"/\">\n")
  foreach(svg IN LISTS ARGN)
    get_filename_component(folder ${svg} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    get_filename_component(base ${svg} NAME_WLE)
    if(NOT base MATCHES "\\.jpg$")
      string(APPEND base ".png")
    endif()
    list(APPEND args ${svg} ${dir}/${folder}/${base})
    list(APPEND outputs ${dir}/${folder}/${base})
    string(APPEND qrc "    <file>${folder}/${base}</file>\n")
  endforeach()
  string(APPEND qrc "  </qresource>\n</RCC>\n")
  add_custom_command(OUTPUT ${outputs}
    COMMAND vx_render_pictures ${args}
    DEPENDS vx_render_pictures ${ARGN}
    COMMENT "Rendering the pictures of ${name}" VERBATIM)
  file(GENERATE OUTPUT ${dir}/${name}.qrc CONTENT "${qrc}")
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt5::rcc --name ${name} -o ${cpp} ${dir}/${name}.qrc
    DEPENDS ${outputs} ${dir}/${name}.qrc
    WORKING_DIRECTORY ${dir}
    COMMENT "Compiling the pictures of ${name} into resources" VERBATIM)
  set_source_files_properties(${cpp} PROPERTIES GENERATED TRUE SKIP_AUTOGEN ON)
  set(${cpp_var} ${cpp} PARENT_SCOPE)
endfunction()

# vx_fuzz_target(<name> <source> LIBS <libs...>)
# A libFuzzer program over outside input, built only with VX_FUZZ=ON in a clang build configured
# with -fsanitize=fuzzer-no-link,address,undefined (scripts/fuzz.sh does both). The program lands
# in <build>/fuzz/.
function(vx_fuzz_target name source)
  if(NOT VX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${VX_WARNING_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
