# cmake --install into a scratch prefix, then the layout checked (Comum.cmake).
#   cmake -DBUILD=… -DVERSAO=… -DPLATAFORMA=… -DAPP=ON|OFF -DTEMP=… -P ConferirInstalacao.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Comum.cmake)
file(REMOVE_RECURSE "${TEMP}")
rodar(saida ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${TEMP}/prefixo")
fim()
conferir_arvore("${TEMP}/prefixo")
# Nothing but the program's own files: no tests, benchmarks or fuzz programs.
file(GLOB programas RELATIVE "${TEMP}/prefixo/bin" "${TEMP}/prefixo/bin/*")
list(SORT programas)
if(APP AND NOT programas STREQUAL "zunda-cli;zunda-dj")
  falha("bin/ traz ${programas}")
endif()
fim()
file(REMOVE_RECURSE "${TEMP}")
