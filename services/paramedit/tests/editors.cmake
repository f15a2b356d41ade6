# Tests of the array and table editor windows.
kiv_add_test(tst_cellgrid SOURCES tst_cellgrid.cpp LIBS KivParamEditors Qt6::Widgets)
target_include_directories(tst_cellgrid PRIVATE ${_fw_support})

kiv_add_test(tst_celleditors SOURCES tst_celleditors.cpp LIBS KivParamEditors KivTestSupport Qt6::Widgets)
target_include_directories(tst_celleditors PRIVATE ${_fw_support})
# Where an editor opens again is the window manager's business too: the place test runs
# on a virtual X server, with the window manager it starts there.
find_program(KIV_XVFB_RUN xvfb-run)
if(KIV_XVFB_RUN)
  add_test(NAME tst_celleditors_windowmanager
           COMMAND ${KIV_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:tst_celleditors> terminalGroupArrayKeepsItsPlace
           WORKING_DIRECTORY ${KIV_BIN_DIR})
  # Alone: xvfb-run -a started beside other virtual X servers can pick a display another
  # test took, and the window manager then frames nothing of ours.
  set_tests_properties(tst_celleditors_windowmanager PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300
                       RUN_SERIAL TRUE)
endif()
