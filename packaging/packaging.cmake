# SPDX-License-Identifier: GPL-3.0-or-later
# Install layout (GNUInstallDirs) and the Debian package (CPack DEB).
#   bin/sellora, bin/sellora-cli
#   share/sellora/Sellora.pdf                      the start-up guide
#   share/applications/sellora.desktop             menu entry, "Abrir con" for PDFs
#   share/icons/hicolor/{scalable,48x48,128x128}/apps/sellora.{svg,png}
#   share/metainfo/org.sellora.Sellora.metainfo.xml
#   share/man/man1/sellora.1.gz, sellora-cli.1.gz
#   share/doc/sellora/copyright, changelog.gz      what a Debian package carries
# Included by the top-level CMakeLists after the programs are defined.
include(GNUInstallDirs)

set(SELLORA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SELLORA_STAGE_DIR ${PROJECT_BINARY_DIR}/packaging)
# The release date of this version (the metainfo, the manual pages and the
# Debian changelog carry it); change it together with project(VERSION).
set(SELLORA_RELEASE_DATE 2026-12-18)
set(SELLORA_RELEASE_DATE_RFC2822 "Fri, 18 Dec 2026 12:00:00 +0000")
# Who maintains the package: a configure-time setting, since no real address
# exists yet; the default is a placeholder that lintian accepts, e.g.
#   -DSELLORA_MAINTAINER="Nombre <correo@dominio>"
set(SELLORA_MAINTAINER "Sellora <sellora@example.org>" CACHE STRING
    "Maintainer of the Debian package (\"Name <address>\")")
# Build folders configured before the default changed keep the old one.
if(SELLORA_MAINTAINER STREQUAL "Sellora developers <sellora@example.org>")
  set(SELLORA_MAINTAINER "Sellora <sellora@example.org>" CACHE STRING
      "Maintainer of the Debian package (\"Name <address>\")" FORCE)
endif()
# The licence of the whole tree (COPYING, and the SPDX line of every file).
set(SELLORA_LICENSE_SPDX "GPL-3.0-or-later")
set(SELLORA_LICENSE_DEBIAN "GPL-3+")
set(SELLORA_HOMEPAGE "https://sellora.example.org/" CACHE STRING
    "The project's home page (AppStream, the package's Homepage field)")

foreach(program sellora sellora-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET sample_pdf)
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Sellora.pdf
          DESTINATION ${CMAKE_INSTALL_DATADIR}/sellora)
endif()

install(FILES ${SELLORA_PACKAGING_DIR}/sellora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SELLORA_PACKAGING_DIR}/sellora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${SELLORA_PACKAGING_DIR}/sellora.metainfo.xml.in
               ${SELLORA_STAGE_DIR}/org.sellora.Sellora.metainfo.xml @ONLY)
install(FILES ${SELLORA_STAGE_DIR}/org.sellora.Sellora.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${SELLORA_PACKAGING_DIR}/copyright.in ${SELLORA_STAGE_DIR}/copyright @ONLY)
install(FILES ${SELLORA_STAGE_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sellora)

# Files Debian wants compressed: gzip -n keeps the package reproducible (no
# name or time stamp inside).
find_program(SELLORA_GZIP gzip REQUIRED)
set(staged_files)
# sellora_stage_gzip(<source> <name> <destination> [GENERATED|COPY]): the
# source configured (@VAR@ replaced), copied as it is, or, GENERATED, already
# written into the stage by a build step.
function(sellora_stage_gzip source name destination)
  if(ARGV3 STREQUAL "COPY")
    configure_file(${source} ${SELLORA_STAGE_DIR}/${name} COPYONLY)
  elseif(NOT ARGV3 STREQUAL "GENERATED")
    configure_file(${source} ${SELLORA_STAGE_DIR}/${name} @ONLY)
  endif()
  add_custom_command(
    OUTPUT ${SELLORA_STAGE_DIR}/${name}.gz
    COMMAND ${SELLORA_GZIP} -9 -n -f -k ${SELLORA_STAGE_DIR}/${name}
    DEPENDS ${SELLORA_STAGE_DIR}/${name}
    COMMENT "Compressing ${name}")
  install(FILES ${SELLORA_STAGE_DIR}/${name}.gz DESTINATION ${destination})
  set(staged_files ${staged_files} ${SELLORA_STAGE_DIR}/${name}.gz PARENT_SCOPE)
endfunction()
# The manual pages: the template's prose (dates, paths) from CMake, then the
# options, commands and exit statuses from the programs' own tables.
foreach(page sellora sellora-cli)
  configure_file(${SELLORA_PACKAGING_DIR}/man/${page}.1.in ${SELLORA_STAGE_DIR}/${page}.1.in @ONLY)
  add_custom_command(
    OUTPUT ${SELLORA_STAGE_DIR}/${page}.1
    COMMAND make_manual_pages ${page} ${SELLORA_STAGE_DIR}/${page}.1.in ${SELLORA_STAGE_DIR}/${page}.1
    DEPENDS make_manual_pages ${SELLORA_STAGE_DIR}/${page}.1.in
    COMMENT "Writing the manual page ${page}.1")
  sellora_stage_gzip(${SELLORA_STAGE_DIR}/${page}.1 ${page}.1 ${CMAKE_INSTALL_MANDIR}/man1 GENERATED)
endforeach()
sellora_stage_gzip(${PROJECT_SOURCE_DIR}/README.md README.md ${CMAKE_INSTALL_DATADIR}/doc/sellora COPY)
sellora_stage_gzip(${SELLORA_PACKAGING_DIR}/changelog.in changelog ${CMAKE_INSTALL_DATADIR}/doc/sellora)

# Bitmap icons for menus that do not draw SVG, when a converter is present.
find_program(SELLORA_RSVG_CONVERT rsvg-convert)
find_program(SELLORA_IMAGEMAGICK convert)
foreach(size 48 128)
  set(png ${SELLORA_STAGE_DIR}/icons/${size}/sellora.png)
  if(SELLORA_RSVG_CONVERT)
    set(convert ${SELLORA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
        ${SELLORA_PACKAGING_DIR}/sellora.svg)
  elseif(SELLORA_IMAGEMAGICK)
    set(convert ${SELLORA_IMAGEMAGICK} -background none ${SELLORA_PACKAGING_DIR}/sellora.svg
        -resize ${size}x${size} ${png})
  else()
    continue()
  endif()
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SELLORA_STAGE_DIR}/icons/${size}
    COMMAND ${convert}
    DEPENDS ${SELLORA_PACKAGING_DIR}/sellora.svg
    COMMENT "Drawing the ${size} px icon")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND staged_files ${png})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${staged_files})

# --- The Debian package: sellora_<version>_amd64.deb ------------------------
# cpack rather than a debian/ folder: the package comes from the same install
# rules as "cmake --install", so the two layouts cannot drift apart, and no
# second build system has to be kept.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sellora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SELLORA_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Sellora")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the programs run (shell tools) or open at run time (dlopen) is not seen
# by dpkg-shlibdeps: the tools are Depends, the card service Recommends. The
# stamp's fonts are found through fontconfig: DejaVu Sans is needed, a CJK
# font recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libgtk-3-0 and the other linked libraries come from dpkg-shlibdeps, with versions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "poppler-utils, openssl, fonts-dejavu-core")
# libcurl is opened only for time-stamps (--tsa, "Sello de tiempo").
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pcscd, libccid, libpcsclite1, libcurl4, fonts-droid-fallback")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SELLORA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"PDF viewer and signer (PAdES) - visor y firma de documentos PDF
Sellora shows PDF documents and signs them with an advanced electronic
signature (PAdES: CMS SignedData, ETSI.CAdES.detached, RSA with SHA-256).
The key comes from the national electronic ID card (DNIe) through PC/SC, or
from a PKCS#12 file. The signed copy is appended to the original as an
incremental update, so earlier signatures stay valid. sellora-cli signs
without a window. The user interface is in Spanish.

Sellora muestra documentos PDF y los firma con una firma electrónica
avanzada (PAdES). La clave está en el DNIe, al que se llega por PC/SC, o en
un archivo PKCS#12. La copia firmada se añade al original como una
actualización incremental, de modo que las firmas anteriores siguen siendo
válidas. sellora-cli firma sin ventana.")
include(CPack)
