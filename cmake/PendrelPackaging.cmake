# The Debian package of the Linux program, made by CPack from what
# `cmake --install` puts in place (packaging/CMakeLists.txt):
#   cmake --preset release && cmake --build --preset release
#   cmake --build --preset release --target package
# gives build/release/pendrel_<version>_<arch>.deb.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pendrel")
set(CPACK_PACKAGE_VENDOR "${PENDREL_COMPANY}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${PENDREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compute and verify file checksums")
# CPack puts the summary first and indents this as the long description.
set(CPACK_PACKAGE_DESCRIPTION "Pendrel is a small desktop tool that hashes one file at a time with
CRC-32, MD5, SHA-1, SHA-256 and SHA-512 and shows each result as hex
text. A pasted checksum is verified by colouring the result fields, and
the results can be copied or saved as a report. Files are taken from the
command line, a file dialog, drag and drop, or the file manager's
Open With menu.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The package owns its folders with the usual modes whatever the umask of
# the user who built it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PENDREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${PENDREL_WEB_HOST}/")
# Depends from the libraries the program links (dpkg-shlibdeps); libcrypto
# is opened at run time, so only SHA-256 and SHA-512 need it and it is
# recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libssl3")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

include(CPack)
