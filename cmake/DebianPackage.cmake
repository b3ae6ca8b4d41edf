# What the installed program comes with besides itself, and the Debian package that
# `cpack -G DEB` makes of it in the build folder: quilby-mp3-player_<version>_<arch>.deb.

find_program(GZIP gzip REQUIRED)
# Compressed without name and time stamp, so that the same sources give the same bytes.
set(QUILBY_GZIPPED)
foreach(source data/QuilbyMP3Player.1 data/debian/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND ${GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND QUILBY_GZIPPED ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(quilby_docs ALL DEPENDS ${QUILBY_GZIPPED})

set(QUILBY_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quilby-mp3-player)
install(FILES data/quilby-mp3-player.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/QuilbyMP3Player.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${QUILBY_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilby-mp3-player)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Quilby MP3 Player team <player@quilby.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small music player for MP3, WAV and MIDI playlists")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "One window with a playlist of MP3, WAV, MIDI and RMI files (and FLAC, Ogg,
Opus and AIFF): the ticked entries are played one after another, round the
list. Playlists are saved to and loaded from plain text files, files and
folders can be dropped onto the playlist from the file manager, and media
keys, the desktop's sound menu and playerctl control the player (MPRIS).
Only one copy runs: opening a file again hands it to the running player.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries from the binaries; MIDI needs the General MIDI sound font, and the
# labels keep their widths with Liberation Sans in place of "MS Sans Serif".
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
include(CPack)
