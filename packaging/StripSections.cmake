# CPack's step before the package is made: the compilers' .comment and .note sections leave the
# programs and libraries, as Debian's dh_strip removes them (CPack's own strip keeps them).
file(GLOB_RECURSE elf LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*"
     "${CPACK_TEMPORARY_DIRECTORY}/usr/lib/*.so")
foreach(file IN LISTS elf)
    execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note ${file}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot remove the .comment and .note sections of ${file}")
    endif()
endforeach()
