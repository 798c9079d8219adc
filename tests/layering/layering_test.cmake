# Runs cmake/CheckLayering.cmake over trees written here, one broken include
# each, and checks that it passes the sound tree and names every fault.
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# write_tree(NAME "path|line" ...): a tree whose files hold one line each,
# on top of a sound base.
function(write_tree name)
    set(root "${WORK_DIR}/${name}")
    file(REMOVE_RECURSE "${root}")
    set(base
        "platform/shell.h|#pragma once"
        "engine/hashjob.h|#include \"platform/shell.h\""
        "engine/internal/md5.h|#pragma once"
        "engine/idhash.cpp|#include \"engine/internal/md5.h\""
        "app/appform.cpp|#include \"engine/hashjob.h\""
        "app/appform_moc.cpp|#include \"appform.moc\""
        "tests/engine/md5_test.cpp|#include \"engine/internal/md5.h\""
        "tests/app/appform_test.cpp|#include \"tests/fixtures/testfiles.h\""
        "bench/enginebench.cpp|#include \"engine/internal/md5.h\"")
    foreach(entry IN LISTS base ARGN)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 path)
        list(GET fields 1 line)
        file(WRITE "${root}/${path}" "${line}\n")
    endforeach()
endfunction()

# expect(NAME PASS|FAIL [text the report must hold])
function(expect name outcome)
    execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${WORK_DIR}/${name} -P "${CHECKER}"
                    RESULT_VARIABLE status ERROR_VARIABLE report OUTPUT_QUIET)
    if(outcome STREQUAL "PASS" AND NOT status EQUAL 0)
        message(SEND_ERROR "${name}: refused a sound tree:\n${report}")
    elseif(outcome STREQUAL "FAIL" AND status EQUAL 0)
        message(SEND_ERROR "${name}: passed a broken tree")
    elseif(outcome STREQUAL "FAIL" AND NOT report MATCHES "${ARGV2}")
        message(SEND_ERROR "${name}: the report does not say '${ARGV2}':\n${report}")
    endif()
endfunction()

write_tree(sound)
expect(sound PASS)

write_tree(upward "engine/hashjob.cpp|#include \"app/appform.h\"")
expect(upward FAIL "engine/hashjob.cpp: \"app/appform.h\": engine/ may not use app/")

write_tree(sideways "about/aboutbox.cpp|#include \"feedback/feedbackform.h\"")
expect(sideways FAIL "about/ may not use feedback/")

write_tree(internal "update/md5hex.cpp|#include \"engine/internal/md5.h\"")
expect(internal FAIL "update/md5hex.cpp: \"engine/internal/md5.h\" is internal to engine/")

# The platform layer's own per-system headers; other folders' Windows
# sources take what they need from its public platform/win32.h.
write_tree(platform_private "engine/filestream_win.cpp|#include \"platform/win/winstrings.h\""
           "platform/win/winstrings.h|#pragma once")
expect(platform_private FAIL "engine/filestream_win.cpp: \"platform/win/winstrings.h\" is internal to platform/")

write_tree(platform_own "platform/win/shell_win.cpp|#include \"platform/win/winstrings.h\""
           "tests/platform/windows_test.cpp|#include \"platform/win/winstrings.h\""
           "platform/win/winstrings.h|#pragma once")
expect(platform_own PASS)

write_tree(bare "app/filename.cpp|#include \"sizetext.h\"")
expect(bare FAIL "\"sizetext.h\" does not name its folder")

write_tree(test_helper "tests/engine/hashjob_test.cpp|#include \"tests/app/testwindow.h\"")
expect(test_helper FAIL "is another folder's test helper")

write_tree(test_helper_below "tests/app/updateexit_test.cpp|#include \"tests/update/updatestate.h\"")
expect(test_helper_below PASS)

# A helper in a subfolder of a test folder is that folder's own.
write_tree(test_support "tests/app/support/closehook.cpp|#include \"tests/app/support/mainwindowfinder.h\""
           "tests/app/updateexit_test.cpp|#include \"tests/app/support/exitprobeprocess.h\"")
expect(test_support PASS)

write_tree(test_support_elsewhere "tests/engine/hashjob_test.cpp|#include \"tests/app/support/exitprobeprocess.h\"")
expect(test_support_elsewhere FAIL "is another folder's test helper")

write_tree(test_upward "tests/engine/hashjob_test.cpp|#include \"app/appform.h\"")
expect(test_upward FAIL "engine/ may not use app/")

file(MAKE_DIRECTORY "${WORK_DIR}/empty")
expect(empty FAIL "found no source files")

write_tree(unknown_folder "scratch/gen.cpp|#include \"engine/hashjob.h\"")
expect(unknown_folder FAIL "scratch/gen.cpp: in a folder the layer table does not know")

# The developers' programs sit above the program's own folders.
write_tree(tools "tools/windowshots.cpp|#include \"app/appform.h\"")
expect(tools PASS)

write_tree(tools_internal "tools/windowshots.cpp|#include \"engine/internal/md5.h\"")
expect(tools_internal FAIL "tools/windowshots.cpp: \"engine/internal/md5.h\" is internal to engine/")
