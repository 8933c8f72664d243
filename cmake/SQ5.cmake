# Small helpers shared by every folder's CMakeLists.txt.

find_program(SQ5_CCACHE ccache)
if(SQ5_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${SQ5_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${SQ5_CCACHE})
endif()

# sq5_unity(TARGET [BATCH n]): with SQ5_UNITY, the target's files are
# compiled in batches of n files, SQ5_UNITY_BATCH_SIZE when not given (see
# DESIGN.md, "Build and CI time").
function(sq5_unity target)
  cmake_parse_arguments(A "" "BATCH" "" ${ARGN})
  if(NOT A_BATCH)
    set(A_BATCH ${SQ5_UNITY_BATCH_SIZE})
  endif()
  if(SQ5_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${A_BATCH})
  endif()
endfunction()

# sq5_compile_alone(TARGET FILE ...): files of TARGET (in the calling
# folder) whose file-local helpers share a name with another file's of the
# same target; each is compiled on its own, outside the batches. Renaming
# the helpers lets a file leave the list.
function(sq5_compile_alone target)
  get_target_property(sources ${target} SOURCES)
  foreach(file IN LISTS ARGN)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    if(NOT path IN_LIST sources AND NOT file IN_LIST sources)
      message(FATAL_ERROR "sq5_compile_alone: ${file} is not a source of ${target}")
    endif()
    set_source_files_properties(${path} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# sq5_core_library(NAME DIR [DEPS ...])
# A static library from every *.cpp directly in DIR (not its subfolders).
# DEPS are exactly the libraries whose headers DIR includes.
function(sq5_core_library name dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT srcs)
    return()  # folder not begun yet
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  sq5_unity(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# sq5_qt_library(NAME DIR [DEPS ...]): the Qt shell of a folder (DIR/ui).
function(sq5_qt_library name dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.ui)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  sq5_unity(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${A_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
endfunction()

# The sanitizer options and the Qt platform of every test executable,
# compiled once (object libraries, so that nothing of them is dropped by
# the linker) and linked into each suite.
function(sq5_test_environment)
  if(TARGET sq5_test_environment)
    return()
  endif()
  add_library(sq5_test_environment OBJECT ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp)
  add_library(sq5_test_environment_qt OBJECT ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_compile_definitions(sq5_test_environment_qt PRIVATE SQ5_QT_TEST)
endfunction()

# sq5_test_suite(NAME SOURCES ... [LIBS ...] [QT] [COST seconds])
# One GoogleTest executable; every test in it is registered with ctest.
# QT suites run with the offscreen platform. LIBS are exactly the libraries
# whose headers the suite includes; sources of the product are never
# compiled into a suite. COST, the usual seconds of one of its tests, lets
# ctest start a suite of long tests first on a fresh build tree (after a
# run ctest orders by the times it measured).
function(sq5_test_suite name)
  cmake_parse_arguments(A "QT" "COST" "SOURCES;LIBS" ${ARGN})
  sq5_test_environment()
  if(A_QT)
    set(environment sq5_test_environment_qt)
  else()
    set(environment sq5_test_environment)
  endif()
  add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:${environment}>)
  if(SQ5_SANITIZE)
    # A suite's leak suppressions (for system libraries' own caches) reach
    # the sanitizer runtime only when the program exports them; the default
    # linker exports nothing the runtime refers to only weakly.
    target_link_options(${name} PRIVATE "LINKER:--export-dynamic-symbol=__lsan_default_suppressions")
    if(A_QT)
      # The font configuration's start, read with the leak check off (see
      # tests/support/test_environment.cpp).
      target_link_options(${name} PRIVATE "LINKER:--export-dynamic-symbol=FcInit")
    endif()
  endif()
  sq5_unity(${name} BATCH ${SQ5_TEST_UNITY_BATCH_SIZE})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SQ5_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SQ5_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    target_compile_definitions(${name} PRIVATE SQ5_QT_TEST)
  endif()
  # Sanitizer options and the Qt platform are set by test_environment.cpp.
  if(A_COST)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES COST ${A_COST})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
