# Builds that do not depend on where the checkout lies: the compiler writes
# the source and build folders' paths (debug info, __FILE__) as ".", so two
# clones in folders of different names make the same programs. The time
# stamps that packing adds come from the commit instead of the clock (see
# cmake/SourceDateEpoch.cmake); a Windows program's header carries none.
include_guard(GLOBAL)

if(NOT MSVC)
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                        "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
endif()
if(MINGW)
    add_link_options(LINKER:--no-insert-timestamp)
endif()
