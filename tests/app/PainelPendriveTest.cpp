// The drive export panel: its texts, an export into a folder and its
// read-back, a failing drive, a refused second export, and the playlist the
// Spotify panel hands over.
#include "app/paineis/PainelPendrive.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <map>

#include "Achar.h"
#include "app/Estilo.h"
#include "app/JanelaPrincipal.h"
#include "app/cabine/LacoDeQuadros.h"
#include "app/colecao/NavegadorDaColecao.h"
#include "colecao/MesaDaColecao.h"
#include "drive/Pdb.h"
#include "drive/SistemaComFalhas.h"
#include "drive/StringDS.h"

using zunda::app::PainelPendrive;
using zunda::drive::ExportacaoDoPendrive;
using zunda::testing::MesaDaColecao;

namespace {

using zunda::testing::achar;

// Two analysed tracks and one still queued.
void abrirTres(MesaDaColecao& m, zunda::platform::SistemaDeArquivos* fs = nullptr) {
    auto naFila = m.registro("Na fila", "Z");
    naFila.estado = zunda::library::kNaFila;
    m.abrir({m.registro("Strobe", "deadmau5", 128, "8A", 7), m.registro("Levels", "Avicii", 126, "9A", 8), naFila}, fs);
}

struct Painel {
    explicit Painel(MesaDaColecao& m) {
        PainelPendrive::Ligacoes l;
        l.escolherPasta = [this] {
            ++perguntas;
            return pasta;
        };
        painel = std::make_unique<PainelPendrive>(m.colecao->exportacao, m.colecao->biblioteca, l);
        painel->resize(420, 800);
        painel->show();
    }
    QString log() { return achar<QLabel>(*painel, "pdLog")->text(); }
    // The dialog answers with a folder "PENDRIVE" of the test's.
    std::filesystem::path responderComPendrive(MesaDaColecao& m) {
        const auto destino = m.dir.path() / "PENDRIVE";
        std::filesystem::create_directories(destino);
        pasta = QString::fromStdString(destino.string());
        return destino;
    }

    QString pasta;
    int perguntas = 0;
    std::unique_ptr<PainelPendrive> painel;
};

}  // namespace

TEST(PainelPendrive, ShowsWhatGoesToTheDriveAndHow) {
    MesaDaColecao m;
    abrirTres(m);
    Painel p(m);
    EXPECT_EQ(achar<QLabel>(*p.painel, "pdResumo")->text(), "2 de 3 músicas analisadas vão para o pendrive.");
    EXPECT_FALSE(achar<QPushButton>(*p.painel, "pdTodas")->isVisible());
    EXPECT_EQ(achar<QLineEdit>(*p.painel, "pdPlaylist")->text(), "Zunda DJ");
    auto* gravar = achar<QPushButton>(*p.painel, "pdGravar");
    EXPECT_EQ(gravar->text(), "Escolher o pendrive e gravar");
    EXPECT_TRUE(gravar->property("classe").toString().contains("forte"));
    EXPECT_TRUE(achar<QLabel>(*p.painel, "pdLog")->property("classe").toString().contains("aviso"));
    QString tudo;
    for (auto* l : p.painel->findChildren<QLabel*>())
        tudo += l->text() + "\n";
    for (const char* texto :
         {"Nome da playlist", "O que vai no pendrive", "PIONEER/rekordbox/export.pdb", "o banco que o CDJ lê",
          "PIONEER/USBANLZ/.../ANLZ0000.DAT", ".EXT", "grade de beats, hot cues e onda", "Contents/", "as músicas",
          "Formate o pendrive em FAT32 (o que todo CDJ lê). Firmware do aparelho não é tocado: a compatibilidade vem "
          "só do formato do pendrive. Se já houver um export do rekordbox, as músicas e playlists dele continuam "
          "listadas ao lado das nossas, e uma cópia dele fica guardada ao lado antes de gravar, e nunca é apagada. "
          "Das cópias dos exports do próprio Zunda DJ, ficam as 3 mais novas."}) {
        EXPECT_TRUE(tudo.contains(QString::fromUtf8(texto))) << texto;
    }
    // The summary follows the collection.
    m.bib().remover(m.faixa(0));
    EXPECT_EQ(achar<QLabel>(*p.painel, "pdResumo")->text(), "1 de 2 músicas analisadas vão para o pendrive.");

    // A file changed since its analysis is named when the panel shows again,
    // before anything is written.
    std::filesystem::resize_file(m.faixa(0)->caminho, 10);
    p.painel->hide();
    p.painel->show();
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.conferindoFaixas(); }));
    EXPECT_EQ(achar<QLabel>(*p.painel, "pdResumo")->text(),
              "0 de 2 músicas analisadas vão para o pendrive. Ficam de fora: Avicii - Levels.wav (o arquivo mudou "
              "depois da análise; vai ser analisada de novo).");
}

TEST(PainelPendrive, AnExportIntoAFolderEndsReadBackAndTheNameFieldNamesThePlaylist) {
    MesaDaColecao m;
    abrirTres(m);
    Painel p(m);
    const auto destino = p.responderComPendrive(m);
    auto* nome = achar<QLineEdit>(*p.painel, "pdPlaylist");
    nome->clear();
    QTest::keyClicks(nome, "Sexta <3");
    QTest::mouseClick(achar<QPushButton>(*p.painel, "pdGravar"), Qt::LeftButton);
    EXPECT_EQ(p.perguntas, 1);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    ASSERT_EQ(m.colecao->exportacao.estado, ExportacaoDoPendrive::Estado::pronto) << m.colecao->exportacao.log;
    EXPECT_TRUE(p.log().startsWith("<b>Pendrive pronto.</b> ")) << p.log().toStdString();
    // Styled as the success it is, not as a warning.
    const QString classe = achar<QLabel>(*p.painel, "pdLog")->property("classe").toString();
    EXPECT_TRUE(classe.contains("ok") && !classe.contains("aviso")) << classe.toStdString();
    EXPECT_TRUE(p.log().contains("Lido de volta: 2 faixas, playlist &quot;Sexta &lt;3&quot;")) << p.log().toStdString();
    EXPECT_FALSE(achar<QProgressBar>(*p.painel, "pdProgresso")->isVisible());
    EXPECT_TRUE(std::filesystem::exists(destino / "PIONEER" / "rekordbox" / "export.pdb"));

    // Again over it: the old database is kept beside the new one, and the log says so.
    QTest::mouseClick(achar<QPushButton>(*p.painel, "pdGravar"), Qt::LeftButton);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    EXPECT_TRUE(p.log().contains("Já havia um export.pdb: cópia de segurança guardada ao lado."))
        << p.log().toStdString();
}

TEST(PainelPendrive, AFailingDriveSaysWhatWasNotWrittenAndKeepsTheOldDatabase) {
    MesaDaColecao m;
    zunda::testing::SistemaComFalhas fs;
    fs.falharAoCriar = 2;
    abrirTres(m, &fs);
    Painel p(m);
    const auto banco = p.responderComPendrive(m) / "PIONEER" / "rekordbox" / "export.pdb";
    std::filesystem::create_directories(banco.parent_path());
    zunda::testing::gravar(banco, {'v', 'e', 'l', 'h', 'o'});
    m.colecao->exportacao.substituir = true;  // it does not read as a database: replacing it was asked for
    QTest::mouseClick(achar<QPushButton>(*p.painel, "pdGravar"), Qt::LeftButton);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    EXPECT_EQ(m.colecao->exportacao.estado, ExportacaoDoPendrive::Estado::falhou);
    EXPECT_TRUE(p.log().startsWith("Não gravei /")) << p.log().toStdString();
    EXPECT_TRUE(p.log().contains("No space left on device")) << p.log().toStdString();
    EXPECT_EQ(zunda::testing::lerBytes(banco), (std::vector<std::uint8_t>{'v', 'e', 'l', 'h', 'o'}));
}

TEST(PainelPendrive, NothingReadyOrNoFolderChosenWritesNothing) {
    MesaDaColecao m;
    m.abrir({});
    Painel p(m);
    p.pasta = QString::fromStdString(m.dir.path().string());
    QTest::mouseClick(achar<QPushButton>(*p.painel, "pdGravar"), Qt::LeftButton);
    EXPECT_EQ(p.perguntas, 0);
    EXPECT_EQ(p.log(), "Importe e espere analisar pelo menos uma música.");

    MesaDaColecao m2;
    abrirTres(m2);
    Painel p2(m2);
    QTest::mouseClick(achar<QPushButton>(*p2.painel, "pdGravar"), Qt::LeftButton);  // the dialog is cancelled
    EXPECT_EQ(p2.perguntas, 1);
    EXPECT_EQ(m2.colecao->exportacao.estado, ExportacaoDoPendrive::Estado::parado);
    EXPECT_EQ(p2.log(), "");
}

TEST(PainelPendrive, ASecondExportWhileOneRunsIsRefusedWithAMessage) {
    MesaDaColecao m;
    abrirTres(m);
    Painel p(m);
    p.responderComPendrive(m);
    auto* gravar = achar<QPushButton>(*p.painel, "pdGravar");
    // The worker needs the UI loop to fetch waveforms: without a turn of it, the first is still running.
    gravar->click();
    ASSERT_TRUE(m.colecao->exportacao.gravando());
    EXPECT_TRUE(achar<QProgressBar>(*p.painel, "pdProgresso")->isVisible());
    gravar->click();
    EXPECT_EQ(p.perguntas, 1);
    EXPECT_TRUE(p.log().contains(QString::fromUtf8(PainelPendrive::kJaGravando))) << p.log().toStdString();
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    EXPECT_EQ(m.colecao->exportacao.estado, ExportacaoDoPendrive::Estado::pronto);
    EXPECT_FALSE(p.log().contains(QString::fromUtf8(PainelPendrive::kJaGravando)));
}

TEST(PainelPendrive, APlaylistFromSpotifyArrivesCutTo60CharactersWithAnEmptyLog) {
    MesaDaColecao m;
    abrirTres(m);
    zunda::app::JanelaPrincipal janela(true);
    zunda::app::LacoDeQuadros laco(&janela);
    zunda::app::NavegadorDaColecao nav(janela, *m.colecao, m.booth.cabine, laco, {{}, [] { return QString(); }});
    janela.resize(1500, 960);
    janela.show();
    // A message from before.
    m.colecao->exportacao.log = "antes";
    nav.pendrive->pintarPendrive();
    auto* log = achar<QLabel>(*nav.pendrive, "pdLog");
    ASSERT_EQ(log->text(), "antes");

    const std::string longo = "Festa <da> firma " + std::string(60, 'x');
    janela.levarAoPendrive({longo, {m.faixa(1), m.faixa(2)}});
    EXPECT_TRUE(janela.painelPendrive()->isVisible());
    EXPECT_EQ(achar<QLineEdit>(*nav.pendrive, "pdPlaylist")->text(), QString::fromStdString(longo.substr(0, 60)));
    EXPECT_EQ(log->text(), "");
    // One of the two is analysed; the name in bold, escaped.
    EXPECT_EQ(achar<QLabel>(*nav.pendrive, "pdResumo")->text(),
              QString::fromStdString("1 músicas da playlist do Spotify <b>Festa &lt;da&gt; firma " +
                                     std::string(60, 'x') + "</b> vão para o pendrive."));
    auto* todas = achar<QPushButton>(*nav.pendrive, "pdTodas");
    ASSERT_TRUE(todas->isVisible());

    QTest::mouseClick(todas, Qt::LeftButton);
    EXPECT_FALSE(janela.selecaoDeExportacao().playlist.has_value());
    EXPECT_FALSE(m.colecao->exportacao.selecao.playlist.has_value());
    EXPECT_EQ(achar<QLineEdit>(*nav.pendrive, "pdPlaylist")->text(), "Zunda DJ");
    EXPECT_EQ(achar<QLabel>(*nav.pendrive, "pdResumo")->text(), "2 de 3 músicas analisadas vão para o pendrive.");
    EXPECT_FALSE(todas->isVisible());
}

TEST(PainelPendrive, ThePlayersChosenAreRememberedAndWhatTheyCannotPlayIsLeftOutUnlessAskedFor) {
    MesaDaColecao m;
    auto flac = m.registro("Levels", "Avicii", 126, "9A", 8);
    flac.formato = {"flac", "flac", 44100, 16};
    m.abrir({m.registro("Strobe", "deadmau5", 128, "8A", 7), flac});
    Painel p(m);
    p.responderComPendrive(m);
    auto* aparelhos = achar<QComboBox>(*p.painel, "pdAparelhos");
    EXPECT_EQ(aparelhos->currentText(), "CDJ-2000NXS2");
    // One step up the list: the older players, which play no FLAC.
    aparelhos->setFocus();
    QTest::keyClick(aparelhos, Qt::Key_Up);
    EXPECT_EQ(aparelhos->currentText(), "CDJ-2000NXS e anteriores");
    EXPECT_EQ(m.ajustes.get("rezodiz.pendrive.aparelhos"), std::optional<std::string>("antigos"));
    // Before anything is written the summary counts what goes and names what stays off.
    auto* resumo = achar<QLabel>(*p.painel, "pdResumo");
    EXPECT_EQ(resumo->text(),
              "1 de 2 músicas analisadas vão para o pendrive. Ficam de fora: Avicii - Levels.wav (FLAC não toca no "
              "CDJ-2000NXS e anteriores).");

    auto exportar = [&] {
        QTest::mouseClick(achar<QPushButton>(*p.painel, "pdGravar"), Qt::LeftButton);
        EXPECT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
        return m.colecao->exportacao.lido ? m.colecao->exportacao.lido->faixas.size() : 0;
    };
    EXPECT_EQ(exportar(), 1u);
    EXPECT_TRUE(p.log().contains("Ficaram de fora: Avicii - Levels.wav")) << p.log().toStdString();

    QTest::mouseClick(achar<QCheckBox>(*p.painel, "pdMesmoAssim"), Qt::LeftButton);
    EXPECT_EQ(resumo->text(),
              "2 de 2 músicas analisadas vão para o pendrive. Vão mesmo assim, mas não tocam no CDJ-2000NXS e "
              "anteriores: Avicii - Levels.wav (FLAC não toca no CDJ-2000NXS e anteriores).");
    EXPECT_EQ(exportar(), 2u);
    EXPECT_TRUE(p.log().contains("Avicii - Levels.wav")) << p.log().toStdString();

    // A new panel over a new flow finds the choice where it was left.
    MesaDaColecao outra;
    ASSERT_TRUE(outra.ajustes.set("rezodiz.pendrive.aparelhos", "3000"));
    outra.abrir({outra.registro("Strobe", "deadmau5", 128, "8A", 7)});
    Painel q(outra);
    EXPECT_EQ(achar<QComboBox>(*q.painel, "pdAparelhos")->currentText(), "CDJ-3000");
}

// A database on the drive that cannot be kept beside ours: nothing is written,
// the log says why and a button asks to replace it; pressed, the export goes
// into the same folder and the old file stays under a backup name.
TEST(PainelPendrive, ADatabaseThatCannotBeKeptIsReplacedOnlyWhenTheDjSays) {
    MesaDaColecao m;
    abrirTres(m);
    Painel p(m);
    const auto banco = p.responderComPendrive(m) / "PIONEER" / "rekordbox" / "export.pdb";
    std::filesystem::create_directories(banco.parent_path());
    zunda::testing::gravar(banco, {'v', 'e', 'l', 'h', 'o'});
    auto* substituir = achar<QPushButton>(*p.painel, "pdSubstituir");
    EXPECT_FALSE(substituir->isVisible());
    QTest::mouseClick(achar<QPushButton>(*p.painel, "pdGravar"), Qt::LeftButton);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    EXPECT_EQ(m.colecao->exportacao.estado, ExportacaoDoPendrive::Estado::falhou);
    EXPECT_TRUE(p.log().startsWith("O export.pdb que já está no pendrive não pode ser lido inteiro"))
        << p.log().toStdString();
    EXPECT_EQ(zunda::testing::lerBytes(banco), (std::vector<std::uint8_t>{'v', 'e', 'l', 'h', 'o'}));
    ASSERT_TRUE(substituir->isVisible());
    QTest::mouseClick(substituir, Qt::LeftButton);
    EXPECT_EQ(p.perguntas, 1) << "the same folder, not asked again";
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    ASSERT_EQ(m.colecao->exportacao.estado, ExportacaoDoPendrive::Estado::pronto) << m.colecao->exportacao.log;
    EXPECT_FALSE(substituir->isVisible());
    EXPECT_FALSE(m.colecao->exportacao.substituir) << "a one-off choice";
    ASSERT_TRUE(m.colecao->exportacao.copiaDeSeguranca);
    EXPECT_EQ(zunda::testing::lerBytes(*m.colecao->exportacao.copiaDeSeguranca),
              (std::vector<std::uint8_t>{'v', 'e', 'l', 'h', 'o'}));
}

// The choice of what goes: the whole collection, all playlists, or the folders
// and playlists checked in the tree (a folder takes what it holds), taken again
// as the tree changes; unchecking the last one gives the whole collection back.
TEST(PainelPendrive, SeveralCheckedFoldersAndPlaylistsGoAsTheirTree) {
    MesaDaColecao m;
    abrirTres(m);
    Painel p(m);
    auto* escolha = achar<QComboBox>(*p.painel, "pdEscolha");
    auto* listas = achar<QTreeWidget>(*p.painel, "pdListas");
    ASSERT_EQ(escolha->count(), 1);
    EXPECT_FALSE(listas->isVisible());
    const std::int64_t pasta = m.bib().criarPasta("Sexta");
    const std::int64_t abertura = m.bib().criarLista("Abertura", pasta);
    m.bib().adicionarALista(abertura, {m.faixa(1)});
    m.bib().adicionarALista(m.bib().criarLista("Fim", pasta), {m.faixa(0)});
    m.bib().adicionarALista(m.bib().criarLista("Solta"), {m.faixa(0), m.faixa(1)});
    QStringList itens;
    for (int i = 0; i < escolha->count(); ++i)
        itens << escolha->itemText(i);
    EXPECT_EQ(itens, (QStringList{"A coleção toda", "Todas as playlists, em pastas",
                                  "As playlists e pastas marcadas abaixo"}));
    EXPECT_TRUE(listas->isVisible());
    std::map<QString, QTreeWidgetItem*> no;
    QStringList nos;
    for (QTreeWidgetItemIterator it(listas); *it; ++it) {
        no[(*it)->text(0)] = *it;
        nos << QString(2 * ((*it)->parent() != nullptr), QLatin1Char(' ')) + (*it)->text(0);
    }
    EXPECT_EQ(nos, (QStringList{"Sexta/", "  Abertura", "  Fim", "Solta"}));

    auto* resumo = achar<QLabel>(*p.painel, "pdResumo");
    escolha->setCurrentIndex(1);
    Q_EMIT escolha->activated(1);
    EXPECT_EQ(resumo->text(), "2 músicas de 3 playlists vão para o pendrive.");

    struct Caso {
        const char* no;
        bool marcar;
        const char* resumo;
    };
    for (const Caso& c : {Caso{"Abertura", true, "1 música de 1 playlist vai para o pendrive."},
                          Caso{"Solta", true, "2 músicas de 2 playlists vão para o pendrive."},
                          Caso{"Sexta/", true, "2 músicas de 3 playlists vão para o pendrive."},
                          Caso{"Sexta/", false, "2 músicas de 2 playlists vão para o pendrive."},
                          Caso{"Solta", false, "1 música de 1 playlist vai para o pendrive."}}) {
        no.at(c.no)->setCheckState(0, c.marcar ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(escolha->currentIndex(), 2) << c.no;
        EXPECT_EQ(resumo->text(), QString::fromUtf8(c.resumo)) << c.no << " " << c.marcar;
    }
    std::vector<std::string> nomes;
    for (const auto& n : m.colecao->exportacao.selecao.arvore)
        nomes.push_back(n.nome + (n.filhos.empty() ? "" : "/" + n.filhos.front().nome));
    EXPECT_EQ(nomes, (std::vector<std::string>{"Sexta/Abertura"})) << "with the folder above it";

    // The tree changes: the checks stay, and the drive gets the playlist as it is now.
    m.bib().adicionarALista(abertura, {m.faixa(0)});
    EXPECT_EQ(escolha->currentIndex(), 2);
    EXPECT_EQ(resumo->text(), "2 músicas de 1 playlist vão para o pendrive.");

    // The last one unchecked: the whole collection; the checked choice with none asks for one.
    for (QTreeWidgetItemIterator it(listas); *it; ++it)
        (*it)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(escolha->currentIndex(), 0);
    EXPECT_EQ(resumo->text(), "2 de 3 músicas analisadas vão para o pendrive.");
    EXPECT_TRUE(m.colecao->exportacao.selecao.arvore.empty());
    escolha->setCurrentIndex(2);
    Q_EMIT escolha->activated(2);
    EXPECT_EQ(p.log(), QString::fromUtf8(PainelPendrive::kMarqueAbaixo));
    EXPECT_EQ(escolha->currentIndex(), 0);
    EXPECT_EQ(resumo->text(), "2 de 3 músicas analisadas vão para o pendrive.");
}

// After the gig: the button reads the drive's history on the worker and tells
// how many playlists came in; twice adds nothing, and a folder without a
// database says so.
TEST(PainelPendrive, TheNameFieldShowsOnlyWhenOnePlaylistIsNamedByIt) {
    MesaDaColecao m;
    abrirTres(m);
    m.bib().adicionarALista(m.bib().criarLista("Solta"), {m.faixa(0)});
    Painel p(m);
    auto* escolha = achar<QComboBox>(*p.painel, "pdEscolha");
    auto* nome = achar<QLineEdit>(*p.painel, "pdPlaylist");
    QLabel* rotulo = nullptr;
    for (auto* l : p.painel->findChildren<QLabel*>())
        if (l->text() == "Nome da playlist") rotulo = l;
    ASSERT_NE(rotulo, nullptr);
    QTreeWidgetItem* solta = achar<QTreeWidget>(*p.painel, "pdListas")->topLevelItem(0);
    const struct {
        int escolha;
        bool marcada;
        bool aparece;
    } casos[] = {{1, false, false}, {0, false, true}, {2, true, false}, {2, false, true}};
    for (const auto& c : casos) {
        solta->setCheckState(0, c.marcada ? Qt::Checked : Qt::Unchecked);
        escolha->setCurrentIndex(c.escolha);
        Q_EMIT escolha->activated(c.escolha);
        EXPECT_EQ(nome->isVisible(), c.aparece) << c.escolha << " " << c.marcada;
        EXPECT_EQ(rotulo->isVisible(), c.aparece) << c.escolha << " " << c.marcada;
    }
}

// The check boxes of the tree and of "Gravar também" stand out from the dark
// background, and a checked one from an unchecked one.
TEST(PainelPendrive, CheckBoxesCanBeSeenOnTheDarkBackground) {
    MesaDaColecao m;
    abrirTres(m);
    m.bib().criarLista("Solta");
    Painel p(m);
    p.painel->setPalette(zunda::app::paleta());
    p.painel->setStyleSheet(zunda::app::folhaDeEstilo());
    QTreeWidgetItem* solta = achar<QTreeWidget>(*p.painel, "pdListas")->topLevelItem(0);
    solta->setText(0, {});  // only the box is drawn in the row
    auto* mesmoAssim = achar<QCheckBox>(*p.painel, "pdMesmoAssim");
    mesmoAssim->setText({});
    // How many pixels of `a` stand apart from `b` (or from `a`'s own corner colour).
    auto destoam = [](const QImage& a, const QImage* b) {
        int n = 0;
        const QColor fundo = a.pixelColor(0, 0);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor c = a.pixelColor(x, y), o = b ? b->pixelColor(x, y) : fundo;
                if (std::abs(qGray(c.rgb()) - qGray(o.rgb())) > 50) ++n;
            }
        return n;
    };
    const struct {
        const char* onde;
        std::function<QImage()> foto;
        std::function<void(bool)> marcar;
    } casos[] = {
        {"pdListas",
         [&] {
             auto* arvore = solta->treeWidget();
             return arvore->viewport()->grab(arvore->visualItemRect(solta)).toImage();
         },
         [&](bool sim) { solta->setCheckState(0, sim ? Qt::Checked : Qt::Unchecked); }},
        {"pdMesmoAssim", [&] { return mesmoAssim->grab().toImage(); }, [&](bool sim) { mesmoAssim->setChecked(sim); }},
    };
    for (const auto& c : casos) {
        c.marcar(false);
        const QImage desmarcada = c.foto();
        c.marcar(true);
        const QImage marcada = c.foto();
        EXPECT_GE(destoam(desmarcada, nullptr), 40) << c.onde << ": an unchecked box shows its edge";
        EXPECT_GE(destoam(marcada, &desmarcada), 60) << c.onde << ": a checked box is plainly another";
    }
}

TEST(PainelPendrive, TheTreeIsAsTallAsItsRowsUpToALimit) {
    MesaDaColecao m;
    abrirTres(m);
    m.bib().criarLista("Uma");
    Painel p(m);
    auto* listas = achar<QTreeWidget>(*p.painel, "pdListas");
    auto cabem = [&] {
        QTreeWidgetItem* ultimo = listas->topLevelItem(listas->topLevelItemCount() - 1);
        const QRect r = listas->visualItemRect(ultimo);
        return r.isValid() && r.bottom() <= listas->viewport()->rect().bottom();
    };
    EXPECT_TRUE(cabem()) << "one row shows whole";
    EXPECT_LT(listas->height(), 3 * listas->sizeHintForRow(0) + 2 * listas->frameWidth()) << "and the box is no taller";
    for (int i = 0; i < 30; ++i)
        m.bib().criarLista("Mais " + std::to_string(i));
    EXPECT_EQ(listas->height(), 180) << "thirty-one rows scroll";
    EXPECT_FALSE(cabem());
}

TEST(PainelPendrive, ThePlayersHistoryComesBackAsPlaylists) {
    MesaDaColecao m;
    abrirTres(m);
    Painel p(m);
    auto* historico = achar<QPushButton>(*p.painel, "pdHistorico");
    EXPECT_EQ(historico->text(), "Trazer o histórico do pendrive");
    const std::filesystem::path pendrive = p.responderComPendrive(m);
    const auto lido = [&](const char* inicio) {
        return MesaDaColecao::esperar([&] { return historico->isEnabled() && p.log().startsWith(inicio); });
    };
    QTest::mouseClick(historico, Qt::LeftButton);
    ASSERT_TRUE(lido("Não consegui ler o histórico de ")) << p.log().toStdString();
    // The flow changing meanwhile (a summary examined on its worker, the players
    // chosen) leaves the answer where the DJ reads it.
    m.colecao->exportacao.escolherAparelhos(m.colecao->exportacao.aparelhos);
    EXPECT_TRUE(p.log().startsWith("Não consegui ler o histórico de ")) << p.log().toStdString();

    QTest::mouseClick(achar<QPushButton>(*p.painel, "pdGravar"), Qt::LeftButton);
    ASSERT_TRUE(MesaDaColecao::esperar([&] { return !m.colecao->exportacao.gravando(); }));
    ASSERT_EQ(m.colecao->exportacao.estado, ExportacaoDoPendrive::Estado::pronto) << m.colecao->exportacao.log;
    QTest::mouseClick(historico, Qt::LeftButton);
    ASSERT_TRUE(lido("O pendrive não tem histórico dos aparelhos.")) << p.log().toStdString();

    // The players add a session that played track 2, then track 1.
    const std::filesystem::path pdb = pendrive / "PIONEER/rekordbox/export.pdb";
    zunda::drive::LinhasBrutas linhas = zunda::drive::lerLinhasDoPdb(zunda::testing::lerBytes(pdb)).tabelas;
    zunda::drive::Bytes sessao = {5, 0, 0, 0};
    zunda::drive::anexarStrDS(sessao, "2026-12-18");
    linhas[11] = {sessao};
    linhas[12] = {{2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0}};
    zunda::testing::gravar(pdb, zunda::drive::montarPdb({.mantidas = linhas, .faixasMantidas = 2}));

    QTest::mouseClick(historico, Qt::LeftButton);
    ASSERT_TRUE(lido("Veio")) << p.log().toStdString();
    EXPECT_EQ(p.log(), "Veio 1 playlist do histórico do pendrive, com 2 músicas.");
    const auto* lista = m.bib().listas().porCaminho("Histórico 2026-12-18");
    ASSERT_NE(lista, nullptr);
    const auto faixas = m.bib().faixasDaLista(lista->id);
    ASSERT_EQ(faixas.size(), 2u);
    EXPECT_EQ(faixas[0]->titulo, "Levels");
    EXPECT_EQ(faixas[1]->titulo, "Strobe");

    QTest::mouseClick(historico, Qt::LeftButton);
    ASSERT_TRUE(lido("O histórico")) << p.log().toStdString();
    EXPECT_EQ(p.log(), "O histórico do pendrive já está na coleção.");
    EXPECT_EQ(m.bib().listas().tamanho(), 1u);
}
