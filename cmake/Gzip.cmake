# add_gzipped(<output-variable> <source>): compresses <source> into the build
# tree as <name>.gz, with the best compression and no name or time stamp in
# the header so that the packaged file is reproducible, and stores the
# output's path in <output-variable>.
include_guard(GLOBAL)

find_program(GZIP_PROGRAM gzip REQUIRED)

function(add_gzipped output_var source)
    get_filename_component(name "${source}" NAME)
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    set(output "${copy}.gz")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${copy}"
        COMMAND "${GZIP_PROGRAM}" -9 -n -f "${copy}"
        DEPENDS "${source}"
        COMMENT "Compressing ${name}"
        VERBATIM)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()
