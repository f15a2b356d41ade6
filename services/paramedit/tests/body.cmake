# Tests of what the body editors share.
kiv_add_test(tst_bodycommon SOURCES tst_bodycommon.cpp LIBS KivParamEditors KivTestSupport Qt6::Widgets LABELS database)
