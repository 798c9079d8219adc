# OpenSSL 3 for MinGW-w64 (scripts/windows-deps makes it): the crypto loader
# opens libcrypto and its libssl partner from the program's own folder first.
#
# pendrel_copy_crypto_dlls(<target>): copies both DLLs beside a Windows
# program after each build of it; nothing on other systems.
if(WIN32)
    set(PENDREL_OPENSSL_MINGW_PREFIX "$ENV{PENDREL_OPENSSL_MINGW_PREFIX}" CACHE PATH
        "OpenSSL 3 for MinGW-w64 (bin/libcrypto-3-x64.dll), from scripts/windows-deps")
    set(PENDREL_CRYPTO_DLLS
        "${PENDREL_OPENSSL_MINGW_PREFIX}/bin/libcrypto-3-x64.dll"
        "${PENDREL_OPENSSL_MINGW_PREFIX}/bin/libssl-3-x64.dll")
    foreach(dll ${PENDREL_CRYPTO_DLLS})
        if(NOT EXISTS "${dll}")
            message(FATAL_ERROR "No ${dll}: run eval \"$(scripts/windows-deps)\" before configuring")
        endif()
    endforeach()
    # What ships is OpenSSL's 3.5 series (long-term support); a prefix made
    # by an older scripts/windows-deps still holds 3.0 under the same names.
    file(STRINGS "${PENDREL_OPENSSL_MINGW_PREFIX}/bin/libcrypto-3-x64.dll" PENDREL_CRYPTO_VERSION
        LIMIT_COUNT 1 REGEX "^OpenSSL 3\\.[0-9]+\\.[0-9]+ ")
    if(NOT PENDREL_CRYPTO_VERSION MATCHES "^OpenSSL 3\\.5\\.")
        message(FATAL_ERROR "${PENDREL_OPENSSL_MINGW_PREFIX} holds '${PENDREL_CRYPTO_VERSION}', "
            "not OpenSSL 3.5: run eval \"$(scripts/windows-deps)\" again before configuring")
    endif()
endif()

function(pendrel_copy_crypto_dlls target)
    if(NOT WIN32)
        return()
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${PENDREL_CRYPTO_DLLS} "$<TARGET_FILE_DIR:${target}>"
        VERBATIM)
endfunction()
