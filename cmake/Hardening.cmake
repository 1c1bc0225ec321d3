# Debian's hardening flags for the programs we ship: stack protector, fortified
# C library calls, read-only relocations bound at start-up, and position
# independent executables. ELF targets only.
include_guard(GLOBAL)
include(CheckPIESupported)

option(ENABLE_HARDENING "Build with Debian's hardening flags (stack protector, fortify, relro, now, PIE)" ON)

if(ENABLE_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
    # The C library fortifies its calls only when optimizing (it warns at -O0),
    # and AddressSanitizer, in the sanitizer build and the fuzz build alike,
    # checks the same calls itself: fortified versions would bypass its
    # interceptors.
    if(NOT ENABLE_SANITIZERS AND NOT BUILD_FUZZERS)
        add_compile_options(
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
endif()
