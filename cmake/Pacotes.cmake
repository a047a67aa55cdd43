# What `cmake --install` lays out, and the packages CPack makes from it:
#
#   bin/zunda-dj, bin/zunda-cli
#   share/applications/br.com.zunda.ZundaDJ.desktop
#   share/icons/hicolor/{32x32,128x128,256x256}/apps/br.com.zunda.ZundaDJ.png, …/scalable/apps/….svg
#   share/metainfo/br.com.zunda.ZundaDJ.metainfo.xml      AppStream
#   share/zunda-dj/pacote.json                             product, version, platform (the update check reads it)
#   share/doc/zunda-dj/copyright
#
# `cpack` makes a .deb (installed under /usr by the system's package manager,
# which alone updates it) and the self-updatable archive
# zunda-dj-<versão>-<plataforma>.tar.gz, whose tree packaging/ArquivoAutoatualizavel.cmake
# rearranges into versoes/<versão>/ with a launcher and the link `atual`
# (src/atualizacao/Instalacao.h). The same archive, signed, is the update package.

include(GNUInstallDirs)

set(ZUNDA_ID "br.com.zunda.ZundaDJ")
# The platform as the update check names it (atualizacao::plataformaDestePrograma()).
string(TOLOWER "${CMAKE_SYSTEM_NAME}" ZUNDA_SO)
set(ZUNDA_PROCESSADOR "${CMAKE_SYSTEM_PROCESSOR}")
if(ZUNDA_PROCESSADOR MATCHES "^(arm64|ARM64)$")
  set(ZUNDA_PROCESSADOR "aarch64")
elseif(ZUNDA_PROCESSADOR MATCHES "^(AMD64|amd64)$")
  set(ZUNDA_PROCESSADOR "x86_64")
endif()
set(ZUNDA_PLATAFORMA "${ZUNDA_SO}-${ZUNDA_PROCESSADOR}")

configure_file(${PROJECT_SOURCE_DIR}/packaging/pacote.json.in ${PROJECT_BINARY_DIR}/pacote/pacote.json @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${ZUNDA_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/pacote/${ZUNDA_ID}.metainfo.xml @ONLY)

set(ZUNDA_PROGRAMAS zunda-cli)
if(ZUNDA_BUILD_APP)
  list(PREPEND ZUNDA_PROGRAMAS zunda-dj)
endif()
install(TARGETS ${ZUNDA_PROGRAMAS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${ZUNDA_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(tamanho 32x32 128x128 256x256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icones/${tamanho}/${ZUNDA_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${tamanho}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icones/${ZUNDA_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_BINARY_DIR}/pacote/${ZUNDA_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/pacote/pacote.json DESTINATION ${CMAKE_INSTALL_DATADIR}/zunda-dj)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zunda-dj RENAME copyright)

# The maintainer field of the .deb; a release build sets the maker's address.
set(ZUNDA_CONTATO "Zunda Produções <zunda-dj@zunda.invalid>" CACHE STRING "Maintainer of the zunda-dj packages")

set(CPACK_PACKAGE_NAME "zunda-dj")
set(CPACK_PACKAGE_VENDOR "Zunda Produções")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ZUNDA_CONTATO}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zunda DJ: biblioteca, controladora e pendrive para CDJ")
set(CPACK_PACKAGE_DESCRIPTION
    "Programa de DJ: importa e analisa as músicas (BPM, grade, tom em Camelot, energia, seções), toca em dois CDJs e um mixer simulados, aceita uma controladora MIDI e grava pendrives que os CDJs leem direto.")
set(CPACK_PACKAGE_FILE_NAME "zunda-dj-${PROJECT_VERSION}-${ZUNDA_PLATAFORMA}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the programs link, from dpkg-shlibdeps; Qt's display plugins
# are loaded at run time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")

set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/ArquivoAutoatualizavel.cmake")
set(CPACK_ZUNDA_LANCADOR "${PROJECT_SOURCE_DIR}/packaging/zunda-dj.sh")
include(CPack)
