# Most of a from-scratch build goes to parsing the same Qt headers in every
# source: <QtTest> alone is over half of a test's compile time, and the
# generated main form is 600 KB. They are precompiled once per kind of
# target, in the holder targets below, and every other target reuses the
# kind it links (veltrix_precompile_headers, called once all targets exist).
# The kinds follow the Qt modules because Qt's headers test QT_GUI_LIB and
# QT_WIDGETS_LIB: a precompiled header is only valid where they are defined
# as they were when it was built.

set(veltrix_pch_core_headers
  <QByteArray> <QDebug> <QHash> <QList> <QMutex> <QObject> <QString> <QStringList> <QThread> <QTimer>
  <QVector>)
set(veltrix_pch_widget_headers
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QLabel> <QLineEdit> <QPushButton>
  <QRadioButton> <QSlider> <QTabWidget> <QWidget>)

# veltrix_pch_holder(NAME LIBS lib ... HEADERS header ...)
function(veltrix_pch_holder)
  cmake_parse_arguments(H "" "NAME" "LIBS;HEADERS" ${ARGN})
  add_library(${H_NAME} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pchholder.cpp)
  set_target_properties(${H_NAME} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${H_NAME} PRIVATE ${H_LIBS})
  target_precompile_headers(${H_NAME} PRIVATE ${H_HEADERS})
endfunction()

function(veltrix_pch_holders)
  set(core ${veltrix_pch_core_headers})
  set(widgets ${core} ${veltrix_pch_widget_headers})
  # The form's users include the generated header; it includes the widgets.
  set(form ${widgets} <ui_veltrixoptions.h>)
  veltrix_pch_holder(NAME veltrix_pch_core LIBS Qt5::Core HEADERS ${core})
  if(VELTRIX_FUZZ)
    return()
  endif()
  veltrix_pch_holder(NAME veltrix_pch_widgets LIBS Qt5::Widgets HEADERS ${widgets})
  veltrix_pch_holder(NAME veltrix_pch_form LIBS veltrix_form HEADERS ${form})
  if(VELTRIX_TESTS)
    veltrix_pch_holder(NAME veltrix_pch_test_core LIBS Qt5::Test HEADERS <QtTest> ${core})
    veltrix_pch_holder(NAME veltrix_pch_test_widgets LIBS Qt5::Test Qt5::Widgets HEADERS <QtTest> ${widgets})
    veltrix_pch_holder(NAME veltrix_pch_test_form LIBS Qt5::Test veltrix_form HEADERS <QtTest> ${form})
  endif()
endfunction()

# Sets VAR to whether LIB is among LIBS or what they link, transitively.
function(veltrix_links var lib)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending next)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" next "${next}")
    if(next STREQUAL lib)
      set(${var} ON PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${next} OR next IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${next})
    get_target_property(deps ${next} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  set(${var} OFF PARENT_SCOPE)
endfunction()

# The holder whose headers TARGET can reuse, in VAR; empty for none.
function(veltrix_pch_kind var target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(NOT libs)
    set(libs)
  endif()
  set(prefix veltrix_pch_)
  veltrix_links(test Qt5::Test ${libs})
  if(test)
    set(prefix veltrix_pch_test_)
  endif()
  veltrix_links(form veltrix_form ${libs})
  veltrix_links(widgets Qt5::Widgets ${libs})
  veltrix_links(core Qt5::Core ${libs})
  if(form)
    set(kind form)
  elseif(widgets)
    set(kind widgets)
  elseif(core)
    set(kind core)
  else()
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  if(TARGET ${prefix}${kind})
    set(${var} ${prefix}${kind} PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

# Every target of DIR and its subdirectories that compiles sources reuses
# its kind's headers; the form library itself is what the form's kind
# is made from.
function(veltrix_precompile_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$"
        OR target MATCHES "^veltrix_pch_" OR target STREQUAL veltrix_form)
      continue()
    endif()
    veltrix_pch_kind(holder ${target})
    if(holder)
      target_precompile_headers(${target} REUSE_FROM ${holder})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    veltrix_precompile_headers(${subdir})
  endforeach()
endfunction()
