# The Debian package: `cpack -G DEB` in a build folder where the program is
# built makes ourivel_<version>_<arch>.deb. The program goes to bin and its
# assets to share/ourivel, where it looks for them when none lie beside it
# (pasta_recursos_do_executavel); the desktop entry and the hicolor icons let
# the desktop's menu list it. Nothing here runs during a normal build.

# The package's version follows the one the program shows (APP_VERSION, such
# as "2.0 BETA"), in Debian's form: "2.0~beta" sorts before the final "2.0".
file(STRINGS ${CMAKE_SOURCE_DIR}/src/local/caminhos.cpp linha_versao
  REGEX "APP_VERSION = QStringLiteral\\(\"[^\"]+\"\\)")
string(REGEX REPLACE ".*QStringLiteral\\(\"([^\"]+)\"\\).*" "\\1" versao_app "${linha_versao}")
string(TOLOWER "${versao_app}" versao_deb)
string(REGEX REPLACE "[ \t]+" "~" versao_deb "${versao_deb}")
if(NOT versao_deb MATCHES "^${PROJECT_VERSION}([~+.][a-z0-9.~+]*)?$")
  message(WARNING "APP_VERSION (\"${versao_app}\") does not follow project(VERSION ${PROJECT_VERSION}): "
    "the package takes ${PROJECT_VERSION}")
  set(versao_deb ${PROJECT_VERSION})
endif()

# cpack installs what is built and builds nothing itself: in a build folder
# with the tests and benchmarks, "install" would otherwise build all of them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ourivel RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION share/ourivel)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ourivel.desktop DESTINATION share/applications)
foreach(n 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icones/ourivel_${n}.png
    DESTINATION share/icons/hicolor/${n}x${n}/apps RENAME ourivel.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/logo.png DESTINATION share/icons/hicolor/512x512/apps RENAME ourivel.png)

set(OURIVEL_DEB_MANTENEDOR "Brisomar <ourivel@brisomar.invalid>" CACHE STRING
  "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ourivel)
set(CPACK_PACKAGE_VENDOR Brisomar)
set(CPACK_PACKAGE_VERSION ${versao_deb})
set(CPACK_PACKAGE_CONTACT "${OURIVEL_DEB_MANTENEDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Controle financeiro pessoal offline, em português do Brasil")
# Lines of at most 80 characters, as package managers show them.
set(CPACK_PACKAGE_DESCRIPTION "Contas, despesas e boletos, cartões de crédito com limite compartilhado,
investimentos com IR e IOF estimados e importação das faturas e extratos dos
bancos brasileiros. Os dados ficam em arquivos SQLite na pasta do usuário
(~/.ourivel); a internet só é usada para cotações, quando a pessoa pede.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The libraries it links, read from the executable by dpkg-shlibdeps, and what
# it loads without linking: the window system's platform plugin comes with
# libqt6gui6, the sound back-end with libqt6multimedia6, and these give the MP3
# decoder, WebP profile photos, the font that replaces Segoe UI and the
# Portuguese Yes/No of the dialog boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-good, qt6-image-formats-plugins, fonts-dejavu-core, qt6-translations-l10n")
# Market data over HTTPS checks certificates against the system's store;
# links and files open in the desktop's default programs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, xdg-utils")
# `package_source` packs the sources, never the build folders or git's store.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/")
include(CPack)

if(OURIVEL_TESTS)
  # Builds the package, reads it, unpacks it into a temporary root and starts
  # the unpacked program under Xvfb. Needs dpkg-deb (skipped without it).
  add_test(NAME pacote_deb
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/pacote_deb/testar_pacote.sh
      ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${versao_deb})
  # Its cost starts it first on a fresh build: last, it ran alone for a quarter
  # of a minute while the other cores had nothing left to do.
  set_tests_properties(pacote_deb PROPERTIES LABELS lento TIMEOUT 300 SKIP_RETURN_CODE 77 COST 60)
endif()
