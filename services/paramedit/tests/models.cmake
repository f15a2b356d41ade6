# Tests of the array and table editors' data (rows and cells, both modes).
kiv_add_test(tst_arrayrows SOURCES tst_arrayrows.cpp editormodelfixture.h LIBS KivParamEditors KivTestSupport)
