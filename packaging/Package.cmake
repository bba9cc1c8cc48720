# The Debian package of the game (`cpack` in a build folder, or scripts/release): the game, its
# assets, the menu entry, the icon, the AppStream metainfo, the manual page, the changelog and the
# copyright file. The content tool and the tests stay out of it (component "game" only).

set(QUILLMERE_PACKAGE_CONTACT "Quillmere developers <developers@quillmere.invalid>" CACHE STRING
    "The package's Maintainer field")
set(QUILLMERE_SITE_URL "https://quillmere.invalid" CACHE STRING
    "Where the web build is hosted: the metainfo's homepage and screenshots point there")

# The date a build of an unreleased version carries: today, or SOURCE_DATE_EPOCH's day when set
# (reproducible builds; TIMESTAMP reads it).
string(TIMESTAMP QUILLMERE_BUILD_DATE "%Y-%m-%d" UTC)

set(notes_dir ${PROJECT_BINARY_DIR}/packaging)
set(notes_debian ${notes_dir}/changelog)
set(notes_releases ${notes_dir}/releases.xml)
set(metainfo ${notes_dir}/org.quillmere.quillmere.metainfo.xml)
set(manual ${notes_dir}/quillmere.6)

add_custom_command(
  OUTPUT ${notes_debian}.gz ${notes_releases}
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DVERSION=${PROJECT_VERSION}
          "-DMAINTAINER=${QUILLMERE_PACKAGE_CONTACT}" -DBUILD_DATE=${QUILLMERE_BUILD_DATE}
          -DDEBIAN_OUT=${notes_debian} -DRELEASES_OUT=${notes_releases}
          -P ${PROJECT_SOURCE_DIR}/packaging/ReleaseNotes.cmake
  # -n: no name or time inside, so the same changelog gives the same bytes
  COMMAND gzip -9nf ${notes_debian}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/ReleaseNotes.cmake
  COMMENT "Release notes from CHANGELOG.md"
  VERBATIM)

add_custom_command(
  OUTPUT ${metainfo}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/desktop/quillmere.metainfo.xml.in -DOUT=${metainfo}
          -DRELEASES=${notes_releases} -DSITE_URL=${QUILLMERE_SITE_URL}
          -P ${PROJECT_SOURCE_DIR}/packaging/FillMetainfo.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/desktop/quillmere.metainfo.xml.in ${notes_releases}
          ${PROJECT_SOURCE_DIR}/packaging/FillMetainfo.cmake
  VERBATIM)

configure_file(${PROJECT_SOURCE_DIR}/packaging/quillmere.6 ${manual} @ONLY)
add_custom_command(
  OUTPUT ${manual}.gz
  COMMAND gzip -9nkf ${manual}
  DEPENDS ${manual}
  VERBATIM)

add_custom_target(quillmere_package_files ALL DEPENDS ${notes_debian}.gz ${metainfo} ${manual}.gz)

install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
# A native package (no Debian revision) carries its changelog as changelog.gz.
install(FILES ${notes_debian}.gz packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere COMPONENT game)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere developers")
set(CPACK_PACKAGE_CONTACT "${QUILLMERE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shave hairy monsters with a pair of barbers")
set(CPACK_PACKAGE_DESCRIPTION
    "A casual one-finger game. Each level brings a hairy monster; you steer a pair
of barbers joined by their hands, one standing as the pivot while the other
circles it. A tap reverses the orbit and swaps the pivot, so the pair walks
across the face, cutting every hair it touches. Shave the last hair to win a
perfume, a photo and coins; leave a barber on the border and the attempt is
lost.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text faces are read from the system's font folders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comfortaa, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
