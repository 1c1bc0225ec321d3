# Run by cpack on its staging tree before packing it. CPACK_STRIP_FILES drops
# the symbols but keeps the compiler's version notes in the .comment section;
# Debian's own tooling removes them too, and so do we.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_TCPCLIENT_OBJCOPY}" --remove-section=.comment "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
message(STATUS "Removed .comment from: ${programs}")
