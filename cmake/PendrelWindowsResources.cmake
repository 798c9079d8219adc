# Resources compiled into Windows programs. windres writes a COFF object
# straight away, so no RC language has to be enabled.
#
# pendrel_compile_resources(<target> <rc file> [DEPENDS file...]): compiles
# the resource script into <target>.
function(pendrel_compile_resources target rc)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
    if(CMAKE_RC_COMPILER)
        set(windres "${CMAKE_RC_COMPILER}")
    else()
        find_program(windres NAMES x86_64-w64-mingw32-windres windres REQUIRED)
    endif()
    get_filename_component(name "${rc}" NAME_WE)
    set(object "${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.res.o")
    add_custom_command(OUTPUT "${object}"
        COMMAND "${windres}" --codepage=65001 --input-format=rc --output-format=coff -i "${rc}" -o "${object}"
        DEPENDS "${rc}" ${arg_DEPENDS}
        VERBATIM)
    target_sources(${target} PRIVATE "${object}")
endfunction()

# pendrel_add_version_resource(<target> <original file name> [KEY value ...]):
# compiles the version resource, made from the identity settings, into a
# Windows program (nothing elsewhere). KEY is one of FILE_DESCRIPTION
# INTERNAL_NAME COPYRIGHT TRADEMARKS COMMENTS PRIVATE_BUILD SPECIAL_BUILD.
set(PENDREL_VERSION_RC_IN "${CMAKE_CURRENT_LIST_DIR}/versioninfo.rc.in")
function(pendrel_add_version_resource target original_file_name)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 RC ""
        "FILE_DESCRIPTION;INTERNAL_NAME;COPYRIGHT;TRADEMARKS;COMMENTS;PRIVATE_BUILD;SPECIAL_BUILD" "")
    set(PENDREL_RC_ORIGINAL_FILE_NAME "${original_file_name}")
    foreach(key FILE_DESCRIPTION INTERNAL_NAME COPYRIGHT TRADEMARKS COMMENTS PRIVATE_BUILD SPECIAL_BUILD)
        set(PENDREL_RC_${key} "${RC_${key}}")
    endforeach()
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file("${PENDREL_VERSION_RC_IN}" "${rc}" @ONLY)
    pendrel_compile_resources(${target} "${rc}")
endfunction()
