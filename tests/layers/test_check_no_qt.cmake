# Holds check_no_qt.cmake to the include lines it must refuse and those it must let pass, each in
# a folder of its own. Run: cmake -DWORK=scratch-folder -P test_check_no_qt.cmake
set(check "${CMAKE_CURRENT_LIST_DIR}/check_no_qt.cmake")
# Each case: the line, then whether the check refuses it (1) or lets it pass (0).
set(cases
    "#include <QString>|1"
    "#  include <QDateTime>|1"
    "#include <QtCore>|1"
    "#include <QtCore/QLocale>|1"
    "#include <qglobal.h>|1"
    "#include \"QString\"|1"
    "	#include <QDebug>|1"
    "#include <queue>|0"
    "#include <string>|0"
    "#include \"link/Rozhrani.h\"|0"
    "// The names were QString once.|0"
    "std::string Nazev() const|0")
file(REMOVE_RECURSE "${WORK}")
set(failures "")
set(i 0)
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 line)
    list(GET parts 1 refused)
    math(EXPR i "${i} + 1")
    set(dir "${WORK}/case${i}")
    file(WRITE "${dir}/Soubor.h" "// A file to check.\n#pragma once\n${line}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DDIRS=${dir} -P ${check} RESULT_VARIABLE rc
                    OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(got 0)
    else()
        set(got 1)
    endif()
    if(NOT got EQUAL refused)
        string(APPEND failures "\n  '${line}': refused ${got}, expected ${refused}")
    endif()
endforeach()
# A folder without sources is an error, not a pass: a mistyped folder would check nothing.
file(MAKE_DIRECTORY "${WORK}/empty")
execute_process(COMMAND ${CMAKE_COMMAND} -DDIRS=${WORK}/empty -P ${check} RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
    string(APPEND failures "\n  a folder without sources passed")
endif()
file(REMOVE_RECURSE "${WORK}")
if(failures)
    message(FATAL_ERROR "check_no_qt.cmake:${failures}")
endif()
