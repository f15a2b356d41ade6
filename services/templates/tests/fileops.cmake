# Tests of a template's file operations.
kiv_add_test(tst_fileoperation SOURCES tst_fileoperation.cpp LIBS KivTemplateForms KivTestSupport Qt6::Widgets)
target_include_directories(tst_fileoperation PRIVATE ${_fw_support})
