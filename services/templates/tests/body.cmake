# Tests of the template body editor.
kiv_add_test(tst_templatebody SOURCES tst_templatebody.cpp LIBS KivTemplateForms KivTestSupport Qt6::Widgets LABELS database)
target_include_directories(tst_templatebody PRIVATE ${_fw_support})
