# CPack's project configuration (CPACK_PROJECT_CONFIG_FILE), read when cpack
# starts: the .deb's files and its archives get the commit's time
# (cmake/SourceDateEpoch.cmake), which CPack's DEB generator takes from
# SOURCE_DATE_EPOCH, so two builds of one commit pack the same bytes.
include("${CPACK_TCPCLIENT_SOURCE_DIR}/cmake/SourceDateEpoch.cmake")
source_date_epoch(tcpclient_epoch "${CPACK_TCPCLIENT_SOURCE_DIR}")
if(NOT tcpclient_epoch STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${tcpclient_epoch}")
endif()
