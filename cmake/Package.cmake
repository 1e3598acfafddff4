# The Debian package (scripts/package, or `cpack` in the build folder):
#   /usr/lib/quintara/       the program folder, read-only: the executables and
#                            every file they read beside them, and the mark that
#                            makes the program keep the user's files in the
#                            user's folders (settings/user_folders.h)
#   /usr/bin/quintara, /usr/bin/quintara-cli    links into it
#   /usr/share/...           desktop entry, icons, AppStream metainfo, manual
#                            pages, bash completion, copyright and changelog
# Only what the build assembles is packed: no settings, outputs, downloads or
# work folders that a run of the build folder's copy may have left there.

set(QUINTARA_PACKAGE_MAINTAINER "The Quintara developers <packages@quintara.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(QUINTARA_APPSTREAM_ID "app.quintara.Quintara" CACHE STRING "AppStream component id")

# The package's version is the program folder's version.txt, which the build
# writes and the update check and the about dialog read.
set(QUINTARA_PACKAGE_VERSION ${PROJECT_VERSION})
if(EXISTS ${QUINTARA_PROGRAM_DIR}/version.txt)
  file(STRINGS ${QUINTARA_PROGRAM_DIR}/version.txt QUINTARA_PACKAGE_VERSION LIMIT_COUNT 1)
endif()
set(package_lib lib/quintara)
# The mark's name is settings::kPackageMark.
set(QUINTARA_PACKAGE_MARK installed-by-package)
set(package_build ${CMAKE_BINARY_DIR}/package)
# SOURCE_DATE_EPOCH, when set, makes the dates reproducible.
string(TIMESTAMP QUINTARA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QUINTARA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(QUINTARA_MAINTAINER ${QUINTARA_PACKAGE_MAINTAINER})

# The program folder.
install(TARGETS quintara quintara-cli quintara-cli-read quintara-cli-engine RUNTIME DESTINATION ${package_lib})
install(DIRECTORY ${QUINTARA_PROGRAM_DIR}/ DESTINATION ${package_lib}
  # installed above, or (the upgrader) of no use where the package manager updates
  REGEX "/Quintara/(quintara|quintara-cli|quintara-cli-read|quintara-cli-engine|upgrade)$" EXCLUDE
  # the user's files and work folders of a copy that is the user's
  REGEX "/Quintara/(OutputVideo|Subtitle|MergeVideo|Download_Video)$" EXCLUDE
  REGEX "/Quintara/(Se001\\.ini|User\\.ini|TaskList[^/]*\\.json|cookies\\.txt|VideoTemp\\.dat)$" EXCLUDE
  REGEX "/Quintara/Update[^/]*$" EXCLUDE
  REGEX "\\.part[^/]*$" EXCLUDE
  # its desktop entry points at the build folder
  REGEX "/Quintara/quintara\\.desktop$" EXCLUDE)
file(WRITE ${package_build}/${QUINTARA_PACKAGE_MARK}
     "This folder belongs to the Debian package quintara; the package manager updates it.\n")
install(FILES ${package_build}/${QUINTARA_PACKAGE_MARK} DESTINATION ${package_lib})

file(MAKE_DIRECTORY ${package_build}/bin)
foreach(program quintara quintara-cli)
  file(CREATE_LINK ../lib/quintara/${program} ${package_build}/bin/${program} SYMBOLIC)
  install(FILES ${package_build}/bin/${program} DESTINATION bin)
endforeach()

# The desktop's menu entry, icons and software-centre description.
set(QUINTARA_DESKTOP_EXEC quintara)
set(QUINTARA_DESKTOP_ICON quintara)
configure_file(${PROJECT_SOURCE_DIR}/data/quintara.desktop.in ${package_build}/quintara.desktop @ONLY)
install(FILES ${package_build}/quintara.desktop DESTINATION share/applications)
install(DIRECTORY ${package_build}/icons/ DESTINATION share/icons/hicolor)
configure_file(${PROJECT_SOURCE_DIR}/data/package/quintara.metainfo.xml.in
               ${package_build}/${QUINTARA_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${package_build}/${QUINTARA_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)

# Manual pages and the bash completion, as far as the repository has them;
# Debian keeps manual pages and the changelog compressed with gzip -9n.
configure_file(${PROJECT_SOURCE_DIR}/data/package/changelog.in ${package_build}/changelog @ONLY)
set(package_gzipped ${package_build}/changelog.gz)
add_custom_command(OUTPUT ${package_build}/changelog.gz
  COMMAND gzip -9n -c ${package_build}/changelog > ${package_build}/changelog.gz
  DEPENDS ${package_build}/changelog)
file(GLOB manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/man/*.1)
foreach(page ${manual_pages})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${package_build}/man/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_build}/man
    COMMAND gzip -9n -c ${page} > ${package_build}/man/${name}.gz
    DEPENDS ${page})
  list(APPEND package_gzipped ${package_build}/man/${name}.gz)
  install(FILES ${package_build}/man/${name}.gz DESTINATION share/man/man1)
endforeach()
add_custom_target(package_files ALL DEPENDS ${package_gzipped})
if(EXISTS ${PROJECT_SOURCE_DIR}/data/bash-completion/quintara-cli)
  install(FILES ${PROJECT_SOURCE_DIR}/data/bash-completion/quintara-cli
          DESTINATION share/bash-completion/completions)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright ${package_build}/changelog.gz
        DESTINATION share/doc/quintara)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintara)
set(CPACK_PACKAGE_VERSION ${QUINTARA_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quintara developers")
set(CPACK_PACKAGE_CONTACT ${QUINTARA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop converter for video and audio files")
set(CPACK_PACKAGE_DESCRIPTION
    "Quintara converts video and audio files from one container and codec to\n"
    "another. Fill the task list with files, pick one output profile (a generic\n"
    "container or one tuned to a phone, tablet, player or console), trim, crop,\n"
    "add effects, choose the audio track and a subtitle, or merge several\n"
    "sources into one file, and run the batch with per-task progress.\n"
    "quintara-cli probes and converts the same way from scripts.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUINTARA_PACKAGE_MAINTAINER})
# Depends: the libraries the executables link, from dpkg-shlibdeps; Qt
# WebEngine's shlibs bring its helper process (libqt6webenginecore6-bin),
# which no executable links. libavdevice is loaded when first needed, so
# no executable names it either.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libavdevice59")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "yt-dlp, xdg-utils")
include(CPack)
