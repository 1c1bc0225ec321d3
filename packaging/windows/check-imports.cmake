# Fails unless the program imports only DLLs that every Windows has, and not
# the socket library: the compiler's runtime DLLs (libstdc++, libgcc,
# libwinpthread) are linked in, and WS2_32.DLL is loaded at run time.
# Usage: cmake -DOBJDUMP=... -DPROGRAM=... -P check-imports.cmake
cmake_minimum_required(VERSION 3.25)

set(system_dlls ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL SHELL32.DLL USER32.DLL)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOUPPER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
        list(JOIN system_dlls ", " allowed)
        message(FATAL_ERROR "${PROGRAM} imports ${dll}; it may import only ${allowed} "
                            "(the compiler's runtime linked in, WS2_32.DLL loaded at run time)")
    endif()
endforeach()
