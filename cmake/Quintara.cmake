# quintara_library(NAME [DIR dir] DEPS ...): one static library from the .cpp
# files of one source folder. Folders only link the folders below them.
function(quintara_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${A_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/(.*_)?main\\.cpp$")
  if(NOT srcs)
    message(FATAL_ERROR "${name}: no source files in ${A_DIR}")
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# quintara_tests(NAME DIR dir DEPS ... [QT] [ENV VAR=value ...]
#                [ENV_MODIFY VAR=op:value ...]): one test program from the
# *_test.cpp files of a test folder. QT tests get a QApplication on the
# offscreen platform; ENV adds to the tests' environment and ENV_MODIFY
# changes variables the run already has (ENVIRONMENT_MODIFICATION).
function(quintara_tests name)
  cmake_parse_arguments(A "QT" "DIR" "DEPS;ENV;ENV_MODIFY" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(A_QT)
    target_link_libraries(${name} PRIVATE ${A_DEPS} test_support_qt)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} test_support)
  endif()
  # The fixture and program folders are compiled into test_support.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED media
    DISCOVERY_TIMEOUT 60)
  # Discovery flattens list-valued properties, so a fuller environment is
  # set on the discovered tests by a script CTest runs after discovery's own.
  if(A_ENV OR A_ENV_MODIFY)
    string(JOIN ";" environment "QT_QPA_PLATFORM=offscreen" ${A_ENV})
    string(JOIN ";" modify ${A_ENV_MODIFY})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
    file(WRITE ${script} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
                         "    ENVIRONMENT \"${environment}\" ENVIRONMENT_MODIFICATION \"${modify}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()
