# What `cmake --install` puts in place beside the programs (each program's
# CMakeLists.txt installs it with one install(TARGETS) line), and the Debian
# package that `make deb` makes of it all.
include(GNUInstallDirs)

# Each manual page takes its options from the guide that describes the program.
set(man_dir "${CMAKE_BINARY_DIR}/man")
set(guide_glowtessera docs/watching.md)
set(guide_glowtessera-capture docs/capture.md)
set(guide_glowtessera-panel-view docs/panels.md)
foreach(program glowtessera glowtessera-capture glowtessera-panel-view)
  set(guide "${CMAKE_SOURCE_DIR}/${guide_${program}}")
  add_custom_command(OUTPUT "${man_dir}/${program}.6.gz"
    COMMAND "${CMAKE_COMMAND}" -DPROGRAM=${program} -DGUIDE=${guide}
            -DOUT=${man_dir}/${program}.6 -P "${CMAKE_CURRENT_LIST_DIR}/manpage.cmake"
    COMMAND gzip -9nf "${man_dir}/${program}.6"
    DEPENDS "${guide}" "${CMAKE_CURRENT_LIST_DIR}/manpage.cmake"
    COMMENT "Manual page ${program}(6)")
  list(APPEND man_pages "${man_dir}/${program}.6.gz")
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

# What Debian expects of every package: the licence in machine-readable form
# and the changelog, compressed the reproducible way.
set(changelog "${CMAKE_BINARY_DIR}/doc/changelog.gz")
add_custom_command(OUTPUT "${changelog}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/doc"
  COMMAND gzip -9n -c "${CMAKE_CURRENT_LIST_DIR}/changelog" > "${changelog}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/changelog")
add_custom_target(changelog ALL DEPENDS "${changelog}")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright" "${changelog}" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

install(FILES "${CMAKE_CURRENT_LIST_DIR}/glowtessera.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/glowtessera.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps")

# The service for an LED installation: its unit, disabled until the user
# enables it (no maintainer script starts it), and the settings it plays from,
# a conffile that upgrades leave as the user edited it.
install(FILES "${CMAKE_CURRENT_LIST_DIR}/glowtessera.service" DESTINATION lib/systemd/system)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/glowtessera.conf" DESTINATION /etc/glowtessera)
set(conffiles "${CMAKE_BINARY_DIR}/debian/conffiles")
file(WRITE "${conffiles}" "/etc/glowtessera/glowtessera.conf\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glowtessera)
set(CPACK_PACKAGE_VENDOR "glowtessera developers")
set(CPACK_PACKAGE_CONTACT "glowtessera developers <glowtessera@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audio-visual demo on a 16 x 16 grid of cells")
# The long description, under the summary line: lines under 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A four-minute soundtrack at 130 BPM and, in step with it, a fixed script
of scenes on a grid of 16 x 16 coloured cells in a 512 x 512 window.
Includes glowtessera-capture, which renders the same run to raw frames,
PNG pictures or a video, and glowtessera-panel-view, which shows the
frames the demo sends to LED panels.
Photosensitivity warning: the demo flashes white on every beat and fades
through white; it may trigger seizures in people with photosensitive
epilepsy. Its -gentle switch tames every flash to pass the usual limits,
and glowtessera-capture --flash-report measures them.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY glowtessera)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# A demo is watched like a game is played: section games, so the programs go
# in /usr/games (each program's install(TARGETS) line) and the manual pages in
# section 6.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The dependencies are the libraries the programs link, as dpkg-shlibdeps finds
# them (libsystemd0 among them, for the service's notifications), and the GL
# library and drivers that SDL opens at run time for the accelerated renderer,
# which no link shows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross-built package is for the processor it was built for, not for the
# machine that builds it (which cpack would ask dpkg for). dpkg-shlibdeps
# reads each program's libraries from its own architecture's multiarch
# folder, so the dependencies come out right by themselves.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${conffiles}")
# glowtessera-capture --video runs ffmpeg.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
include(CPack)
