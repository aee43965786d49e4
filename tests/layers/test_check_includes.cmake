# Holds check_includes.cmake to the include lines it must refuse and those it must let pass, each
# in a folder of its own. Run: cmake -DWORK=scratch-folder -P test_check_includes.cmake
set(check "${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake")
# Each case: the line, the headers refused (folders end in a slash; "," between them), then
# whether the check refuses the line (1) or lets it pass (0).
set(above "drivers/,link/Engine.h")
set(cases
    "#include \"drivers/Uusb7730.h\"|${above}|1"
    "#include <drivers/Upci7730.h>|${above}|1"
    "  #  include \"drivers/Upci7734u.h\"|${above}|1"
    "#include \"../drivers/Upci7734u.h\"|${above}|1"
    "#include \"./../drivers/ComLink.h\"|${above}|1"
    "#include \"link/Engine.h\"|${above}|1"
    "#include \"../link/Engine.h\"|${above}|1"
    "#include \"link/Engine.h\"|drivers/|0"
    "#include \"drivers/Ucom730.h\"|drivers/|1"
    "#include \"link/EngineStav.h\"|${above}|0"
    "#include \"link/Rozhrani.h\"|${above}|0"
    "#include \"link/Driver.h\"|${above}|0"
    "#include \"sim/drivers/Pci.h\"|${above}|0"
    "#include \"olddrivers/Ucom730.h\"|${above}|0"
    "#include <string>|${above}|0"
    "// #include \"drivers/Uusb7730.h\"|${above}|0"
    "// The modules were listed through drivers/Uusb7730.h once.|${above}|0")
file(REMOVE_RECURSE "${WORK}")
set(failures "")
set(i 0)
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 line)
    list(GET parts 1 forbidden)
    list(GET parts 2 refused)
    string(REPLACE "," ";" forbidden "${forbidden}")
    math(EXPR i "${i} + 1")
    set(dir "${WORK}/case${i}")
    file(WRITE "${dir}/Soubor.cpp" "// A file to check.\n${line}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -DDIRS=${dir} "-DFORBIDDEN=${forbidden}" -P ${check}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(got 0)
    else()
        set(got 1)
    endif()
    if(NOT got EQUAL refused)
        string(APPEND failures "\n  '${line}' against ${forbidden}: refused ${got}, expected ${refused}")
    endif()
endforeach()
# Every folder given is checked, not only the first.
file(WRITE "${WORK}/clean/Cisty.h" "// A file to check.\n#pragma once\n#include \"link/Linka.h\"\n")
file(WRITE "${WORK}/dirty/sub/Spatny.h" "// A file to check.\n#include \"drivers/Uusb7730.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} "-DDIRS=${WORK}/clean;${WORK}/dirty" -DFORBIDDEN=drivers/
                        -P ${check} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
    string(APPEND failures "\n  a refused include in the second folder's subfolder passed")
endif()
# A folder without sources is an error, not a pass: a mistyped folder would check nothing.
file(MAKE_DIRECTORY "${WORK}/empty")
execute_process(COMMAND ${CMAKE_COMMAND} -DDIRS=${WORK}/empty -DFORBIDDEN=drivers/ -P ${check}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
    string(APPEND failures "\n  a folder without sources passed")
endif()
file(REMOVE_RECURSE "${WORK}")
if(failures)
    message(FATAL_ERROR "check_includes.cmake:${failures}")
endif()
