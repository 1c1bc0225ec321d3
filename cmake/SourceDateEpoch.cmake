# source_date_epoch(<output-variable> <source-dir>): the time that packing
# stamps on every file, in seconds since 1970: $ENV{SOURCE_DATE_EPOCH} when
# set, else the date of the checkout's last commit, so that two builds of one
# commit pack the same bytes however long apart they run. Outside a git
# checkout the variable stays empty and the clock is used.
# Included by the rules that pack (packaging/cpack-epoch.cmake,
# packaging/windows/pack-zip.cmake), which run at packing time, so a new
# commit never packs with an old date.
include_guard(GLOBAL)

function(source_date_epoch output_var source_dir)
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(epoch STREQUAL "")
        find_program(GIT_PROGRAM git)
        if(GIT_PROGRAM)
            execute_process(COMMAND "${GIT_PROGRAM}" -C "${source_dir}" log -1 --format=%ct
                            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                            ERROR_QUIET RESULT_VARIABLE status)
            if(NOT status EQUAL 0)
                set(epoch "")
            endif()
        endif()
    endif()
    set(${output_var} "${epoch}" PARENT_SCOPE)
endfunction()
