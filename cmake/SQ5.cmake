# Small helpers shared by every folder's CMakeLists.txt.

find_program(SQ5_CCACHE ccache)
if(SQ5_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${SQ5_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${SQ5_CCACHE})
endif()

# All core (Qt-free) libraries register here so that tests, benchmarks and
# fuzz targets can link "everything core" without listing it.
set_property(GLOBAL PROPERTY SQ5_CORE_LIBS "")

# sq5_core_library(NAME DIR [DEPS ...])
# A static library from every *.cpp directly in DIR (not its subfolders).
function(sq5_core_library name dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT srcs)
    return()  # folder not begun yet
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY SQ5_CORE_LIBS ${name})
endfunction()

# sq5_qt_library(NAME DIR [DEPS ...]): the Qt shell of a folder (DIR/ui).
function(sq5_qt_library name dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.ui)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB hdrs CONFIGURE_DEPENDS ${dir}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${A_DEPS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  set_property(GLOBAL APPEND PROPERTY SQ5_QT_LIBS ${name})
endfunction()

# sq5_test_suite(NAME SOURCES ... [LIBS ...] [QT])
# One GoogleTest executable; every test in it is registered with ctest.
# QT suites run with the offscreen platform.
function(sq5_test_suite name)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SQ5_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SQ5_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    target_compile_definitions(${name} PRIVATE SQ5_QT_TEST)
  endif()
  # Sanitizer options and the Qt platform are set by test_environment.cpp.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
