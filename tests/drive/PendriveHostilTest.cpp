// A drive someone else prepared, and exports racing for one drive.
//
// Links: a real export is made, then every folder and file of its layout, and
// every place the next export will make, is in turn taken by a symbolic link
// (to a copy of what stands there kept outside the drive, to a file outside,
// to nowhere, to itself), and the next export runs, its list of our files
// naming what lies behind the link. Nothing outside
// the drive may change, and the export either lands consistent or names the
// link.
//
// Writers: three exports of different tracks start together on one drive,
// fifty times; exactly one writes, the others refuse with the message, and the
// drive as read by readers written from the format notes is consistent every
// round.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <map>
#include <thread>

#include "ConsistenciaDoPendrive.h"
#include "FaixasDeTeste.h"
#include "TempDir.h"
#include "drive/GravacaoDoPendrive.h"
#include "drive/ManifestoDoPendrive.h"
#include "drive/Pdb.h"
#include "platform/sistema/SistemaDeArquivosPosix.h"

using namespace zunda::drive;
using namespace zunda::testing;
namespace fs = std::filesystem;
namespace platform = zunda::platform;

namespace {

Bytes conteudoDe(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void escrever(const fs::path& p, const std::string& texto) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
}

// Everything under a folder without following links: path, kind, content.
std::map<std::string, std::string> retrato(const fs::path& raiz) {
    std::map<std::string, std::string> r;
    if (!fs::exists(fs::symlink_status(raiz))) return r;
    for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const std::string nome = fs::relative(p, raiz).string();
        if (fs::is_symlink(it->symlink_status())) {
            r[nome] = "link " + fs::read_symlink(p).string();
        } else if (it->is_directory()) {
            r[nome] = "pasta";
        } else if (!it->is_regular_file()) {
            r[nome] = "especial";  // a FIFO, a device: never opened
        } else {
            const Bytes b = conteudoDe(p);
            r[nome] = std::string(b.begin(), b.end());
        }
    }
    return r;
}

// Tracks with music files of their own under `pasta`.
std::vector<zunda::library::Faixa> faixas(const fs::path& pasta, const std::vector<std::string>& nomes, double bpm) {
    std::vector<zunda::library::Faixa> r;
    for (const std::string& nome : nomes) {
        const std::string artista = nome.substr(0, nome.find(' '));
        zunda::library::Faixa f = faixaDeTeste(nome, artista, artista + " - " + nome + ".mp3");
        f.caminho = (pasta / f.arquivo).string();
        escrever(f.caminho, "música " + nome + std::string(3000 + nome.size() * 7, 'm'));
        f.tamanho = static_cast<std::int64_t>(fs::file_size(f.caminho));
        f.bpm = bpm;
        f.duracao = 1;
        r.push_back(f);
    }
    return r;
}

struct Gravou {
    bool pronto = false;
    std::string falha;
    ResumoPdb lido;
};

Gravou gravar(const fs::path& drive, const std::vector<zunda::library::Faixa>& fx,
              const std::function<void()>& aCadaArquivo = {}, std::chrono::milliseconds espera = {}) {
    platform::SistemaDeArquivosPosix posix;
    GravacaoDoPendrive::Opcoes o;
    o.fs = &posix;
    o.raiz = drive;
    o.agora = [] { return std::int64_t{1700000000}; };
    o.esperaPelaTrava = espera;
    if (aCadaArquivo) o.progresso = [&](int, int) { aCadaArquivo(); };
    Gravou g;
    try {
        g.lido = GravacaoDoPendrive(std::move(o)).gravar(planejarPendrive(fx, {})).lido;
        g.pronto = true;
    } catch (const GravacaoDoPendrive::Falha& e) {
        g.falha = e.what();
    } catch (const std::exception& e) {
        g.falha = e.what();
    }
    return g;
}

}  // namespace

TEST(PendriveHostil, LinksPlantedAnywhereInTheLayoutAreNeverFollowed) {
    TempDir dir;
    const fs::path modelo = dir.path() / "modelo";
    fs::create_directories(modelo);
    const auto primeiras = faixas(dir.path() / "musica", {"Ana Um", "Beto Dois"}, 120);
    ASSERT_TRUE(gravar(modelo, primeiras).pronto);
    // The next export takes Beto out (so his files go) and changes Ana's grid
    // (so hers are written anew): every kind of call meets the planted link.
    const auto segundas = faixas(dir.path() / "musica", {"Ana Um", "Caio Tres"}, 126);

    // Every place of the layout: those the first export made, and those the next
    // one makes (a new artist's folder, new analysis folders, the backup).
    const fs::path depois = dir.path() / "depois";
    fs::copy(modelo, depois, fs::copy_options::recursive);
    ASSERT_TRUE(gravar(depois, segundas).pronto);
    std::vector<std::string> lugares;
    int novos = 0;
    for (const auto& [nome, tipo] : retrato(modelo))
        lugares.push_back(nome);
    for (const auto& [nome, tipo] : retrato(depois)) {
        if (fs::exists(fs::symlink_status(modelo / nome))) continue;
        lugares.push_back(nome);
        ++novos;
    }
    ASSERT_GE(lugares.size(), 14u) << "the layout: " << ::testing::PrintToString(lugares);
    ASSERT_GE(novos, 4) << "the places only the next export makes: " << ::testing::PrintToString(lugares);

    enum class Alvo { copia, arquivo, nenhum, siMesmo };
    int recusadas = 0, rodadas = 0;
    for (const std::string& lugar : lugares) {
        for (Alvo alvo : {Alvo::copia, Alvo::arquivo, Alvo::nenhum, Alvo::siMesmo}) {
            SCOPED_TRACE(lugar + " / alvo " + std::to_string(static_cast<int>(alvo)));
            const fs::path rodada = dir.path() / ("r" + std::to_string(rodadas++));
            const fs::path drive = rodada / "usb", fora = rodada / "fora";
            fs::create_directories(fora);
            fs::copy(modelo, drive, fs::copy_options::recursive);
            escrever(fora / "segredo.txt", "não é do pendrive");
            // What the link leads to: a copy of what stood there, so following it
            // would find something worth writing over or removing.
            const fs::path plantado = drive / lugar;
            const fs::path origem = fs::exists(fs::symlink_status(plantado)) ? plantado : depois / lugar;
            fs::create_directories(plantado.parent_path());
            fs::path destino;
            switch (alvo) {
                case Alvo::copia:
                    destino = fora / "copia";
                    fs::copy(origem, destino, fs::copy_options::recursive);
                    if (fs::is_directory(destino)) escrever(destino / "segredo.txt", "de fora");
                    break;
                case Alvo::arquivo:
                    destino = fora / "segredo.txt";
                    break;
                case Alvo::nenhum:
                    destino = fora / "nao-existe";
                    break;
                case Alvo::siMesmo:
                    destino = plantado;
                    break;
            }
            fs::remove_all(plantado);
            fs::create_symlink(destino, plantado);
            // The list of our files names, through the link, what is outside.
            if (!fs::is_symlink(drive / "PIONEER") && !fs::is_symlink(drive / "PIONEER/.zunda-arquivos"))
                std::ofstream(drive / "PIONEER/.zunda-arquivos", std::ios::app) << "= /" << lugar << "/segredo.txt\n";
            const auto antes = retrato(fora);

            const Gravou g = gravar(drive, segundas);

            EXPECT_EQ(retrato(fora), antes) << "something outside the drive changed";
            if (g.pronto) {
                const ConsistenciaDoPendrive k =
                    conferirPendrive(drive, conteudoDe(drive / "PIONEER/rekordbox/export.pdb"));
                EXPECT_EQ(k.consistentes, 2) << ::testing::PrintToString(k.problemas);
            } else {
                ++recusadas;
                EXPECT_NE(g.falha.find("é um link simbólico, e não sigo links dentro de " + drive.string()),
                          std::string::npos)
                    << g.falha;
            }
        }
    }
    // Where the export writes through a folder, a link there stops it.
    EXPECT_GE(recusadas, 20);
}

TEST(PendriveHostil, TheCaseFromTheReportRemovesNothingOutside) {
    TempDir dir;
    const fs::path drive = dir.path() / "usb", fora = dir.path() / "fora";
    fs::create_directories(drive);
    ASSERT_TRUE(gravar(drive, faixas(dir.path() / "musica", {"Ana Um"}, 120)).pronto);
    escrever(fora / "secret.txt", "segredo");
    fs::create_symlink(fora, drive / "Contents/evil");
    std::ofstream(drive / "PIONEER/.zunda-arquivos", std::ios::app) << "= /Contents/evil/secret.txt\n";
    const Gravou g = gravar(drive, faixas(dir.path() / "musica", {"Beto Dois"}, 120));
    EXPECT_TRUE(g.pronto) << g.falha;
    EXPECT_EQ(conteudoDe(fora / "secret.txt"), (Bytes{'s', 'e', 'g', 'r', 'e', 'd', 'o'}));

    // PIONEER itself a link: nothing is written into the folder it names.
    const fs::path outro = dir.path() / "usb2", alvo = dir.path() / "alvo";
    fs::create_directories(outro);
    fs::create_directories(alvo);
    fs::create_symlink(alvo, outro / "PIONEER");
    const Gravou h = gravar(outro, faixas(dir.path() / "musica", {"Ana Um"}, 120));
    EXPECT_FALSE(h.pronto);
    EXPECT_NE(h.falha.find((outro / "PIONEER").string() + " é um link simbólico"), std::string::npos) << h.falha;
    EXPECT_TRUE(fs::is_empty(alvo));
}

TEST(PendriveHostil, ThreeExportsAtOnceOneWritesTheOthersRefuse) {
    TempDir dir;
    const fs::path drive = dir.path() / "usb";
    fs::create_directories(drive);
    // Three exports of different tracks and grids, so a mix of them would show.
    const std::vector<std::vector<zunda::library::Faixa>> planos = {
        faixas(dir.path() / "a", {"Ana Um", "Beto Dois", "Caio Tres"}, 120),
        faixas(dir.path() / "b", {"Beto Dois", "Dani Quatro"}, 124),
        faixas(dir.path() / "c", {"Caio Tres", "Ana Um", "Eva Cinco", "Fabi Seis"}, 128)};
    std::map<double, std::map<std::string, std::vector<std::uint8_t>>> fontes;  // by tempo, then title
    for (const auto& p : planos) {
        for (const auto& f : p)
            fontes[f.bpm][f.titulo] = conteudoDe(f.caminho);
    }
    std::map<int, int> vencedores;
    for (int rodada = 0; rodada < 50; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        std::atomic<int> terminadas{0};
        std::barrier largada(3);
        std::vector<Gravou> r(3);
        std::vector<std::thread> t;
        for (int i = 0; i < 3; ++i) {
            t.emplace_back([&, i] {
                largada.arrive_and_wait();
                // The one writing holds on until the others are done: they must
                // have met its lock, never a drive half written by it.
                r[static_cast<std::size_t>(i)] = gravar(drive, planos[static_cast<std::size_t>((i + rodada) % 3)], [&] {
                    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    while (terminadas < 2 && std::chrono::steady_clock::now() < limite)
                        std::this_thread::yield();
                });
                ++terminadas;
            });
        }
        for (std::thread& x : t)
            x.join();
        int escritas = 0;
        for (int i = 0; i < 3; ++i) {
            const Gravou& g = r[static_cast<std::size_t>(i)];
            if (g.pronto) {
                ++escritas;
                ++vencedores[(i + rodada) % 3];
            } else {
                EXPECT_EQ(g.falha, kOutroGravando);
            }
        }
        EXPECT_EQ(escritas, 1);
        const Bytes banco = conteudoDe(drive / "PIONEER/rekordbox/export.pdb");
        const std::vector<notas::FaixaDoPdb> lidas = notas::faixasDoPdb(banco);
        ASSERT_FALSE(lidas.empty());
        const ConsistenciaDoPendrive k = conferirPendrive(drive, banco, fontes[lidas.front().bpm]);
        EXPECT_EQ(k.consistentes, k.faixas) << ::testing::PrintToString(k.problemas);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(vencedores.size(), 2u) << "the same plan won every round: the drive was rewritten by one plan only";
}

TEST(PendriveHostil, ALockHeldByAnotherWriterWaitsThenRefusesAndADeadOneIsGone) {
    TempDir dir;
    const fs::path drive = dir.path() / "usb";
    fs::create_directories(drive);
    const auto fx = faixas(dir.path() / "musica", {"Ana Um"}, 120);
    int canal[2];
    ASSERT_EQ(::pipe(canal), 0);
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // Another program holding the drive, then killed while it holds it.
        platform::SistemaDeArquivosPosix posix;
        auto trava = posix.travar(drive);
        const char ok = trava ? 'k' : 'x';
        if (::write(canal[1], &ok, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(canal[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'k');
    const Gravou g = gravar(drive, fx, {}, std::chrono::milliseconds(300));
    EXPECT_FALSE(g.pronto);
    EXPECT_EQ(g.falha, kOutroGravando);
    EXPECT_FALSE(fs::exists(drive / "PIONEER/rekordbox/export.pdb"));
    ::kill(filho, SIGKILL);
    ::waitpid(filho, nullptr, 0);
    ::close(canal[0]);
    ::close(canal[1]);
    const Gravou h = gravar(drive, fx);
    EXPECT_TRUE(h.pronto) << h.falha;
}

// Where the drive's database or our list of files should be, something that is
// no file (a FIFO would hold a read forever, a folder cannot be read): the
// export refuses, naming the place, before it writes anything.
TEST(PendriveHostil, NoFileWhereTheDatabaseOrTheListShouldBeStopsTheExportNamingIt) {
    TempDir dir;
    const auto fx = faixas(dir.path() / "musica", {"Ana Um"}, 120);
    struct Caso {
        const char* lugar;
        bool fila;  // a FIFO, else a folder
    };
    const Caso casos[] = {{"PIONEER/rekordbox/export.pdb", true},
                          {"PIONEER/rekordbox/export.pdb", false},
                          {"PIONEER/.zunda-arquivos", true},
                          {"PIONEER/.zunda-arquivos", false}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.lugar) + (c.fila ? " FIFO" : " folder"));
        const fs::path drive = dir.path() / ("usb" + std::to_string(n++));
        const fs::path aqui = drive / c.lugar;
        fs::create_directories(aqui.parent_path());
        if (c.fila) {
            ASSERT_EQ(::mkfifo(aqui.c_str(), 0644), 0);
        } else {
            fs::create_directory(aqui);
        }
        const auto antes = retrato(drive);
        const Gravou g = gravar(drive, fx);
        EXPECT_FALSE(g.pronto);
        EXPECT_NE(g.falha.find(std::string("/") + c.lugar + ": "), std::string::npos) << g.falha;
        EXPECT_EQ(retrato(drive), antes) << "written before refusing";
    }
}
