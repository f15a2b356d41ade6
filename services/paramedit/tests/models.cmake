# Tests of the array and table editors' data (rows and cells, both modes).
kiv_add_test(tst_arrayrows SOURCES tst_arrayrows.cpp editormodelfixture.h LIBS KivParamEditors KivTestSupport)
kiv_add_test(tst_tablecells SOURCES tst_tablecells.cpp editormodelfixture.h LIBS KivParamEditors KivTestSupport)
