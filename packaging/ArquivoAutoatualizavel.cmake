# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once the project is staged, before the
# package is made. For the self-updatable archive (TGZ) the staged tree moves
# into versoes/<versão>/, beside the launcher `zunda-dj` and the link
# `atual` -> versoes/<versão> (src/atualizacao/Instalacao.h): unpacked
# anywhere the user can write, it runs and updates itself; signed, the same
# file is the update package. The .deb keeps the system's layout.
if(NOT CPACK_GENERATOR STREQUAL "TGZ")
  return()
endif()

set(raiz "${CPACK_TEMPORARY_DIRECTORY}")
set(versao "${CPACK_PACKAGE_VERSION}")
file(GLOB entradas LIST_DIRECTORIES true "${raiz}/*")
file(MAKE_DIRECTORY "${raiz}/versoes/${versao}")
foreach(entrada ${entradas})
  get_filename_component(nome "${entrada}" NAME)
  file(RENAME "${entrada}" "${raiz}/versoes/${versao}/${nome}")
endforeach()
if(NOT EXISTS "${raiz}/versoes/${versao}/bin/zunda-dj")
  message(FATAL_ERROR "o arquivo autoatualizável precisa do zunda-dj (ZUNDA_BUILD_APP)")
endif()

file(COPY_FILE "${CPACK_ZUNDA_LANCADOR}" "${raiz}/zunda-dj")
file(CHMOD "${raiz}/zunda-dj" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                          WORLD_READ WORLD_EXECUTE)
file(CREATE_LINK "versoes/${versao}" "${raiz}/atual" SYMBOLIC)
