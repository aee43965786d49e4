# Fails when a source file in the folders given includes a Qt header (the link layer and the
# drivers are built without Qt). Run: cmake -DDIRS="dir;dir" -P check_no_qt.cmake
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
# <QString>, <QtCore>, <QtCore/qstring.h>, <qglobal.h>, also in quotes.
set(qt_include "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z0-9_]*[>\"/]|q[a-z0-9_]*\\.h[>\"])")
set(found "")
orva_layer_sources(files "${DIRS}")
foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "${qt_include}")
    foreach(line IN LISTS lines)
        string(APPEND found "\n  ${f}: ${line}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Qt headers included where no Qt belongs:${found}")
endif()
