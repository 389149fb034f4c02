# Precompiled headers. Nearly every file of the suite includes Qt's and the standard
# library's headers, and the tests GoogleTest's; parsing them again for each of some three
# hundred files was most of a first build. They are precompiled once per tier and every
# target reuses its tier's header (REUSE_FROM):
#   core     Qt Core and the standard library (the core libraries, signctl, fuzz targets)
#   gui      core and Qt Gui (pictures, fonts, the player)
#   widgets  gui and Qt Widgets (common/ui, the programs' windows)
#   and the same three with GoogleTest for the test suites.
# A target takes the tier of what it links, so a core library still cannot use widgets:
# its link line is what keeps the levels apart. Include what you use all the same; a build
# with -DSIGNSUITE_PCH=OFF shows a missing include.
#
# Include this file after every target is defined.

option(SIGNSUITE_PCH "Share precompiled Qt, standard library and GoogleTest headers" ON)
if(NOT SIGNSUITE_PCH)
  return()
endif()

set(_pch_core
  <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <optional> <string>
  <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QRegularExpression> <QSaveFile> <QString> <QStringList> <QTextStream> <QTimer>)
set(_pch_gui ${_pch_core} <QColor> <QFont> <QImage> <QPainter> <QGuiApplication>)
set(_pch_widgets ${_pch_gui}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout>
  <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMenuBar> <QPushButton> <QSpinBox>
  <QStatusBar> <QToolButton> <QVBoxLayout> <QWidget>)
set(_pch_test <gtest/gtest.h> <QTemporaryDir>)

set(_pch_source ${CMAKE_BINARY_DIR}/suite_pch.cpp)
# Written only when it changes, so that configuring again rebuilds nothing.
file(CONFIGURE OUTPUT ${_pch_source} CONTENT "// The precompiled header's own translation unit.\n")

# suite_pch_<tier>: a small object library that makes the tier's header.
function(_suite_pch_host tier headers)
  set(host suite_pch_${tier})
  add_library(${host} OBJECT ${_pch_source})
  target_link_libraries(${host} PRIVATE suite_common_cfg ${ARGN})
  target_precompile_headers(${host} PRIVATE ${headers})
  set_target_properties(${host} PROPERTIES AUTOMOC OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without a time stamp the header is the same each time it is made, and ccache can
    # take the files compiled with it from the cache.
    target_compile_options(${host} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

find_package(GTest QUIET)
_suite_pch_host(core "${_pch_core}" Qt6::Core)
_suite_pch_host(gui "${_pch_gui}" Qt6::Gui)
_suite_pch_host(widgets "${_pch_widgets}" Qt6::Widgets)
if(TARGET GTest::gtest)
  _suite_pch_host(test_core "${_pch_core};${_pch_test}" Qt6::Core GTest::gtest)
  _suite_pch_host(test_gui "${_pch_gui};${_pch_test}" Qt6::Gui GTest::gtest)
  _suite_pch_host(test_widgets "${_pch_widgets};${_pch_test}" Qt6::Widgets GTest::gtest)
  foreach(tier core gui widgets)
    target_compile_options(suite_pch_test_${tier} PRIVATE ${SUITE_TEST_COMPILE_OPTIONS})
  endforeach()
endif()

# Every library a target links, directly or through others (targets only).
function(_suite_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(real ${t} ALIASED_TARGET)
    if(real)
      set(t ${real})
    endif()
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l IN LISTS links)
      # $<LINK_ONLY:x> and similar wrappers name a library all the same.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" l "${l}")
      if(TARGET ${l})
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_suite_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _suite_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

_suite_targets_in(${CMAKE_SOURCE_DIR} _suite_all_targets)
foreach(t IN LISTS _suite_all_targets)
  get_target_property(type ${t} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" OR
     t MATCHES "^suite_pch_")
    continue()
  endif()
  _suite_link_closure(${t} closure)
  # Only targets with the suite's own flags can read a header made with them.
  if(NOT suite_common_cfg IN_LIST closure)
    continue()
  endif()
  get_target_property(own ${t} PRECOMPILE_HEADERS)
  if(own)
    continue()
  endif()
  # The headers are Qt's: a target without Qt has neither their folders nor Qt's flags.
  if(NOT Qt6::Core IN_LIST closure)
    continue()
  endif()
  if(Qt6::Widgets IN_LIST closure)
    set(tier widgets)
  elseif(Qt6::Gui IN_LIST closure)
    set(tier gui)
  else()
    set(tier core)
  endif()
  if(TARGET suite_pch_test_${tier} AND GTest::gtest IN_LIST closure)
    set(tier test_${tier})
    # The header is made at the tests' level; a target reading it must compile at it too.
    target_compile_options(${t} PRIVATE ${SUITE_TEST_COMPILE_OPTIONS})
  endif()
  target_precompile_headers(${t} REUSE_FROM suite_pch_${tier})
endforeach()
