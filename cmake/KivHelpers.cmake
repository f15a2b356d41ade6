# Helpers shared by every folder of the project.

# Precompiled Qt headers, built once and reused by every target of the same kind.
# The header sets are small on purpose: what nearly every file includes.
add_library(kiv_pch_core STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(kiv_pch_core PUBLIC Qt6::Core Qt6::Sql)
target_precompile_headers(kiv_pch_core PRIVATE
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray>
  <QtCore/QVariant> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime>
  <QtCore/QFile> <QtCore/QDir> <QtCore/QDebug>
  <memory> <functional> <vector> <string>)

add_library(kiv_pch_widgets STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(kiv_pch_widgets PUBLIC Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
target_precompile_headers(kiv_pch_widgets PRIVATE
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray>
  <QtCore/QVariant> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime>
  <QtCore/QFile> <QtCore/QDir> <QtCore/QDebug>
  <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMainWindow> <QtGui/QAction>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QLayout>
  <memory> <functional> <vector> <string>)

# Reuses the precompiled headers that fit the target: widgets when it links Qt Widgets.
function(kiv_use_pch target)
  get_target_property(_type ${target} TYPE)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  if(_libs AND ("Qt6::Widgets" IN_LIST _libs OR "Qt::Widgets" IN_LIST _libs))
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
    target_precompile_headers(${target} REUSE_FROM kiv_pch_widgets)
  else()
    # The precompiled header was made with these modules' defines; a user must have them too.
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Sql)
    target_precompile_headers(${target} REUSE_FROM kiv_pch_core)
  endif()
endfunction()

# With KIV_TESTS off (an optimised build to run the system), tests and what only they
# use are built on request, not by default.
option(KIV_TESTS "Build the tests by default" ON)
function(kiv_test_only target)
  if(NOT KIV_TESTS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# Where `cmake --install` puts the program folder, under the prefix. The programs find their
# libraries beside them ($ORIGIN), wherever the folder lies.
set(KIV_INSTALL_DIR lib/kiv CACHE STRING "The program folder under the install prefix")
# Two install components: "loadserver", the load server with its programs and what they load
# (a server machine installs only it: `cmake --install ... --component loadserver`), and
# "host", the desktop host and its modules, which needs the first beside it.
set(KIV_LOADSERVER_PARTS PlatformRtl PlatformWin PlatformData PlatformCom KivDatabase ZavRes ZavComponents_009 SheenControls
    KivLoadServer KivLoadServerApplet kivagent kivdbinstall)
function(kiv_install_target name kind)
  set(_component host)
  if(name IN_LIST KIV_LOADSERVER_PARTS)
    set(_component loadserver)
  endif()
  install(TARGETS ${name} ${kind} DESTINATION ${KIV_INSTALL_DIR} COMPONENT ${_component})
endfunction()

# kiv_add_library(NAME [SHARED|STATIC|MODULE] [NO_INSTALL] SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
# A library named without the "lib" prefix, built into the program folder; a shared or
# module one is installed into it too, unless NO_INSTALL.
# Shared and module libraries export only what their headers mark for export.
function(kiv_add_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC;MODULE;NO_PCH;NO_INSTALL" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  set(_kind SHARED)
  if(ARG_STATIC)
    set(_kind STATIC)
  elseif(ARG_MODULE)
    set(_kind MODULE)
  endif()
  add_library(${name} ${_kind} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PUBLIC ${ARG_PUBLIC_LIBS})
  if(NOT ARG_NO_PCH)
    kiv_use_pch(${name})
  endif()
  if(NOT ARG_STATIC AND NOT ARG_NO_INSTALL)
    kiv_install_target(${name} LIBRARY)
  endif()
endfunction()

# kiv_add_module(NAME SOURCES ... [LIBS ...]): a service module or other library the
# system loads by file name (KivTerminal.so, GridDialogs.so).
function(kiv_add_module name)
  kiv_add_library(${name} SHARED ${ARGN})
endfunction()

# kiv_add_test_module(NAME SOURCES ... [LIBS ...]): a module only tests load. It is built
# into KIV_TEST_MODULE_DIR, outside the program folder, so that the host never offers it
# for registration; a test copies it into a program folder of its own.
function(kiv_add_test_module name)
  kiv_add_library(${name} SHARED NO_INSTALL ${ARGN})
  kiv_test_only(${name})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KIV_TEST_MODULE_DIR})
endfunction()

# kiv_add_program(NAME [NO_INSTALL] SOURCES ... [LIBS ...]): a program in the program
# folder, installed into it unless NO_INSTALL (a tool of the build).
function(kiv_add_program name)
  cmake_parse_arguments(ARG "NO_PCH;NO_INSTALL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_NO_PCH)
    kiv_use_pch(${name})
  endif()
  if(NOT ARG_NO_INSTALL)
    kiv_install_target(${name} RUNTIME)
  endif()
endfunction()

# kiv_add_bench(NAME SOURCES ... [LIBS ...]): a benchmark program. Built beside the tests,
# outside the program folder, so that operators never see it there and nothing installs it.
function(kiv_add_bench name)
  kiv_add_program(${name} NO_INSTALL ${ARGN})
  kiv_test_only(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KIV_TEST_BIN_DIR})
endfunction()

# kiv_add_test(NAME SOURCES ... [LIBS ...] [ENV VAR=value ...] [LABELS ...])
# A Qt Test executable run by CTest on the offscreen platform, with the program
# folder as its working directory so it finds modules and data as the programs do.
function(kiv_add_test name)
  cmake_parse_arguments(ARG "NO_PCH" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kiv_test_only(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KIV_TEST_BIN_DIR})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    KIV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KIV_CURRENT_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    KIV_BIN_DIR="${KIV_BIN_DIR}"
    KIV_TEST_MODULE_DIR="${KIV_TEST_MODULE_DIR}")
  if(NOT ARG_NO_PCH)
    kiv_use_pch(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${KIV_BIN_DIR})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}"
    TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# kiv_copy_data(SOURCE_DIR DEST_SUBDIR): copies a data folder (Res, Data, Plugins...)
# into the program folder at build time, keeping it current.
function(kiv_copy_data target source dest)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${KIV_BIN_DIR}/${dest}
    COMMENT "Copying ${dest} into the program folder")
endfunction()

# kiv_target_resources(target DESCRIPTION file): resources in the module file's .rsrc section.
include(${CMAKE_SOURCE_DIR}/tools/rsrc/KivResources.cmake)

# kiv_skip_without_designer(WHAT): leaves the calling CMakeLists.txt, with a note, where
# Qt's designer development files (qt6-tools-dev) are not installed. A macro, so that its
# return() leaves the caller's file.
macro(kiv_skip_without_designer what)
  find_package(Qt6 6.4 QUIET COMPONENTS Designer UiPlugin)
  if(NOT Qt6Designer_FOUND OR NOT Qt6UiPlugin_FOUND)
    message(STATUS "${what}: Qt Designer development files not found, plugin not built")
    return()
  endif()
endmacro()

# kiv_add_designer_plugin(NAME SOURCES ... [LIBS ...]): a Qt Designer plugin, put in the
# program folder's "designer" folder, where Designer looks for its plugins.
function(kiv_add_designer_plugin name)
  kiv_add_library(${name} MODULE NO_INSTALL ${ARGN})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KIV_BIN_DIR}/designer)
endfunction()
