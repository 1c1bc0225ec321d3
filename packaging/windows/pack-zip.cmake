# Packs the zip so that two builds of one commit give the same bytes: the
# files in a fixed order, each stamped with the commit's time
# (cmake/SourceDateEpoch.cmake) read as UTC, and no extra fields (Info-ZIP's
# -X: no access or change times, no owner), which CMake's own zip writer
# would add from the files on disk.
# Usage: cmake -DZIP_PROGRAM=... -DSOURCE_DIR=... -DOUTPUT=... -DFILES=a;b;c
#              -P pack-zip.cmake, run in the folder the paths in FILES start from.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/SourceDateEpoch.cmake)

source_date_epoch(epoch "${SOURCE_DIR}")
if(NOT epoch STREQUAL "")
    execute_process(COMMAND touch --no-dereference --date=@${epoch} ${FILES} COMMAND_ERROR_IS_FATAL ANY)
endif()
file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 "${ZIP_PROGRAM}" -X -D -q "${OUTPUT}" ${FILES}
                COMMAND_ERROR_IS_FATAL ANY)
