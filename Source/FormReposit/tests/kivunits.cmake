# Tests of the layout, order, parameter, data-module, wait-window and diacritic units.
foreach(_unit kivbaseunit kivloadsavesini comformgfg diacriticmapper kivdatamodule gif_frm kivdlgbaseform kivmainbaseform selectbasefrm)
  kiv_add_test(tst_${_unit} SOURCES tests/tst_${_unit}.cpp
               LIBS FormReposit PlatformData PlatformWin Qt6::Widgets Qt6::Test)
  target_include_directories(tst_${_unit} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                             ${PROJECT_SOURCE_DIR}/platform/win/testing)
endforeach()
# The picker's mark commands run the shared forms library from the program folder.
add_dependencies(tst_selectbasefrm GridDialogs)
