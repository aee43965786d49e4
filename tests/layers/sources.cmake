# The source files of the folders a layer check is given, shared by the layer checks.
# orva_layer_sources(out "dir;dir"): every .h, .hpp, .cpp and .cc under each folder; a folder
# without any fails the check, so a folder renamed or misspelt cannot pass as clean.
function(orva_layer_sources out dirs)
    if(NOT dirs)
        message(FATAL_ERROR "no folders to check: give -DDIRS=...")
    endif()
    set(all "")
    foreach(dir IN LISTS dirs)
        file(GLOB_RECURSE files "${dir}/*.h" "${dir}/*.hpp" "${dir}/*.cpp" "${dir}/*.cc")
        if(NOT files)
            message(FATAL_ERROR "${dir}: no source files to check")
        endif()
        list(APPEND all ${files})
    endforeach()
    set(${out} "${all}" PARENT_SCOPE)
endfunction()
