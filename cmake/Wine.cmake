# Windows tests run under Wine: ctest starts every test executable through
# build-dir/qm-wine, which uses a scratch prefix inside the build folder. The
# fixture "wine" starts one persistent wineserver (and an Xvfb for tests that
# open windows) before the first test and stops both after the last.
include(GoogleTest)

find_program(QM_WINE NAMES wine wine64 wine-stable PATHS /usr/lib/wine)
find_program(QM_WINESERVER NAMES wineserver wineserver64 wineserver-stable PATHS /usr/lib/wine)
find_program(QM_XVFB Xvfb)
if(NOT QM_WINE OR NOT QM_WINESERVER)
  message(FATAL_ERROR "the Windows tests need wine and wineserver (install wine64)")
endif()

set(QM_WINE_STATE ${PROJECT_BINARY_DIR}/wine)
set(QM_WINEPREFIX ${QM_WINE_STATE}/prefix)
set(QM_WINE_SCREENSHOTS ${PROJECT_BINARY_DIR}/screenshots)
if(NOT QM_XVFB)
  set(QM_XVFB "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/qm-wine.sh.in ${PROJECT_BINARY_DIR}/qm-wine
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
set(QM_WINE_RUN ${PROJECT_BINARY_DIR}/qm-wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QM_WINE_RUN})

# Adds the fixture's two tests once, in the directory of the first caller.
function(qm_wine_fixture)
  get_property(done GLOBAL PROPERTY QM_WINE_FIXTURE_DONE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY QM_WINE_FIXTURE_DONE TRUE)
  add_test(NAME wine.start COMMAND ${QM_WINE_RUN} --start)
  add_test(NAME wine.stop COMMAND ${QM_WINE_RUN} --stop)
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120 LABELS wine)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60 LABELS wine)
endfunction()

# The tests of one GoogleTest executable, listed and run under Wine at test
# time (never at build time). A case that hangs (a modal box nobody closes)
# fails after five minutes instead of holding the whole run.
function(qm_wine_gtest target)
  cmake_parse_arguments(arg "" "" "PROPERTIES" ${ARGN})
  qm_wine_fixture()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    ${arg_UNPARSED_ARGUMENTS}
    PROPERTIES FIXTURES_REQUIRED wine LABELS wine TIMEOUT 300 ${arg_PROPERTIES})
endfunction()
