# Holds the layers to their allowed edges by reading every #include under src/.
# Run by the build (target `camadas`, a dependency of every target of ours)
# whenever a source changes:
#   cmake -DRAIZ=<source dir> -DCARIMBO=<stamp file> -P VerificarCamadas.cmake
# A file's unit is its folder under src/ ("engine", "platform", ...), or the
# implementation folder for the platform's and the collection's implementations
# ("platform/sqlite", "library/banco").
#
# Each include is resolved as the compiler does: a quoted one beside the file
# first, then (quoted or angle-bracketed) under src/. What resolves into src/ is
# a project header and must be an allowed edge; anything else must be a system
# header or belong to an outside library of the table below, and only the
# folders listed for that library may use it. A header of an unknown library
# fails too: a new library gets its row here, with the folders that may use it.

cmake_minimum_required(VERSION 3.25)

# Units each unit may include from ("*" means every unit but the Qt app).
set(PODE_platform "platform")
set(PODE_analysis "analysis;platform")
# Sideways edge: a deck analyses its track's tempo with the analysis detector.
set(PODE_engine "engine;analysis;platform")
set(PODE_library "library;analysis;platform")
# Sideways edge: the export reads the collection's records.
set(PODE_drive "drive;library;analysis;platform")
set(PODE_controller "controller;engine;analysis;platform")
set(PODE_spotify "spotify;library;analysis;platform")
set(PODE_devices "devices;engine;analysis;platform")
# The program's self-update: manifest, signatures, the installation on disk.
set(PODE_atualizacao "atualizacao;platform")
set(PODE_library/banco "library/banco;library;analysis;platform;platform/sqlite")
# Composition roots: everything (the command line never the window).
set(PODE_cli "*")
set(PODE_app "*;app")

# Outside libraries: the header pattern and the units that may use it. The
# platform core is in none of them: it takes the outside world by interfaces.
set(LIBS sqlite ffmpeg taglib rtaudio rtmidi qt curl openssl libarchive nlohmann pugixml kissfft)
set(LIB_sqlite_RE "^sqlite3(ext)?\\.h$")
set(LIB_sqlite_PODE "platform/sqlite")
set(LIB_ffmpeg_RE "^lib(avcodec|avformat|avutil|swresample|swscale|avfilter|avdevice)/")
set(LIB_ffmpeg_PODE "platform/ffmpeg")
set(LIB_taglib_RE "^taglib/")
set(LIB_taglib_PODE "platform/taglib")
set(LIB_rtaudio_RE "^(RtAudio\\.h|rtaudio/)")
set(LIB_rtaudio_PODE "platform/rtaudio")
set(LIB_rtmidi_RE "^(RtMidi\\.h|rtmidi/)")
set(LIB_rtmidi_PODE "platform/rtmidi")
set(LIB_qt_RE "^(Q[A-Za-z]+|Qt[A-Za-z]+/.*|qt6?keychain/.*)$")
set(LIB_qt_PODE "app;platform/qt")
set(LIB_curl_RE "^curl/")
set(LIB_curl_PODE "platform/curl;app;cli")
set(LIB_openssl_RE "^openssl/")
set(LIB_openssl_PODE "platform/openssl;platform/curl;app;cli")
set(LIB_libarchive_RE "^archive(_entry)?\\.h$")
set(LIB_libarchive_PODE "platform/libarchive")
# JSON: the files the program writes and reads (analysis reports, mappings, the
# update manifest, the store's cue column, the Web API's answers, the CLI's output).
set(LIB_nlohmann_RE "^nlohmann/")
set(LIB_nlohmann_PODE "analysis;library;library/banco;controller;spotify;atualizacao;cli;app")
# XML: the controller's mapping importers and the collection XML other DJ
# software exchanges (the collection's own format, like its JSON columns).
set(LIB_pugixml_RE "^pugixml\\.hpp$")
set(LIB_pugixml_PODE "controller;library")
# The FFT under the engine's convolution.
set(LIB_kissfft_RE "^(kiss_fft|kissfft/)")
set(LIB_kissfft_PODE "engine")

# The C++ and C standard libraries and the operating system's headers: any unit.
set(SISTEMA_RE
    "^[a-z_]+$"
    "^(assert|complex|ctype|errno|fenv|float|inttypes|iso646|limits|locale|math|setjmp|signal|stdalign|stdarg|stdatomic|stdbool|stddef|stdint|stdio|stdlib|string|strings|tgmath|time|uchar|wchar|wctype)\\.h$"
    "^(unistd|fcntl|dirent|poll|pthread|dlfcn|termios|pwd|grp|glob|sched|semaphore|spawn|syslog|libgen|fnmatch|netdb|ifaddrs)\\.h$"
    "^(sys|netinet|arpa|net|linux|mach|mach-o)/")

# The unit of a path relative to src/.
function(unidade_de caminho saida)
  string(REGEX MATCH "^[^/]+" camada "${caminho}")
  set(u "${camada}")
  if(camada STREQUAL "platform" OR camada STREQUAL "library")
    string(REGEX MATCH "^[^/]+/[^/]+/" sub "${caminho}")
    if(sub)
      string(REGEX REPLACE "/$" "" u "${sub}")
    endif()
  endif()
  set(${saida} "${u}" PARENT_SCOPE)
endfunction()

# Where an include of `fonte` lands: a path relative to src/, or empty when it
# is not a project header.
function(resolver fonte alvo aspas saida)
  set(achado "")
  if(aspas)
    get_filename_component(pasta "${fonte}" DIRECTORY)
    cmake_path(SET junto NORMALIZE "${RAIZ}/src/${pasta}/${alvo}")
    if(EXISTS "${junto}" AND NOT IS_DIRECTORY "${junto}")
      set(achado "${junto}")
    endif()
  endif()
  if(NOT achado)
    cmake_path(SET naRaiz NORMALIZE "${RAIZ}/src/${alvo}")
    if(EXISTS "${naRaiz}" AND NOT IS_DIRECTORY "${naRaiz}")
      set(achado "${naRaiz}")
    endif()
  endif()
  if(achado)
    cmake_path(RELATIVE_PATH achado BASE_DIRECTORY "${RAIZ}/src" OUTPUT_VARIABLE relativo)
    if(relativo MATCHES "^\\.\\./")
      set(relativo "")  # outside src/: not ours
    endif()
    set(${saida} "${relativo}" PARENT_SCOPE)
  else()
    set(${saida} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE FONTES RELATIVE "${RAIZ}/src" "${RAIZ}/src/*.h" "${RAIZ}/src/*.hpp" "${RAIZ}/src/*.cpp")
set(ERROS "")
foreach(fonte ${FONTES})
  unidade_de("${fonte}" origem)
  if(NOT DEFINED PODE_${origem})
    # A platform implementation: the core and itself (and the shared OS one).
    if(origem MATCHES "^platform/")
      set(PODE_${origem} "platform;${origem};platform/sistema")
    else()
      list(APPEND ERROS "${fonte}: a pasta ${origem} não está entre as camadas conhecidas (cmake/VerificarCamadas.cmake)")
      continue()
    endif()
  endif()
  set(pode "${PODE_${origem}}")
  file(STRINGS "${RAIZ}/src/${fonte}" linhas REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(linha ${linhas})
    if(linha MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(alvo "${CMAKE_MATCH_1}")
      set(aspas TRUE)
      set(mostra "\"${alvo}\"")
    elseif(linha MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(alvo "${CMAKE_MATCH_1}")
      set(aspas FALSE)
      set(mostra "<${alvo}>")
    else()
      continue()
    endif()
    resolver("${fonte}" "${alvo}" ${aspas} projeto)
    if(projeto)
      unidade_de("${projeto}" destino)
      if(destino STREQUAL "app" AND NOT origem STREQUAL "app")
        list(APPEND ERROS "${fonte}: inclui ${mostra} (só o programa de janela inclui app/)")
      elseif("*" IN_LIST pode)
        continue()
      elseif(NOT destino IN_LIST pode)
        list(APPEND ERROS "${fonte}: inclui ${mostra}, mas ${origem} não depende de ${destino}")
      endif()
      continue()
    endif()
    set(conhecido FALSE)
    foreach(lib ${LIBS})
      if(alvo MATCHES "${LIB_${lib}_RE}")
        set(conhecido TRUE)
        if(NOT origem IN_LIST LIB_${lib}_PODE)
          string(REPLACE ";" ", " quem "${LIB_${lib}_PODE}")
          list(APPEND ERROS "${fonte}: inclui ${mostra} (${lib}), que só ${quem} podem usar")
        endif()
        break()
      endif()
    endforeach()
    if(NOT conhecido)
      foreach(padrao ${SISTEMA_RE})
        if(alvo MATCHES "${padrao}")
          set(conhecido TRUE)
          break()
        endif()
      endforeach()
    endif()
    if(NOT conhecido)
      list(APPEND ERROS "${fonte}: inclui ${mostra}, que não é do projeto nem de uma biblioteca da tabela (cmake/VerificarCamadas.cmake)")
    endif()
  endforeach()
endforeach()

if(ERROS)
  list(JOIN ERROS "\n  " texto)
  message(FATAL_ERROR "Camadas: inclusões fora das dependências permitidas:\n  ${texto}")
endif()
if(CARIMBO)
  file(TOUCH "${CARIMBO}")
endif()
