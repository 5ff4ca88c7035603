# Helpers shared by the subsystem folders.

# Warnings on for our own code; third-party headers are included as system headers.
set(VX_WARNING_FLAGS -Wall -Wextra)

# Adds a subsystem folder once it has code.
macro(vx_add_layer dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# vx_unity_build(<target> <sources...>)
# Compiles the target's files eight at a time (a unity build). Most of a file's compile time goes
# to the headers of Qt, GoogleTest and the libraries below: the test programs' files take about
# a third of the processor time they take one by one (precompiled headers of the same set cost
# more than they saved). Two files of which one declares a file-level name the other declares
# otherwise never share a batch (scripts/unity-clashes.py makes the batches, run again whenever
# one of the files changes), so that no call silently takes another file's overload.
option(VX_UNITY "Compile the libraries and the test programs in batches" ON)
function(vx_unity_build target)
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.(cpp|c)$")
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes the files of a batch for headers and warns of classes in an anonymous namespace.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/unity-clashes.py ${sources}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE batches RESULT_VARIABLE clashes_rc)
  if(NOT clashes_rc EQUAL 0)
    message(FATAL_ERROR "scripts/unity-clashes.py failed on the sources of ${target}")
  endif()
  # "<batch>=<path>" for each batched file; a file in no batch compiles on its own
  foreach(entry IN LISTS batches)
    if(entry MATCHES "^([0-9]+)=(.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(GLOB helpers ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_SOURCE_DIR}/tests/common/*.h)
  foreach(source IN LISTS sources helpers)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endforeach()
endfunction()

# vx_tool_from(<name> <out var>)
# The programs the build runs on our own sources (pictures, the sample job, the built-in profiles,
# the manuals) read nothing from outside. With VX_TOOLS_FROM, the folder of another build of this
# tree (test.sh gives its sanitizer build the Release build's), such a program is taken from there
# rather than compiled and run once more under the sanitizers: <out var> is TRUE and <name> names
# that build's program. Otherwise <out var> is FALSE and the caller builds the program.
set(VX_TOOLS_FROM "" CACHE PATH "A build folder of this tree whose build-time programs this build runs")
function(vx_tool_from name out)
  if(NOT VX_TOOLS_FROM)
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  find_program(VX_TOOL_${name} ${name} PATHS ${VX_TOOLS_FROM}/bin ${VX_TOOLS_FROM}/tools NO_DEFAULT_PATH NO_CACHE)
  if(NOT VX_TOOL_${name})
    message(FATAL_ERROR "VX_TOOLS_FROM: no ${name} in ${VX_TOOLS_FROM}/bin or ${VX_TOOLS_FROM}/tools (build it there first)")
  endif()
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${VX_TOOL_${name}})
  set(${out} TRUE PARENT_SCOPE)
endfunction()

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
  # The libraries too: even at full optimisation the headers take most of a file's compile time.
  if(VX_UNITY)
    vx_unity_build(${name} ${sources})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
  # The forms' generated headers (ui_*.h) are public: a class may derive from its form.
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src
    ${CMAKE_BINARY_DIR}/generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
  target_compile_options(${name} PRIVATE ${VX_WARNING_FLAGS})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# vx_test_suite(<folder> LIBS <libs...> [GUI] [OWNAPP] [XVFB] [DBUS] [OPTIMIZED] [OWNRUNS] [EACHCASE]
#               [NAME <name>] [SOURCES <files...>] [SHARDS <n>] [ALONE <cases...>] [ENVIRONMENT <var=value...>])
# One GoogleTest program per tested folder, made of every test_*.cpp in the calling folder.
# Each program run has HOME, XDG_* (the system's data folders too) and TMPDIR pointed at a fresh
# private folder, with fixed fonts, locale and desktop (see tests/common/vx_private_home.h), so no
# test touches the real home folder or sees what the machine has installed.
#   GUI : the program gets a QApplication (widgets) instead of a QCoreApplication
#   OWNAPP: no application object is made; each test makes its own (vx_Application)
#   XVFB: the program runs on a virtual X display of its own (Qt Quick needs OpenGL; the offscreen
#         platform has none)
#   DBUS: as XVFB, on a private session bus of its own (dbus-run-session with
#         tests/common/private-session-bus.conf: no service is started on demand); the desktop
#         services (QDesktopServices) need a real platform plugin, not offscreen
#   OPTIMIZED: the program's own code is compiled with optimisation in the Release build (its
#         fixtures compute much themselves, such as synthetic photographs of charts)
#   OWNRUNS: CTest runs the program only through entries the calling folder adds itself (in a
#         setting the program cannot make on its own, such as a secret store), not as a whole
#   EACHCASE: every case of the program runs in a CTest entry of its own, as if named in ALONE:
#         for programs of few cases that take long each (a whole program's road per case), so
#         that CTest spreads them over the cores however many there are, the longest beside the
#         rest. The cases are read from the sources' TEST and TEST_F lines (vx_test_cases) when
#         CMake configures, and a change to a source configures anew: new cases and files need
#         no edit here.
#   NAME/SOURCES: a second program of the folder from the given sources
#   SHARDS/ALONE/ENVIRONMENT: how CTest runs the program, see vx_test_run
function(vx_test_suite folder)
  cmake_parse_arguments(ARG "GUI;XVFB;OWNAPP;DBUS;OPTIMIZED;OWNRUNS;EACHCASE" "NAME;SHARDS"
    "LIBS;SOURCES;ALONE;ENVIRONMENT" ${ARGN})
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
  # own code (expectations, small fixtures) gains nothing from it that the runs would notice and
  # costs a third more compile time even at -O1. Programs whose fixtures compute much keep -O1.
  if(CMAKE_BUILD_TYPE STREQUAL "Release" OR VX_ASAN)
    if(ARG_OPTIMIZED)
      target_compile_options(${ARG_NAME} PRIVATE -O1)
    else()
      target_compile_options(${ARG_NAME} PRIVATE -O0)
    endif()
  endif()
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  if(VX_UNITY)
    vx_unity_build(${ARG_NAME} ${sources})
  endif()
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
  if(ARG_OWNRUNS)
    return()
  endif()
  set(display)
  if(ARG_XVFB)
    set(display XVFB)
  elseif(ARG_DBUS)
    set(display DBUS)
  endif()
  set(shards)
  if(ARG_SHARDS)
    set(shards SHARDS ${ARG_SHARDS})
  endif()
  if(ARG_EACHCASE)
    vx_test_cases(cases ${sources})
    list(APPEND ARG_ALONE ${cases})
    set(shards ONLYALONE)
  endif()
  vx_test_run(${ARG_NAME} ${ARG_NAME} ${display} ${shards} ALONE ${ARG_ALONE} ENVIRONMENT ${ARG_ENVIRONMENT})
endfunction()

# vx_test_cases(<out var> <sources...>)
# The GoogleTest cases the sources define ("Suite.Case", from the lines that begin with TEST( or
# TEST_F(), in their order, without the disabled ones (DISABLED_), which a case of the program
# may start in a child of its own. Cases of other kinds (parameterised, typed) stop CMake. CMake
# configures anew when one of the sources changes, so the list follows them.
function(vx_test_cases out)
  set(cases)
  set(word "[A-Za-z0-9_]+")
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT path MATCHES "\\.(c|cc|cpp|cxx)$")
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*(${word})[ \t]*,[ \t]*(${word})[ \t]*\\)")
        set(suite ${CMAKE_MATCH_2})
        set(name ${CMAKE_MATCH_3})
        if(NOT suite MATCHES "^DISABLED_" AND NOT name MATCHES "^DISABLED_")
          list(APPEND cases ${suite}.${name})
        endif()
      else()
        # a case left out would never run: a plain case, its suite and name on its first line
        message(FATAL_ERROR "vx_test_cases: ${path}: a case that cannot be listed: ${line}")
      endif()
    endforeach()
  endforeach()
  if(NOT cases)
    message(FATAL_ERROR "vx_test_cases: no case found in ${ARGN}")
  endif()
  set(${out} ${cases} PARENT_SCOPE)
endfunction()

# A virtual display for the window tests, of its own for each program run (see the script).
set(VX_WITH_DISPLAY ${CMAKE_SOURCE_DIR}/tests/common/with-display.sh)

# vx_test_run(<ctest name> <program> [XVFB|DBUS] [SHARDS <n>|ONLYALONE] [ALONE <cases...>] [FILTER <filter>]
#             [ENVIRONMENT <var=value...>] [COST <n>] [LABELS <labels...>])
# Runs a test program under CTest as whole programs rather than one process per case: a process
# costs a third of a second before the first case (Qt, fonts, the private folder), more than most
# cases take. SHARDS splits the program's cases into n runs that CTest spreads over the cores
# (GoogleTest's sharding: every n-th case, so slow cases spread and new ones land somewhere).
# ALONE names cases (gtest filters) that run in entries of their own under their own names: the
# slow ones, so that they start early beside the rest instead of lengthening a shard, and any
# that need a process to themselves; the shards leave them out. The cases of one program run in
# the order they are linked, which the batches of a unity build change: a case must not depend on
# what another left behind (an environment variable, a stored setting) or run alone. FILTER narrows the whole run.
# ONLYALONE: the cases named in ALONE are all there is to run (no run of the rest).
# A program on a virtual display gets its own display per run, so window tests run side by side.
# In a sanitizer build (VX_ASAN) the runs of the programs in VX_SANITIZER_SUITES (tests/CMakeLists.txt)
# get the label "sanitizer" and the sanitizers' options, without the cases VX_SANITIZER_SKIP_<program> names.
function(vx_test_run name program)
  cmake_parse_arguments(ARG "XVFB;DBUS;ONLYALONE" "SHARDS;FILTER;COST" "ALONE;ENVIRONMENT;LABELS" ${ARGN})
  set(prefix)
  set(env ${ARG_ENVIRONMENT})
  set(labels ${ARG_LABELS})
  set(skip)
  if(VX_ASAN AND program IN_LIST VX_SANITIZER_SUITES)
    set(asan ASAN_OPTIONS=detect_leaks=1:abort_on_error=1)
    if(program IN_LIST VX_SANITIZER_GUI_SUITES)
      string(APPEND asan :fast_unwind_on_malloc=0)
    endif()
    list(APPEND env ${asan} UBSAN_OPTIONS=print_stacktrace=1
      LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/common/lsan-qt-platform.supp)
    list(APPEND labels sanitizer)
    # the cases that read nothing from outside (VX_SANITIZER_SKIP_<program>, gtest patterns) are
    # left to the normal build: no entry of their own, and the shards leave them out
    set(skip ${VX_SANITIZER_SKIP_${program}})
    if(skip)
      set(kept)
      foreach(case IN LISTS ARG_ALONE)
        set(skipped FALSE)
        foreach(pattern IN LISTS skip)
          string(REPLACE "." "\\." regex "${pattern}")
          string(REPLACE "*" ".*" regex "${regex}")
          if(case MATCHES "^${regex}$")
            set(skipped TRUE)
          endif()
        endforeach()
        if(NOT skipped)
          list(APPEND kept ${case})
        endif()
      endforeach()
      set(ARG_ALONE ${kept})
    endif()
  endif()
  if(ARG_DBUS)
    set(prefix dbus-run-session --config-file=${CMAKE_SOURCE_DIR}/tests/common/private-session-bus.conf --
      ${VX_WITH_DISPLAY})
  elseif(ARG_XVFB)
    set(prefix ${VX_WITH_DISPLAY})
  endif()
  # A program without a private session bus reaches none: not the desktop's (its file manager,
  # keyring and accessibility services), nor one a library would start on its own.
  if(NOT ARG_DBUS AND NOT env MATCHES "DBUS_SESSION_BUS_ADDRESS=")
    list(APPEND env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vexa5-tests-have-no-session-bus)
  endif()
  if(ARG_XVFB OR ARG_DBUS)
    if(NOT env MATCHES "QT_QPA_PLATFORM=")
      list(APPEND env QT_QPA_PLATFORM=xcb)
    endif()
  elseif(NOT env MATCHES "QT_QPA_PLATFORM=")
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  if(ARG_ONLYALONE)
    set(ARG_SHARDS 0)
  elseif(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    # Window programs and their shards start first: they are the longest runs.
    if(ARG_XVFB OR ARG_DBUS)
      set(ARG_COST 20)
    else()
      set(ARG_COST 5)
    endif()
  endif()
  # The filter of the shards: the whole run's, without the cases that run alone.
  set(filter "${ARG_FILTER}")
  if(ARG_ALONE OR skip)
    string(REPLACE ";" ":" alone "${ARG_ALONE};${skip}")
    string(REGEX REPLACE "^:|:$" "" alone "${alone}")
    if(filter)
      set(filter "${filter}-${alone}")
    else()
      set(filter "-${alone}")
    endif()
  endif()
  set(filter_arg)
  if(filter)
    set(filter_arg "--gtest_filter=${filter}")
  endif()
  # Each run is the whole program's cases, so its time limit is a program's.
  set(runs)
  if(ARG_SHARDS GREATER 0)
    foreach(i RANGE 1 ${ARG_SHARDS})
      list(APPEND runs ${i})
    endforeach()
  endif()
  foreach(i IN LISTS runs)
    if(ARG_SHARDS EQUAL 1)
      set(test ${name})
      set(shard_env)
    else()
      set(test ${name}.${i}of${ARG_SHARDS})
      math(EXPR index "${i} - 1")
      set(shard_env GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${test} COMMAND ${prefix} $<TARGET_FILE:${program}> ${filter_arg})
    set_tests_properties(${test} PROPERTIES TIMEOUT 900 COST ${ARG_COST} ENVIRONMENT "${env};${shard_env}")
    if(labels)
      set_tests_properties(${test} PROPERTIES LABELS "${labels}")
    endif()
  endforeach()
  foreach(case IN LISTS ARG_ALONE)
    # A case runs under its own name; a group of cases ("Suite.*") under the program's.
    set(test ${case})
    if(case MATCHES "\\*")
      string(REPLACE ".*" "" test "${name}.${case}")
    endif()
    add_test(NAME ${test} COMMAND ${prefix} $<TARGET_FILE:${program}> --gtest_filter=${case})
    set_tests_properties(${test} PROPERTIES TIMEOUT 900 COST 50 ENVIRONMENT "${env}")
    if(labels)
      set_tests_properties(${test} PROPERTIES LABELS "${labels}")
    endif()
  endforeach()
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
