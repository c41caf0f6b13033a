# zel_headers(TARGET SCOPE FOLDER...): lets TARGET include "FOLDER/header.h" for the given
# top-level folders, and with PUBLIC whoever links TARGET too. Each folder is reached through an
# include root of its own in the build tree that holds only a link to the folder, so that a target
# sees the headers of its own folder and of the libraries it links, and no others: a layer that
# reaches past its links gets "no such file".
function(zel_headers target scope)
  foreach(folder ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(MAKE_DIRECTORY ${root})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()

# zel_core_part(NAME SOURCES... [LINKS ...]): the subsystem of the core library in this folder. It
# exposes its own headers; the layers it builds on are its LINKS.
function(zel_core_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  zel_headers(${name} PUBLIC ${folder})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The user's settings folder of every test: one that no test writes to, so that no test reads or
# changes the settings of whoever runs it. A test that needs settings makes a folder of its own.
set(ZEL_TEST_SETTINGS "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/tests/no-settings")

# zel_add_test(NAME SOURCES... [LINKS ...] [ENVIRONMENT NAME=value...]): a GoogleTest program
# registered with CTest. With an environment the program is one CTest test run in it (the
# discovered tests cannot carry a list of variables).
function(zel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zel_headers(${name} PRIVATE tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(ARG_ENVIRONMENT)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${name}
                         ENVIRONMENT "${ZEL_TEST_SETTINGS};${ARG_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${name} ENVIRONMENT ${ZEL_TEST_SETTINGS})
  endif()
endfunction()

# zel_add_qt_test(NAME SOURCES... [LINKS ...]): a Qt Test program run by CTest without a display,
# labelled with the folder it tests.
function(zel_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  zel_headers(${name} PRIVATE tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
  set_tests_properties(${name} PROPERTIES LABELS ${folder}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ZEL_TEST_SETTINGS}")
endfunction()
