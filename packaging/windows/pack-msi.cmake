# Builds the Windows Installer package from tcpclient.wxs with wixl, so that
# two builds of one commit give the same bytes. wixl takes each file's time
# in the embedded cabinet from the file, so the files are stamped with the
# commit's time (cmake/SourceDateEpoch.cmake) first; it fills the summary's
# package code from a random number and its times from the clock, which
# stamp-msi.py then writes anew: the package code named from the version,
# the architecture and the commit's time, the times the commit's.
# Usage: cmake -DWIXL=... -DPYTHON=... -DSOURCE_DIR=... -DARCH=x86|x64
#              -DVERSION=... -DPRODUCT_CODE=... -DNAMESPACE=... -DSTAGE=...
#              -DICON=... -DOUTPUT=... -P pack-msi.cmake
# (NAMESPACE: the UUID that the name-based codes are made in.)
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/SourceDateEpoch.cmake)

source_date_epoch(epoch "${SOURCE_DIR}")
if(NOT epoch STREQUAL "")
    execute_process(COMMAND touch --no-dereference --date=@${epoch}
                            ${STAGE}/tcpclient.exe ${STAGE}/README.txt ${STAGE}/LICENSE.txt
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
string(UUID package_code NAMESPACE ${NAMESPACE} NAME "package ${VERSION} ${ARCH} ${epoch}"
       TYPE SHA1 UPPER)

# wixl looks for the files in the folder of the description: it takes no
# absolute paths.
file(RELATIVE_PATH stage ${CMAKE_CURRENT_LIST_DIR} ${STAGE})
file(RELATIVE_PATH icon ${CMAKE_CURRENT_LIST_DIR} ${ICON})
file(REMOVE "${OUTPUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
                        "${WIXL}" --arch ${ARCH} -D Version=${VERSION} -D ProductCode={${PRODUCT_CODE}}
                        -D Stage=${stage} -D Icon=${icon}
                        -o "${OUTPUT}" ${CMAKE_CURRENT_LIST_DIR}/tcpclient.wxs
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${PYTHON}" ${CMAKE_CURRENT_LIST_DIR}/stamp-msi.py "${OUTPUT}"
                        {${package_code}} ${epoch}
                COMMAND_ERROR_IS_FATAL ANY)
