# Checks which folder's headers each source file includes:
#   cmake -DSOURCE_DIR=<tree> -P CheckLayering.cmake
# Every project include names its folder from the tree's root
# ("engine/hashjob.h"). A folder may include its own headers and those of the
# folders below it in the table; a folder's internal/ headers, and the
# platform layer's per-system ones (platform/win/, platform/posix/), are for
# that folder, its tests, the benchmark and the fuzz targets only. Any other
# include is reported and the script fails, so a build that reaches upward or
# into another folder's internals stops here.

cmake_minimum_required(VERSION 3.25)

# folder -> the folders it may use (below it; the whole closure, spelled out).
set(layer_platform "")
set(layer_resources "")
set(layer_engine platform)
set(layer_ui platform resources)
set(layer_net platform)
set(layer_about ui platform resources)
set(layer_update net engine ui platform resources)
set(layer_feedback net ui platform resources)
set(layer_app about feedback update net engine ui platform resources)
set(layer_packaging "")
# The developers' programs (window pictures) use the windows as the program
# does, and no folder's internals.
set(layer_tools app about feedback update net engine ui platform resources)
# The benchmark and the fuzz targets exercise any layer, internals included.
set(anything_goes bench fuzz)
# Test folders test the folder of their name, unless named here.
set(test_subject_fixtures platform)

# The layer the tests in tests/<folder>/ and its subfolders (support/, ...)
# test: the folder of that name, unless the table above names another.
function(tested_layer folder out)
    if(DEFINED test_subject_${folder})
        set(${out} "${test_subject_${folder}}" PARENT_SCOPE)
    else()
        set(${out} "${folder}" PARENT_SCOPE)
    endif()
endfunction()

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckLayering.cmake needs -DSOURCE_DIR=<tree>")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false
     "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.h.in")
# A wrong SOURCE_DIR (a quoted path, a typo) would otherwise pass unseen.
if(NOT sources)
    message(FATAL_ERROR "CheckLayering.cmake found no source files under ${SOURCE_DIR}")
endif()
set(problems "")

foreach(source IN LISTS sources)
    if(source MATCHES "^(build|cmake|\\.[^/]*)/")
        continue()
    endif()
    # The layer a file belongs to, and for tests the layer they test.
    string(REGEX MATCH "^[^/]+" top "${source}")
    set(tests_of "")
    if(top STREQUAL "tests")
        string(REGEX MATCH "^tests/([^/]+)/" _ "${source}")
        set(tests_of "${CMAKE_MATCH_1}")
        tested_layer("${tests_of}" subject)
    elseif(top IN_LIST anything_goes)
        set(subject "")
    elseif(DEFINED layer_${top})
        set(subject "${top}")
    else()
        list(APPEND problems "${source}: in a folder the layer table does not know")
        continue()
    endif()

    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        # Made by the build: moc output and the generated build facts.
        if(header MATCHES "\\.moc$|^moc_|^pendrel/")
            continue()
        endif()
        if(NOT header MATCHES "/")
            list(APPEND problems "${source}: \"${header}\" does not name its folder")
            continue()
        endif()
        string(REGEX MATCH "^[^/]+" folder "${header}")
        if(folder STREQUAL "tests")
            # Test helpers: a test folder's own, the shared fixtures, and those
            # of the tests of a layer below (the app's tests may set up what
            # the update tests set up, never the other way round).
            string(REGEX MATCH "^tests/([^/]+)/" _ "${header}")
            set(helper_of "${CMAKE_MATCH_1}")
            tested_layer("${helper_of}" helper_subject)
            if(NOT tests_of STREQUAL "" AND (helper_of STREQUAL tests_of OR helper_of STREQUAL "fixtures"
                                             OR helper_subject IN_LIST layer_${subject}))
                continue()
            endif()
            list(APPEND problems "${source}: \"${header}\" is another folder's test helper")
            continue()
        endif()
        if(header MATCHES "^[^/]+/internal/|^platform/(win|posix)/")
            if(top IN_LIST anything_goes OR folder STREQUAL subject)
                continue()
            endif()
            list(APPEND problems "${source}: \"${header}\" is internal to ${folder}/")
            continue()
        endif()
        if(top IN_LIST anything_goes OR folder STREQUAL subject)
            continue()
        endif()
        if(NOT folder IN_LIST layer_${subject})
            list(APPEND problems "${source}: \"${header}\": ${subject}/ may not use ${folder}/")
        endif()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " report)
    message(FATAL_ERROR "Includes that break the layering:\n  ${report}")
endif()
