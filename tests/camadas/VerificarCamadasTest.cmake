# Plants includes in a copy of src/ and runs the layer check over it: each plant
# a layer may not make must fail the check naming the planted file, and the
# allowed ones must pass. Guards the check itself, so a hole reopened in
# cmake/VerificarCamadas.cmake is caught even while no source exercises it.
#   cmake -DRAIZ=<source dir> -DCOPIA=<scratch dir> -P VerificarCamadasTest.cmake

cmake_minimum_required(VERSION 3.25)
set(VERIFICAR "${RAIZ}/cmake/VerificarCamadas.cmake")

file(REMOVE_RECURSE "${COPIA}")
file(MAKE_DIRECTORY "${COPIA}")
file(COPY "${RAIZ}/src" DESTINATION "${COPIA}")

function(verificar saida_rc saida_texto)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DRAIZ=${COPIA} -P "${VERIFICAR}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${saida_rc} "${rc}" PARENT_SCOPE)
  set(${saida_texto} "${out}${err}" PARENT_SCOPE)
endfunction()

verificar(rc texto)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "o src/ de verdade não passa na verificação:\n${texto}")
endif()

# Cases: "arquivo plantado|include|REPROVA or PASSA". Project headers a case
# names are created in the copy when missing, so renames elsewhere do not
# change what a case tests.
set(CASOS
  # Angle brackets name project headers as well as quotes do.
  "analysis/Plantado.cpp|<engine/AudioContext.h>|REPROVA"
  "engine/Plantado.cpp|\"library/Faixa.h\"|REPROVA"
  "engine/deck/Plantado.cpp|\"../../library/Faixa.h\"|REPROVA"
  "cli/Plantado.cpp|<app/Estilo.h>|REPROVA"
  # A quoted outside header is the outside header.
  "engine/Plantado.cpp|\"sqlite3.h\"|REPROVA"
  # Every outside library only in its folders; the core in none.
  "platform/Plantado.cpp|<nlohmann/json.hpp>|REPROVA"
  "platform/Plantado.h|<kiss_fftr.h>|REPROVA"
  "analysis/Plantado.cpp|<kiss_fftr.h>|REPROVA"
  "drive/Plantado.cpp|<pugixml.hpp>|REPROVA"
  "library/Plantado.cpp|<QString>|REPROVA"
  "devices/Plantado.cpp|<taglib/tag.h>|REPROVA"
  # A library not in the table.
  "devices/Plantado.cpp|<yaml-cpp/yaml.h>|REPROVA"
  # What the table allows.
  "engine/deck/Plantado.cpp|\"Deck.h\"|PASSA"
  "engine/deck/Plantado.cpp|<analysis/Tempo.h>|PASSA"
  "engine/Plantado.cpp|<kiss_fftr.h>|PASSA"
  "platform/sqlite/Plantado.cpp|<sqlite3.h>|PASSA"
  "library/banco/Plantado.cpp|<nlohmann/json.hpp>|PASSA"
  "platform/Plantado.cpp|<vector>|PASSA"
  "platform/Plantado.cpp|<unistd.h>|PASSA"
  "app/Plantado.cpp|<engine/AudioContext.h>|PASSA")

set(FALHAS "")
foreach(caso ${CASOS})
  string(REPLACE "|" ";" partes "${caso}")
  list(GET partes 0 arquivo)
  list(GET partes 1 inclusao)
  list(GET partes 2 esperado)
  if(inclusao MATCHES "^[<\"]((engine|library|analysis|app)/[A-Za-z]+\\.h)[>\"]$")
    if(NOT EXISTS "${COPIA}/src/${CMAKE_MATCH_1}")
      file(WRITE "${COPIA}/src/${CMAKE_MATCH_1}" "#pragma once\n")
    endif()
  endif()
  file(WRITE "${COPIA}/src/${arquivo}" "#include ${inclusao}\n")
  verificar(rc texto)
  file(REMOVE "${COPIA}/src/${arquivo}")
  if(esperado STREQUAL "REPROVA")
    if(rc EQUAL 0)
      list(APPEND FALHAS "${arquivo}: #include ${inclusao} passou")
    elseif(NOT texto MATCHES "${arquivo}: inclui")
      list(APPEND FALHAS "${arquivo}: #include ${inclusao} reprovou sem dizer o arquivo:\n${texto}")
    endif()
  elseif(NOT rc EQUAL 0)
    list(APPEND FALHAS "${arquivo}: #include ${inclusao} reprovou:\n${texto}")
  endif()
endforeach()

file(REMOVE_RECURSE "${COPIA}")
if(FALHAS)
  list(JOIN FALHAS "\n  " texto)
  message(FATAL_ERROR "A verificação das camadas errou:\n  ${texto}")
endif()
list(LENGTH CASOS n)
message(STATUS "camadas: ${n} casos conferidos")
