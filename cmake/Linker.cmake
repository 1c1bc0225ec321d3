# LLVM's lld links the Linux programs and tests in a fraction of the time
# binutils' ld takes (the sanitizer build's links: 5 s of processor time
# against 19). The Linux presets ask for it; the Windows builds keep the
# mingw-w64 ld, which links the compiler's runtime in as the zip ships it.
include_guard(GLOBAL)

option(LINK_WITH_LLD "Link with LLVM's lld instead of the system's ld" OFF)

if(LINK_WITH_LLD)
    find_program(LLD_PROGRAM ld.lld)
    if(NOT LLD_PROGRAM)
        message(FATAL_ERROR "LINK_WITH_LLD is on, but ld.lld is not on the PATH: install the package lld")
    endif()
    add_link_options(-fuse-ld=lld)
endif()
