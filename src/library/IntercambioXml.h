#pragma once
// A DJ's library in and out of the collection XML (ColecaoXml.h).
//
// Importing adds the files the XML names (those found on this machine) to the
// collection, or updates them when they are in it already, and takes from the
// file what the DJ prepared elsewhere: names, genre, comment, rating, colour,
// the beat grid (TEMPO) and the cues (POSITION_MARK: hot cues by pad, memory
// cues, with their names and colours). That grid and those cues are kept over
// our own analysis, which still runs for what the file lacks (key, energy,
// waveforms). The playlist tree is merged into ours: a folder or playlist of
// the same name in the same place is the same one, so importing a file twice
// changes nothing the second time.
//
// Exporting writes every track with its grid and cues and the whole tree;
// re-importing that file into an empty collection gives the same collection.
//
// Thread rules: UI thread only (they work on the collection).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/Biblioteca.h"
#include "library/ColecaoXml.h"

namespace zunda::library {

struct ResumoDoXml {
    int novas = 0;                        // tracks added to the collection
    int atualizadas = 0;                  // tracks already in it, updated from the file
    std::vector<std::string> semArquivo;  // Locations with no file here (or none we may read)
    int listas = 0;                       // playlists created or filled
    int entradas = 0;                     // tracks put into playlists
    std::vector<std::string> recusadas;   // folders or playlists left out, with why (too deep, say)
};

ResumoDoXml importarColecaoXml(Biblioteca& b, const ColecaoXml& c);
// The same without waiting: the files are read on the collection's import
// worker (Biblioteca::adicionarSemEsperar), then `feito` gets the summary.
void importarColecaoXmlSemEsperar(Biblioteca& b, std::shared_ptr<const ColecaoXml> c,
                                  std::function<void(ResumoDoXml)> feito);
ColecaoXml colecaoXmlDe(const Biblioteca& b);

}  // namespace zunda::library
