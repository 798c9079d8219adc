# The static Qt plugins a Windows GUI program of ours links: the Windows
# platform, the offscreen one where asked (for runs without a desktop), and
# the modern Windows styles, from which Qt picks "windows11" on Windows 11
# and "windowsvista" before it. No image formats: the pictures are PNG.
function(pendrel_import_qt_plugins target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OFFSCREEN" "" "")
    set(platforms Qt6::QWindowsIntegrationPlugin)
    if(arg_OFFSCREEN)
        list(APPEND platforms Qt6::QOffscreenIntegrationPlugin)
    endif()
    qt_import_plugins(${target}
        INCLUDE ${platforms} Qt6::QModernWindowsStylePlugin
        EXCLUDE_BY_TYPE imageformats)
endfunction()
