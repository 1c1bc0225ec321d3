# Runs at install time (app/CMakeLists.txt includes it from install(CODE)):
# renders the icon's PNGs from its SVG with rsvg-convert and installs them in
# the hicolor theme. Rendering at install time, not at build time, means only
# installing and packaging need rsvg-convert; a build to run or to test does
# not.
#
# Takes icon_svg (the source), icon_sizes (pixels, square), icon_theme (the
# theme's folder under the prefix) and icon_work_dir (where the PNGs are
# rendered before they are installed).
find_program(rsvg_convert rsvg-convert)
if(NOT rsvg_convert)
    message(FATAL_ERROR "Installing the icons needs rsvg-convert: install the package librsvg2-bin")
endif()
foreach(size IN LISTS icon_sizes)
    set(dir "${icon_work_dir}/${size}x${size}")
    file(MAKE_DIRECTORY "${dir}")
    execute_process(
        COMMAND "${rsvg_convert}" --width ${size} --height ${size} --output "${dir}/tcpclient.png"
                "${icon_svg}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${icon_theme}/${size}x${size}/apps"
         TYPE FILE FILES "${dir}/tcpclient.png")
endforeach()
