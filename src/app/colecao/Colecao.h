#pragma once
// The collection and everything that works on it without a window: the
// records and their analysis queue (Biblioteca), the loader onto the booth's
// decks, the import of files and folders, the drive export, the browser's
// model and the controller's view of it. The program builds one beside the
// booth; tests build one over a booth of their own.
//
// Members are destroyed in reverse order: the export's and the loader's
// workers stop before the collection they read goes, and the session's undo
// makes its removals final while the collection is still there.
//
// Thread rules: UI thread only.

#include <filesystem>
#include <memory>

#include "app/Desfazer.h"
#include "app/cabine/Cabine.h"
#include "app/colecao/CarregadorDeFaixas.h"
#include "app/colecao/ColecaoDaControladora.h"
#include "app/colecao/FerramentasDaGrade.h"
#include "app/colecao/ImportacaoDeArquivos.h"
#include "app/colecao/ModeloDaColecao.h"
#include "app/colecao/OndasDosArquivos.h"
#include "app/colecao/ReanaliseDaColecao.h"
#include "app/colecao/TrocaDeListas.h"
#include "app/colecao/VigiaDeHotCues.h"
#include "drive/ExportacaoDoPendrive.h"
#include "library/Biblioteca.h"
#include "platform/KeyValueStore.h"
#include "platform/SistemaDeArquivos.h"

namespace zunda::app {

class Colecao {
public:
    // `decodificador` is the decks' (the booth's rate); `fs` the drive's file
    // system; `preferencias` (may be null) remembers the export's choice of
    // players. The booth, the decoder, `fs` and `preferencias` outlive the collection.
    Colecao(platform::Dispatcher& ui, Cabine& cabine, const platform::Decodificador& decodificador,
            library::Biblioteca::Opcoes opcoes, platform::SistemaDeArquivos& fs,
            platform::KeyValueStore* preferencias = nullptr);
    Colecao(const Colecao&) = delete;
    Colecao& operator=(const Colecao&) = delete;

    // The record of a music file in the collection (by its path, then by its
    // file key), or null. Reads the file's metadata.
    std::shared_ptr<library::Faixa> registroDe(const std::filesystem::path& arquivo) const;
    // Loads the file's record onto deck `n` and returns true; false when the
    // file is not in the collection (the command line's route).
    bool carregarArquivo(int n, const std::filesystem::path& arquivo, CarregadorDeFaixas::Feito feito);
    // Takes tracks out of the collection as one step of the session's undo;
    // their stored rows go when the session ends. The music files stay.
    void tirar(const std::vector<std::shared_ptr<library::Faixa>>& faixas);

    library::Biblioteca biblioteca;
    CarregadorDeFaixas carregador;
    FerramentasDaGrade grade;
    OndasDosArquivos ondasDosArquivos;
    ImportacaoDeArquivos importacao;
    TrocaDeListas troca;  // M3U8 playlists and the collection XML, in and out
    ReanaliseDaColecao reanalise;
    drive::ExportacaoDoPendrive exportacao;
    ModeloDaColecao modelo;
    ColecaoDaControladora controlavel;
    Desfazer desfazer;
    VigiaDeHotCues vigiaDeCues;
};

}  // namespace zunda::app
