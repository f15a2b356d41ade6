# Tests of the array and table editor windows.
kiv_add_test(tst_cellgrid SOURCES tst_cellgrid.cpp LIBS KivParamEditors Qt6::Widgets)
target_include_directories(tst_cellgrid PRIVATE ${_fw_support})

kiv_add_test(tst_celleditors SOURCES tst_celleditors.cpp LIBS KivParamEditors KivTestSupport Qt6::Widgets)
target_include_directories(tst_celleditors PRIVATE ${_fw_support})
