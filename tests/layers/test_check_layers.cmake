# Holds check_layers.cmake to the include lines it must refuse and those it must let pass, each in
# a source tree of its own. Run: cmake -DWORK=scratch-folder -P test_check_layers.cmake
set(check "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake")
set(folders platform link drivers data converters cli ui)
# Each case: the file (from the source root), the line in it, then whether the check refuses the
# tree (1) or lets it pass (0).
set(cases
    # Down, or within the folder: allowed.
    "link/Engine.h|#include \"platform/Transport.h\"|0"
    "drivers/ComLink.h|#include \"link/Engine.h\"|0"
    "converters/Volby.cpp|#include \"platform/D2xx.h\"|0"
    "ui/Hlavni.cpp|#include \"converters/Flotila.h\"|0"
    "cli/Cli.cpp|#include \"cli/Napoveda.h\"|0"
    "link/Popis.cpp|#include \"Popis.h\"|0"
    "platform/SerialPort.h|#include <string>|0"
    # Up: refused, however it is spelt.
    "platform/SerialPort.h|#include \"link/Transport.h\"|1"
    "platform/SerialPort.h|#include <link/Transport.h>|1"
    "platform/SerialPort.h|  #  include \"../link/Transport.h\"|1"
    "link/Engine.cpp|#include \"./../drivers/ComLink.h\"|1"
    "drivers/Rozhrani.cpp|#include \"data/Dekl.h\"|1"
    "data/Dekl.h|#include \"converters/Spojeni.h\"|1"
    "converters/Spojeni.cpp|#include \"cli/Cli.h\"|1"
    "platform/Paths.cpp|#include \"ui/Hlavni.h\"|1"
    # cli/ and ui/ stand side by side: neither includes the other.
    "cli/Cli.cpp|#include \"ui/Hlavni.h\"|1"
    "ui/Hlavni.cpp|#include \"cli/Cli.h\"|1"
    # The headers defined on the drivers' floor: the link layer may not include them, the drivers
    # and everything above may.
    "link/Engine.cpp|#include \"link/Rozhrani.h\"|1"
    "link/Linka.cpp|#include \"link/Txxx730.h\"|1"
    "link/Popis.cpp|#include \"link/Linka.h\"|1"
    "drivers/Txxx730.cpp|#include \"link/Rozhrani.h\"|0"
    "data/DeklSettings.cpp|#include \"link/Rozhrani.h\"|0"
    "cli/Cli.cpp|#include \"link/Linka.h\"|0"
    # A known exception (kept, below) passes for its own file and header only.
    "platform/UdpClient.h|#include \"link/Zastaveni.h\"|0"
    "platform/UdpClient.h|#include \"link/Popis.h\"|1"
    "platform/SerialPort.h|#include \"link/Zastaveni.h\"|1"
    # Neither a comment nor text that names a header is an include.
    "platform/Paths.cpp|// #include \"ui/Hlavni.h\"|0"
    "platform/Paths.cpp|// The window was once ui/Hlavni.h.|0")
# A tree with one file in every folder, which includes nothing.
function(plain_tree dir)
    foreach(f IN LISTS folders)
        file(WRITE "${dir}/${f}/Prazdny.h" "// A file to check.\n#pragma once\n")
    endforeach()
endfunction()
# Every run keeps one known exception, as the check's own list would.
set(kept "platform/UdpClient.h|link/Zastaveni.h")
function(run dir out)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${dir} "-DEXCEPTIONS=${kept}" -P ${check}
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(${out} 0 PARENT_SCOPE)
    else()
        set(${out} 1 PARENT_SCOPE)
    endif()
endfunction()
file(REMOVE_RECURSE "${WORK}")
set(failures "")
set(i 0)
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 name)
    list(GET parts 1 line)
    list(GET parts 2 refused)
    math(EXPR i "${i} + 1")
    set(dir "${WORK}/case${i}")
    plain_tree("${dir}")
    file(WRITE "${dir}/${name}" "// A file to check.\n${line}\n")
    run("${dir}" got)
    if(NOT got EQUAL refused)
        string(APPEND failures "\n  ${name}: '${line}': refused ${got}, expected ${refused}")
    endif()
endforeach()
# The tree with nothing wrong passes: the cases above fail for their line, not for the tree.
plain_tree("${WORK}/plain")
run("${WORK}/plain" got)
if(NOT got EQUAL 0)
    string(APPEND failures "\n  a tree without includes was refused")
endif()
# A known exception whose file no longer includes its header fails: the list stays true.
plain_tree("${WORK}/stale")
file(WRITE "${WORK}/stale/platform/UdpClient.h" "// A file to check.\n#pragma once\n")
run("${WORK}/stale" got)
if(NOT got EQUAL 1)
    string(APPEND failures "\n  a known exception that no longer holds passed")
endif()
# A floor's folder without sources is an error, not a pass: a renamed folder would check nothing.
plain_tree("${WORK}/missing")
file(REMOVE_RECURSE "${WORK}/missing/converters")
file(WRITE "${WORK}/missing/data/Dekl.h" "// A file to check.\n#include \"converters/Spojeni.h\"\n")
run("${WORK}/missing" got)
if(NOT got EQUAL 1)
    string(APPEND failures "\n  a tree without converters/ passed")
endif()
file(REMOVE_RECURSE "${WORK}")
if(failures)
    message(FATAL_ERROR "check_layers.cmake:${failures}")
endif()
