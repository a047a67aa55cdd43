#include "app/colecao/ModeloDaColecao.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <unordered_map>

#include "library/Harmonia.h"

namespace zunda::app {

namespace {

const QStringList& rotulos() {
    static const QStringList r = {"#",   "Título", "Artista", "BPM",  "Tom",     "Energia",
                                  "Mix", "Tempo",  "Análise", "Cues", "Carregar"};
    return r;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

ModeloDaColecao::ModeloDaColecao(library::Biblioteca& biblioteca, CarregadorDeFaixas& carregador, QObject* pai)
    : QAbstractTableModel(pai), biblioteca_(biblioteca), carregador_(carregador) {
    tokensBib_.push_back(biblioteca_.on("mudou", [this] {
        buscaSuja_ = true;
        pintarLista();
    }));
    tokensBib_.push_back(biblioteca_.on("listas", [this] {
        if (lista_ != 0) pintarLista();
    }));
    for (const char* evento : {"carregou", "cues"})
        tokensCarga_.push_back(carregador_.on(evento, [this] { pintarLista(); }));
    pintarLista();
}

ModeloDaColecao::~ModeloDaColecao() {
    for (auto t : tokensBib_)
        biblioteca_.off(t);
    for (auto t : tokensCarga_)
        carregador_.off(t);
}

void ModeloDaColecao::definirFiltro(const QString& texto) {
    filtro_ = texto.toLower();
    pedido_ = BuscaDaColecao(texto);
    pintarLista();
}

void ModeloDaColecao::ordenarPor(int coluna) {
    if (!ordenavel(coluna)) return;
    if (ordem_ != coluna) {
        ordem_ = coluna;
        crescente_ = true;
    } else if (crescente_) {
        crescente_ = false;
    } else {
        ordem_ = -1;  // back to the order underneath
    }
    pintarLista();
}

namespace {

// A column's sort key; records without a value (no tempo, no key…) sort last either way.
struct Chave {
    bool falta = false;
    double numero = 0;
    QString texto;
};

Chave chaveDe(const library::Faixa& f, int coluna, const library::Faixa* ref) {
    using M = ModeloDaColecao;
    switch (coluna) {
        case M::cNumero:
            return {false, static_cast<double>(f.id), {}};
        case M::cTitulo:
            return {f.titulo.empty(), 0, BuscaDaColecao::dobrar(QString::fromStdString(f.titulo))};
        case M::cArtista:
            return {f.artista.empty(), 0, BuscaDaColecao::dobrar(QString::fromStdString(f.artista))};
        case M::cBpm:
            return {!(f.bpm > 0), f.bpm, {}};
        case M::cTom: {
            // Camelot order: 1A, 1B, 2A … 12B.
            const std::string c = CarregadorDeFaixas::camelotDe(f);
            if (c.size() < 2) return {true, 0, {}};
            const double n = std::atof(c.c_str());
            return {false, n * 2 + (c.back() == 'B' ? 1 : 0), {}};
        }
        case M::cEnergia:
            return {f.energia <= 0, static_cast<double>(f.energia), {}};
        case M::cMix:
            if (!ref || ref == &f || !(f.bpm > 0)) return {true, 0, {}};
            return {false, static_cast<double>(library::notaDeMix(ref, &f)), {}};
        case M::cTempo:
            return {!(f.duracao > 0), f.duracao, {}};
        case M::cAnalise:
            return {false, f.pronta() ? 0.0 : 1.0, QString::fromStdString(f.estado)};
        case M::cCues:
            return {false, static_cast<double>(f.hotCues.size()), {}};
        default:
            return {true, 0, {}};
    }
}

}  // namespace

void ModeloDaColecao::ordenar() {
    if (ordem_ < 0) return;
    const auto& faixas = biblioteca_.faixas();
    std::vector<Chave> chaves(faixas.size());
    for (int i : linhas_)
        chaves[static_cast<std::size_t>(i)] = chaveDe(*faixas[static_cast<std::size_t>(i)], ordem_, ref_.get());
    // Rows and their places in a playlist move together.
    std::vector<std::size_t> ordem(linhas_.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
        const Chave& x = chaves[static_cast<std::size_t>(linhas_[a])];
        const Chave& y = chaves[static_cast<std::size_t>(linhas_[b])];
        if (x.falta != y.falta) return y.falta;
        if (x.falta) return false;
        const int c =
            x.numero != y.numero ? (x.numero < y.numero ? -1 : 1) : QString::localeAwareCompare(x.texto, y.texto);
        return crescente_ ? c < 0 : c > 0;
    });
    aplicarOrdem(ordem);
}

// The rows (and their places in the playlist shown) in the order `ordem` gives.
void ModeloDaColecao::aplicarOrdem(const std::vector<std::size_t>& ordem) {
    std::vector<int> linhas, lugares;
    for (const std::size_t o : ordem) {
        linhas.push_back(linhas_[o]);
        if (!lugares_.empty()) lugares.push_back(lugares_[o]);
    }
    linhas_ = std::move(linhas);
    lugares_ = std::move(lugares);
}

void ModeloDaColecao::mostrarLista(std::int64_t id) {
    lista_ = id;
    pintarLista();
}

void ModeloDaColecao::alternarMix() {
    porMix_ = !porMix_;
    pintarLista();
}

void ModeloDaColecao::refazerBusca() {
    const auto& faixas = biblioteca_.faixas();
    busca_.resize(faixas.size());
    for (std::size_t i = 0; i < faixas.size(); ++i) {
        std::string fonte = BuscaDaColecao::fonteDaBusca(*faixas[i]);
        if (fonte == busca_[i].fonte && !busca_[i].dobrado.isNull()) continue;
        busca_[i].dobrado = BuscaDaColecao::dobrar(QString::fromStdString(fonte));
        busca_[i].fonte = std::move(fonte);
    }
    buscaSuja_ = false;
}

void ModeloDaColecao::pintarLista() {
    const auto& faixas = biblioteca_.faixas();
    if (buscaSuja_ || busca_.size() != faixas.size()) refazerBusca();

    ref_ = carregador_.faixaRef();
    camelotDaRef_ = ref_ ? qs(CarregadorDeFaixas::camelotDe(*ref_)) : QString();
    noDeck_[0] = carregador_.naMesa(1);
    noDeck_[1] = carregador_.naMesa(2);

    // The rows are worked out aside, then the view hears the smallest change
    // that gets it there: the same rows (an analysis finished, a cue moved)
    // only repaint, rows added after the old ones (an import) are inserted,
    // anything else resets. A reset makes the table lay out all its rows
    // again, and the collection changes about twice per analysed track.
    const std::vector<int> linhasAntes = std::move(linhas_);
    const std::vector<int> lugaresAntes = std::move(lugares_);
    linhas_.clear();
    lugares_.clear();
    prontas_ = 0;
    for (std::size_t i = 0; i < faixas.size(); ++i)
        if (faixas[i]->pronta()) ++prontas_;
    const library::ListaDeReproducao* lista = lista_ ? biblioteca_.listas().porId(lista_) : nullptr;
    if (!lista || lista->pasta) lista_ = 0;
    std::vector<int> fonte;
    if (lista_ != 0) {
        std::unordered_map<const library::Faixa*, int> indice;
        for (std::size_t i = 0; i < faixas.size(); ++i)
            indice.emplace(faixas[i].get(), static_cast<int>(i));
        for (const auto& f : biblioteca_.faixasDaLista(lista_))
            fonte.push_back(indice.at(f.get()));
    } else {
        fonte.resize(faixas.size());
        std::iota(fonte.begin(), fonte.end(), 0);
    }
    for (std::size_t n = 0; n < fonte.size(); ++n) {
        const int i = fonte[n];
        if (!pedido_.vazia() &&
            !pedido_.aceita(*faixas[static_cast<std::size_t>(i)], busca_[static_cast<std::size_t>(i)].dobrado))
            continue;
        linhas_.push_back(i);
        if (lista_ != 0) lugares_.push_back(static_cast<int>(n) + 1);
    }
    notas_.clear();
    if (porMix_ && ref_) {
        std::erase_if(linhas_, [&](int i) { return faixas[static_cast<std::size_t>(i)] == ref_; });
        std::vector<int> nota(faixas.size());
        for (int i : linhas_)
            nota[static_cast<std::size_t>(i)] =
                library::notaDeMix(ref_.get(), faixas[static_cast<std::size_t>(i)].get());
        std::vector<std::size_t> ordem(linhas_.size());
        std::iota(ordem.begin(), ordem.end(), 0);
        std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
            return nota[static_cast<std::size_t>(linhas_[a])] > nota[static_cast<std::size_t>(linhas_[b])];
        });
        aplicarOrdem(ordem);
    }
    ordenar();
    avisarMudanca(linhasAntes, lugaresAntes);
    Q_EMIT pintada();
}

void ModeloDaColecao::avisarMudanca(const std::vector<int>& linhasAntes, const std::vector<int>& lugaresAntes) {
    // Empty tables hold one row (the empty-table text), so emptying or filling one is a reset.
    const auto naFrente = [](const std::vector<int>& curto, const std::vector<int>& longo) {
        return curto.size() <= longo.size() && std::equal(curto.begin(), curto.end(), longo.begin());
    };
    if (linhasAntes.empty() || linhas_.empty() || !naFrente(linhasAntes, linhas_) ||
        !naFrente(lugaresAntes, lugares_)) {
        // The rows are already the new ones; the view asks for them only after the reset ends.
        std::vector<int> novas = std::move(linhas_), novosLugares = std::move(lugares_);
        linhas_ = linhasAntes;
        lugares_ = lugaresAntes;
        beginResetModel();
        linhas_ = std::move(novas);
        lugares_ = std::move(novosLugares);
        endResetModel();
        return;
    }
    const int antes = static_cast<int>(linhasAntes.size());
    Q_EMIT dataChanged(index(0, 0), index(antes - 1, kColunas - 1));
    if (static_cast<int>(linhas_.size()) == antes) return;
    std::vector<int> novas = std::move(linhas_), novosLugares = std::move(lugares_);
    linhas_ = linhasAntes;
    lugares_ = lugaresAntes;
    beginInsertRows({}, antes, static_cast<int>(novas.size()) - 1);
    linhas_ = std::move(novas);
    lugares_ = std::move(novosLugares);
    endInsertRows();
}

int ModeloDaColecao::indiceDaLinha(int linha) const {
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) return -1;
    return linhas_[static_cast<std::size_t>(linha)];
}

int ModeloDaColecao::linhaDoIndice(int indice) const {
    const auto it = std::find(linhas_.begin(), linhas_.end(), indice);
    return it == linhas_.end() ? -1 : static_cast<int>(it - linhas_.begin());
}

std::shared_ptr<library::Faixa> ModeloDaColecao::faixaDaLinha(int linha) const {
    const int i = indiceDaLinha(linha);
    const auto& faixas = biblioteca_.faixas();
    if (i < 0 || i >= static_cast<int>(faixas.size())) return nullptr;
    return faixas[static_cast<std::size_t>(i)];
}

int ModeloDaColecao::lugarDaLinha(int linha) const {
    if (linha < 0 || linha >= static_cast<int>(lugares_.size())) return -1;
    return lugares_[static_cast<std::size_t>(linha)] - 1;
}

QString ModeloDaColecao::textoDoMix() const {
    if (!porMix_) return QStringLiteral("Combina com o que toca");
    return QStringLiteral("Combina com: ") + (ref_ ? qs(ref_->titulo) : QStringLiteral("..."));
}

QString ModeloDaColecao::textoDaBiblioteca() const {
    return QStringLiteral("%1 músicas · %2 analisadas").arg(biblioteca_.faixas().size()).arg(prontas_);
}

QColor ModeloDaColecao::corEnergia(int e) {
    return QColor::fromHslF(std::fmod(360 + 120 - (e - 1) * 13.0, 360) / 360, 0.75, 0.55);
}

QColor ModeloDaColecao::corDoTom(const QString& camelot) {
    const int numero = camelot.left(camelot.size() - 1).toInt();
    return QColor::fromHslF(std::fmod(numero * 30.0, 360) / 360, 0.70, 0.62);
}

QString ModeloDaColecao::mmss(double segundos) {
    const auto s = static_cast<long long>(std::floor(std::max(0.0, segundos)));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

int ModeloDaColecao::rowCount(const QModelIndex& pai) const {
    if (pai.isValid()) return 0;
    return linhas_.empty() ? 1 : static_cast<int>(linhas_.size());
}

int ModeloDaColecao::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : kColunas;
}

QString ModeloDaColecao::textoDaEnergia() {
    return QStringLiteral(
        "Energia de 1 a 10, na mesma escala para toda faixa: o volume das partes cheias, os ataques por "
        "segundo, o peso do grave (bumbo e baixo) e o brilho.");
}

QVariant ModeloDaColecao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= kColunas) return {};
    // Small grey upper-case labels.
    if (papel == Qt::DisplayRole) return rotulos()[secao].toUpper();
    if (papel == Qt::ToolTipRole && secao == cEnergia) return textoDaEnergia();
    if (papel == Qt::TextAlignmentRole) {
        const bool numero = secao == cBpm || secao == cMix || secao == cTempo || secao == cCues;
        return QVariant::fromValue(Qt::AlignVCenter | (numero ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant ModeloDaColecao::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    if (linhas_.empty()) {
        if (papel == papelVazia) return true;
        if (papel == Qt::DisplayRole && indice.column() == 0)
            return QString::fromUtf8(lista_ != 0 && filtro_.isEmpty() ? kTextoDaListaVazia : kTextoVazio);
        return {};
    }
    const auto f = faixaDaLinha(indice.row());
    if (!f) return {};
    const int coluna = indice.column();
    switch (papel) {
        case papelVazia:
            return false;
        case papelSelecionada:
            return indiceDaLinha(indice.row()) == selecionada_;
        case papelDecks:
            return (noDeck_[0] == f ? 1 : 0) | (noDeck_[1] == f ? 2 : 0);
        case papelCamelot:
            return qs(CarregadorDeFaixas::camelotDe(*f));
        case papelCasa: {
            const std::string c = CarregadorDeFaixas::camelotDe(*f);
            return !camelotDaRef_.isEmpty() && library::compativel(camelotDaRef_.toStdString(), c);
        }
        case papelNomeDoTom:
            return f->tom ? qs(f->tom->nome) : QString();
        case papelEnergia:
            return f->energia;
        case papelMix:
            if (!ref_ || ref_ == f || !(f->bpm > 0)) return {};
            return library::notaDeMix(ref_.get(), f.get());
        case papelPronta:
            return f->pronta();
        case papelCor:
            if (f->cor < 1 || f->cor > static_cast<int>(std::size(library::kCoresDaFaixa))) return {};
            return QColor(static_cast<QRgb>(library::kCoresDaFaixa[f->cor - 1].rgb));
        case papelNota:
            return f->nota;
        case Qt::ToolTipRole:
            if (coluna == cAnalise && !f->pronta()) return qs(f->estado);
            if (coluna == cTitulo || coluna == cArtista)
                return f->comentario.empty() ? qs(f->caminho) : qs(f->comentario + "\n" + f->caminho);
            if (coluna == cEnergia && f->energia > 0) return textoDaEnergia();
            if (coluna == cBpm && f->tempoVaria)
                return QStringLiteral("Tempo varia (desvio de %1 BPM): a grade segue o andamento médio.")
                    .arg(f->variacaoBpm, 0, 'f', 2);
            return {};
        case Qt::DisplayRole:
            break;
        default:
            return {};
    }
    switch (coluna) {
        case cNumero:
            return lugares_.empty() ? f->id : lugares_[static_cast<std::size_t>(indice.row())];
        case cTitulo:
            return qs(f->titulo);
        case cArtista:
            return qs(f->artista);
        case cBpm:
            return f->bpm > 0 ? QString::number(f->bpm, 'f', 2) : QStringLiteral("...");
        case cTom:
            return qs(CarregadorDeFaixas::camelotDe(*f));
        case cEnergia:
            return f->energia > 0 ? QVariant(f->energia) : QVariant();
        case cMix:
            return data(indice, papelMix);
        case cTempo:
            return f->duracao > 0 ? mmss(f->duracao) : QString();
        case cAnalise:
            return f->pronta() ? QStringLiteral("analisada") : qs(f->estado);
        case cCues:
            return static_cast<int>(f->hotCues.size());
        case cCarregar:
            return QStringLiteral("1 2 ×");
        default:
            return {};
    }
}

}  // namespace zunda::app
