#include "app/colecao/ModeloDasListas.h"

#include <QStringList>
#include <algorithm>

namespace zunda::app {

namespace {

using library::ListaDeReproducao;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

const std::vector<std::int64_t> kNenhum;

}  // namespace

QMimeData* ModeloDasListas::mimeDasFaixas(const std::vector<std::shared_ptr<library::Faixa>>& faixas) {
    QStringList chaves;
    for (const auto& f : faixas)
        if (f) chaves << qs(f->chave);
    auto* m = new QMimeData;
    m->setData(QString::fromLatin1(kMimeDeFaixas), chaves.join(QLatin1Char('\n')).toUtf8());
    return m;
}

std::vector<std::shared_ptr<library::Faixa>> ModeloDasListas::faixasDoMime(const QMimeData* mime,
                                                                           const library::Biblioteca& biblioteca) {
    std::vector<std::shared_ptr<library::Faixa>> r;
    if (!mime) return r;
    const QStringList chaves =
        QString::fromUtf8(mime->data(QString::fromLatin1(kMimeDeFaixas))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& c : chaves)
        if (auto f = biblioteca.porChave(c.toStdString())) r.push_back(std::move(f));
    return r;
}

ModeloDasListas::ModeloDasListas(library::Biblioteca& biblioteca, QObject* pai)
    : QAbstractItemModel(pai), biblioteca_(biblioteca) {
    token_ = biblioteca_.on("listas", [this] {
        auto agora = filhosDaArvore();
        if (agora != filhos_) {
            // Rows came, went or moved: the view starts over (and keeps what was open by the ids).
            beginResetModel();
            filhos_ = std::move(agora);
            endResetModel();
            return;
        }
        // Only names or counts changed (a rename from the row's own editor among
        // them): the rows stay, so an open editor closes as it would anyway.
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
        for (const auto& [pasta, filhos] : filhos_)
            if (pasta != 0 && !filhos.empty()) {
                const QModelIndex p = indiceDe(pasta);
                Q_EMIT dataChanged(index(0, 0, p), index(static_cast<int>(filhos.size()) - 1, 0, p));
            }
    });
    filhos_ = filhosDaArvore();
}

ModeloDasListas::~ModeloDasListas() {
    biblioteca_.off(token_);
}

std::map<std::int64_t, std::vector<std::int64_t>> ModeloDasListas::filhosDaArvore() const {
    std::map<std::int64_t, std::vector<std::int64_t>> r;
    r[0];
    for (const ListaDeReproducao* l : biblioteca_.listas().emOrdem())
        r[l->pai].push_back(l->id);
    return r;
}

const std::vector<std::int64_t>& ModeloDasListas::filhosDe(std::int64_t pai) const {
    const auto it = filhos_.find(pai);
    return it == filhos_.end() ? kNenhum : it->second;
}

std::int64_t ModeloDasListas::idDe(const QModelIndex& i) const {
    return i.isValid() ? static_cast<std::int64_t>(i.internalId()) : 0;
}

QModelIndex ModeloDasListas::indiceDe(std::int64_t id) const {
    if (id == 0) return createIndex(0, 0, quintptr{0});
    const ListaDeReproducao* l = biblioteca_.listas().porId(id);
    if (!l) return {};
    const auto& irmaos = filhosDe(l->pai);
    const auto it = std::find(irmaos.begin(), irmaos.end(), id);
    if (it == irmaos.end()) return {};
    const int linha = static_cast<int>(it - irmaos.begin()) + (l->pai == 0 ? 1 : 0);
    return createIndex(linha, 0, static_cast<quintptr>(id));
}

int ModeloDasListas::rowCount(const QModelIndex& pai) const {
    if (!pai.isValid()) return static_cast<int>(filhosDe(0).size()) + 1;
    const std::int64_t id = idDe(pai);
    return id == 0 ? 0 : static_cast<int>(filhosDe(id).size());
}

int ModeloDasListas::columnCount(const QModelIndex&) const {
    return 1;
}

QModelIndex ModeloDasListas::index(int linha, int coluna, const QModelIndex& pai) const {
    if (coluna != 0 || linha < 0) return {};
    if (!pai.isValid()) {
        if (linha == 0) return createIndex(0, 0, quintptr{0});
        const auto& topo = filhosDe(0);
        if (linha - 1 >= static_cast<int>(topo.size())) return {};
        return createIndex(linha, 0, static_cast<quintptr>(topo[static_cast<std::size_t>(linha - 1)]));
    }
    const auto& f = filhosDe(idDe(pai));
    if (idDe(pai) == 0 || linha >= static_cast<int>(f.size())) return {};
    return createIndex(linha, 0, static_cast<quintptr>(f[static_cast<std::size_t>(linha)]));
}

QModelIndex ModeloDasListas::parent(const QModelIndex& filho) const {
    const std::int64_t id = idDe(filho);
    const ListaDeReproducao* l = id ? biblioteca_.listas().porId(id) : nullptr;
    if (!l || l->pai == 0) return {};
    return indiceDe(l->pai);
}

QVariant ModeloDasListas::data(const QModelIndex& i, int papel) const {
    const std::int64_t id = idDe(i);
    if (id == 0) {
        if (papel == Qt::DisplayRole) return QStringLiteral("Coleção");
        if (papel == Qt::ToolTipRole) return QStringLiteral("Todas as músicas da coleção");
        return {};
    }
    const ListaDeReproducao* l = biblioteca_.listas().porId(id);
    if (!l) return {};
    switch (papel) {
        case Qt::DisplayRole:
            // A folder reads as one, as in its path and on the drive panel; an empty one has no arrow.
            return l->pasta ? qs(l->nome) + QLatin1Char('/')
                            : QStringLiteral("%1  (%2)").arg(qs(l->nome)).arg(l->faixas.size());
        case Qt::EditRole:
            return qs(l->nome);
        case Qt::ToolTipRole:
            return qs(biblioteca_.listas().caminho(id)) +
                   (l->pasta ? QStringLiteral(" (pasta)") : QStringLiteral(" · arraste músicas para cá"));
        default:
            return {};
    }
}

bool ModeloDasListas::setData(const QModelIndex& i, const QVariant& valor, int papel) {
    const std::int64_t id = idDe(i);
    if (papel != Qt::EditRole || id == 0) return false;
    try {
        biblioteca_.renomearLista(id, valor.toString().toStdString());
    } catch (const library::ErroDeLista& e) {
        Q_EMIT recusado(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

Qt::ItemFlags ModeloDasListas::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::ItemIsDropEnabled;
    const std::int64_t id = idDe(i);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (id == 0) return f | Qt::ItemIsDropEnabled;
    return f | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList ModeloDasListas::mimeTypes() const {
    return {QString::fromLatin1(kMimeDeFaixas), QString::fromLatin1(kMimeDeLista)};
}

QMimeData* ModeloDasListas::mimeData(const QModelIndexList& indices) const {
    if (indices.isEmpty() || idDe(indices.front()) == 0) return nullptr;
    auto* m = new QMimeData;
    m->setData(QString::fromLatin1(kMimeDeLista), QByteArray::number(static_cast<qlonglong>(idDe(indices.front()))));
    return m;
}

Qt::DropActions ModeloDasListas::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions ModeloDasListas::supportedDragActions() const {
    return Qt::MoveAction;
}

bool ModeloDasListas::lugarDoSoltar(int linha, const QModelIndex& pai, std::int64_t& pasta, int& posicao) const {
    const std::int64_t id = idDe(pai);
    if (!pai.isValid() || id == 0) {
        pasta = 0;
        posicao = !pai.isValid() && linha >= 1 ? linha - 1 : -1;
        return true;
    }
    const ListaDeReproducao* l = biblioteca_.listas().porId(id);
    if (!l || !l->pasta) return false;
    pasta = id;
    posicao = linha;
    return true;
}

bool ModeloDasListas::canDropMimeData(const QMimeData* mime, Qt::DropAction, int linha, int,
                                      const QModelIndex& pai) const {
    if (!mime) return false;
    if (mime->hasFormat(QString::fromLatin1(kMimeDeFaixas))) {
        // Onto a playlist itself, not between rows.
        const ListaDeReproducao* l = linha < 0 ? biblioteca_.listas().porId(idDe(pai)) : nullptr;
        return l && !l->pasta;
    }
    if (mime->hasFormat(QString::fromLatin1(kMimeDeLista))) {
        std::int64_t pasta = 0;
        int posicao = 0;
        return lugarDoSoltar(linha, pai, pasta, posicao);
    }
    return false;
}

bool ModeloDasListas::dropMimeData(const QMimeData* mime, Qt::DropAction acao, int linha, int coluna,
                                   const QModelIndex& pai) {
    if (!canDropMimeData(mime, acao, linha, coluna, pai)) return false;
    try {
        if (mime->hasFormat(QString::fromLatin1(kMimeDeFaixas))) {
            const std::int64_t id = idDe(pai);
            const auto faixas = faixasDoMime(mime, biblioteca_);
            const int postas = biblioteca_.adicionarALista(id, faixas);
            const QString nome = qs(biblioteca_.listas().porId(id)->nome);
            Q_EMIT colocadas(postas == 0 ? QStringLiteral("Já estavam em «%1».").arg(nome)
                                         : QStringLiteral("%1 música(s) em «%2».").arg(postas).arg(nome));
            return postas > 0;
        }
        const std::int64_t movida = mime->data(QString::fromLatin1(kMimeDeLista)).toLongLong();
        const ListaDeReproducao* l = biblioteca_.listas().porId(movida);
        if (!l) return false;
        std::int64_t pasta = 0;
        int posicao = 0;
        lugarDoSoltar(linha, pai, pasta, posicao);
        // Qt counts the place with the moved row still in it.
        if (posicao > l->posicao && pasta == l->pai) --posicao;
        biblioteca_.moverLista(movida, pasta, posicao);
    } catch (const library::ErroDeLista& e) {
        Q_EMIT recusado(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

}  // namespace zunda::app
