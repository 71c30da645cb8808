# The Windows build's tests: core_tests.exe, run under wine by `make test-windows`
# (tests/windows/run.sh), which also compares velyra-cli.exe with the Linux one.
# GoogleTest from Debian's googletest sources, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

add_library(test_support STATIC support/TempWorkDir.cpp support/ProcessState.cpp support/LoadableRecordFiles.cpp
                                support/windows/ProcessState.cpp support/windows/RunCommand.cpp)
target_include_directories(test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_support PUBLIC GTest::gtest)

velyra_sources(CORE_FOLDER_TESTS cli events download storage security simulation devices wxUtility analysis export)
set(CORE_TESTS ${CORE_FOLDER_TESTS})
list(FILTER CORE_TESTS EXCLUDE REGEX "DialogTest\\.cpp$")
# Left out on Windows, each for its reason:
list(REMOVE_ITEM CORE_TESTS
  # they run velyra-cli through a POSIX shell; the Windows CLI is compared
  # with the Linux one by tests/windows/run.sh instead
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/AnalyseCliTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/CardCommandTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/CliConventionsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/CliTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/CrashConsistencyTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/DataCellCliTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/ProgramPasswordTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/RecordsCommandTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/ServiceVerbsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/cli/ZuzCliTest.cpp
  # the Windows build has no EDF+ and no PDF report, and no pdftotext or
  # BioSig to read outputs back with
  ${CMAKE_CURRENT_SOURCE_DIR}/export/EdfExportTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/export/CaseReportTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/storage/RepositoryInteropTest.cpp)
# Single tests that need what Windows lacks (zones named in TZ, POSIX file
# modes, file size limits, symbolic links, a POSIX shell) skip themselves with the reason.
add_executable(core_tests ${CORE_TESTS})
target_link_libraries(core_tests PRIVATE velyra_simulation velyra_devices velyra_core wx::base test_support
                                         GTest::gtest_main)
# Paths the tests read their data from, as wine sees this machine's files (drive Z: is /).
set(TEST_DEFINITIONS
  VELYRA_DATA_DIR="Z:${PROJECT_SOURCE_DIR}/data"
  VELYRA_TEST_DATA_DIR="Z:${PROJECT_SOURCE_DIR}/tests/data"
  VELYRA_RUN_DIR="Z:${VELYRA_RUN_DIR}")
target_compile_definitions(core_tests PRIVATE ${TEST_DEFINITIONS})
target_sources(core_tests PRIVATE fuzz/FuzzTargets.cpp fuzz/FileTargets.cpp fuzz/DeviceTargets.cpp
                                  fuzz/FuzzRegressionTest.cpp)
target_compile_definitions(core_tests PRIVATE VELYRA_FUZZ_REGRESSIONS="Z:${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions")
# The one shared-repository test that needs no server; libpq.dll and OpenSSL's
# DLLs beside the tests, as beside the programs.
target_sources(core_tests PRIVATE central/ConnectAttemptTest.cpp)
add_custom_command(TARGET core_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELYRA_WINDOWS_DLLS} $<TARGET_FILE_DIR:core_tests>)
