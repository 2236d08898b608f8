# The Debian package, built by `cpack -G DEB` in the build tree (see
# scripts/package): what `cmake --install` puts under /usr, with the
# dependencies that dpkg-shlibdeps finds for the installed programs and the
# one library they load at run time.
set(VASKEL_PACKAGE_MAINTAINER "Vaskel maintainers <packages@${VASKEL_PRODUCT_DOMAIN}>"
    CACHE STRING "The Debian package's Maintainer field: a name and an e-mail address")
if(NOT VASKEL_PACKAGE_MAINTAINER MATCHES "^[^<>\n]+ <[^<>@ \n]+@[^<>@ \n]+>$")
  message(FATAL_ERROR "VASKEL_PACKAGE_MAINTAINER must read 'Name <address@host>', "
                      "not '${VASKEL_PACKAGE_MAINTAINER}'")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaskel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VASKEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Engine DJ playlist editor that never puts the library at risk")
set(CPACK_PACKAGE_DESCRIPTION
    "Vaskel inspects an Engine DJ library on a USB drive or in a folder
read-only, shows its playlist tree and builds one new top-level playlist
from a text track list or a public Spotify playlist. Every line is matched
against the library's tracks, doubtful matches are reviewed by the user,
and the playlist is written in one guarded transaction, with backups and
restore around it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vaskel_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VASKEL_DEBIAN_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VASKEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A site under the names reserved for examples, as the default setting is,
# can never be reached: the package and its metainfo name a homepage only
# once a real one is set.
if(VASKEL_PRODUCT_WEBSITE MATCHES "^https://[^/:]*\\.example([/:]|$)")
  set(VASKEL_HOMEPAGE "")
else()
  set(VASKEL_HOMEPAGE ${VASKEL_PRODUCT_WEBSITE})
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VASKEL_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The update check loads libcurl when it runs (src/updates/http_client.cpp),
# so no program links it for dpkg-shlibdeps to find.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
# Web addresses open through xdg-open, which no linked library names.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake)
set(CPACK_VASKEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VASKEL_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog)  # Documents.cmake's
include(CPack)
