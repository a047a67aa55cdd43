#include "app/paineis/PainelSpotify.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Estilo.h"
#include "app/JanelaPrincipal.h"
#include "spotify/Cruzar.h"
#include "spotify/ListaDeCompras.h"

namespace zunda::app {

namespace {

constexpr int kPapelId = Qt::UserRole;
constexpr int kPapelTotal = Qt::UserRole + 1;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString esc(const std::string& s) {
    return q(s).toHtmlEscaped();
}

// One playlist per row: its name, then the track count in small dimmed type.
class DelegadoDePlaylist final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override {
        QStyleOptionViewItem o = opcao;
        initStyleOption(&o, i);
        const QString total = i.data(kPapelTotal).toString();
        // The style draws the row's background and hover; the texts are drawn here.
        o.text.clear();
        QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QRect r = o.rect.adjusted(8, 0, -8, 0);
        p->save();
        p->setPen(QColor(cor::kTexto));
        const QString nome = o.fontMetrics.elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                      r.width() - o.fontMetrics.horizontalAdvance(total) - 12);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, nome);
        if (!total.isEmpty()) {
            QFont pequena = o.font;
            pequena.setPointSizeF(pequena.pointSizeF() * 0.85);
            p->setFont(pequena);
            p->setPen(QColor(cor::kApagado));
            p->drawText(r.adjusted(o.fontMetrics.horizontalAdvance(nome) + 8, 0, 0, 0),
                        Qt::AlignVCenter | Qt::AlignLeft, total);
        }
        p->restore();
    }
};

}  // namespace

PainelSpotify::PainelSpotify(spotify::Spotify& cliente, Ligacoes ligacoes, QWidget* pai)
    : QWidget(pai), cliente_(cliente), ligacoes_(std::move(ligacoes)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(rotulo(QStringLiteral("Lê só as suas playlists e mostra o que você já tem aqui e o que falta comprar. "
                                       "Tocar música do Spotify dentro do Zunda DJ não é permitido pelo Spotify "
                                       "(proíbe mixar o conteúdo deles)."),
                        "apagado", this));

    v->addWidget(rotulo(QStringLiteral("<b>App do Spotify</b>"), nullptr, this));
    id_ = new QLineEdit(this);
    id_->setObjectName("spId");
    id_->setPlaceholderText(QStringLiteral("Client ID do seu app (crie em developer.spotify.com)"));
    v->addWidget(id_);
    v->addWidget(rotulo(QStringLiteral("Apps do Spotify em modo de desenvolvimento só funcionam com conta Premium e "
                                       "aceitam até cinco usuários: cadastre cada conta no painel do app."),
                        "apagado", this));
    auto* linhaVolta = new QHBoxLayout;
    linhaVolta->addWidget(rotulo(QStringLiteral("Endereço de volta para cadastrar no app: "), "apagado", this));
    volta_ = new QLabel(this);
    volta_->setObjectName("spVolta");
    volta_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    volta_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    adicionarClasse(volta_, "codigo");
    linhaVolta->addWidget(volta_, 1);
    v->addLayout(linhaVolta);

    auto* botoes = new QHBoxLayout;
    entrar_ = new QPushButton(QStringLiteral("Entrar no Spotify"), this);
    entrar_->setObjectName("spEntrar");
    adicionarClasse(entrar_, "forte");
    sair_ = new QPushButton(QStringLiteral("Sair"), this);
    sair_->setObjectName("spSair");
    sair_->hide();
    botoes->addWidget(entrar_);
    botoes->addWidget(sair_);
    botoes->addStretch(1);
    v->addLayout(botoes);

    aviso_ = rotulo(QString(), "aviso", this);
    aviso_->setTextFormat(Qt::PlainText);  // it shows playlist names and the service's words
    aviso_->setObjectName("spAviso");
    v->addWidget(aviso_);

    v->addWidget(rotulo(QStringLiteral("<b>Suas playlists</b>"), nullptr, this));
    lista_ = new QListWidget(this);
    lista_->setObjectName("spPlaylists");
    lista_->setItemDelegate(new DelegadoDePlaylist(lista_));
    lista_->setMaximumHeight(190);
    v->addWidget(lista_);

    resultado_ = new QWidget(this);
    resultado_->setObjectName("spResultado");
    auto* r = new QVBoxLayout(resultado_);
    r->setContentsMargins(0, 0, 0, 0);
    resumo_ = rotulo(QString(), nullptr, resultado_);
    resumo_->setTextFormat(Qt::RichText);
    r->addWidget(resumo_);
    // One button a row: side by side they do not fit the panel's width.
    pendrive_ = new QPushButton(QStringLiteral("Levar estas para o pendrive"), resultado_);
    pendrive_->setObjectName("spPendrive");
    adicionarClasse(pendrive_, "forte");
    auto* guardar = new QPushButton(QStringLiteral("Guardar como playlist"), resultado_);
    guardar->setObjectName("spGuardar");
    guardar->setVisible(static_cast<bool>(ligacoes_.guardarComoPlaylist));
    connect(guardar, &QPushButton::clicked, this, [this] {
        aviso(ligacoes_.guardarComoPlaylist({nomePlaylist_, spotify::casadas(cruzado_)}));
    });
    compras_ = new QPushButton(QStringLiteral("Baixar lista do que falta"), resultado_);
    compras_->setObjectName("spCompras");
    r->addWidget(pendrive_, 0, Qt::AlignLeft);
    r->addWidget(guardar, 0, Qt::AlignLeft);
    r->addWidget(compras_, 0, Qt::AlignLeft);
    faixas_ = new QTextBrowser(resultado_);
    faixas_->setObjectName("spFaixas");
    faixas_->setOpenLinks(false);
    faixas_->document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(QLatin1String(cor::kLaranja)));
    r->addWidget(faixas_, 1);
    resultado_->hide();
    v->addWidget(resultado_, 1);

    connect(id_, &QLineEdit::editingFinished, this, [this] { cliente_.definirClientId(id_->text().toStdString()); });
    connect(entrar_, &QPushButton::clicked, this, [this] { entrar(); });
    connect(sair_, &QPushButton::clicked, this, [this] { sair(); });
    connect(lista_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int i = lista_->row(item);
        if (i >= 0 && i < static_cast<int>(playlists_.size())) escolher(playlists_[i]);
    });
    connect(pendrive_, &QPushButton::clicked, this, [this] {
        if (ligacoes_.levarAoPendrive) ligacoes_.levarAoPendrive({nomePlaylist_, spotify::casadas(cruzado_)});
    });
    connect(compras_, &QPushButton::clicked, this, [this] { baixarCompras(); });
    connect(faixas_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (ligacoes_.abrirLink) ligacoes_.abrirLink(url.toString(QUrl::FullyEncoded));
    });
    pintarSpotify();
}

QString guardarComoPlaylist(library::Biblioteca& b, const PlaylistParaOPendrive& p) {
    try {
        const std::int64_t id = b.listaDoCaminho("Spotify", p.nome.empty() ? "Sem nome" : p.nome);
        const int postas = b.adicionarALista(id, p.faixas);
        return QStringLiteral("Guardei %1 música(s) em «%2» (%3 já estavam lá).")
            .arg(postas)
            .arg(QString::fromStdString(b.listas().caminho(id)))
            .arg(static_cast<int>(p.faixas.size()) - postas);
    } catch (const library::ErroDeLista& e) {
        return QStringLiteral("Não guardei a playlist: %1").arg(QString::fromUtf8(e.what()));
    }
}

void PainelSpotify::aviso(const QString& texto) {
    aviso_->setText(texto);
    aviso_->setVisible(!texto.isEmpty());
}

void PainelSpotify::pintarSpotify(std::optional<QString> msg) {
    if (!id_->hasFocus()) id_->setText(q(cliente_.clientId()));
    volta_->setText(q(cliente_.enderecoDeVolta()));
    entrar_->setText(cliente_.conectado() ? QStringLiteral("Conectado · trocar de conta")
                                          : QStringLiteral("Entrar no Spotify"));
    sair_->setVisible(cliente_.conectado());
    if (msg) aviso(*msg);
}

void PainelSpotify::entrar() {
    cliente_.definirClientId(id_->text().toStdString());
    pintarSpotify(QStringLiteral("Termine o login no navegador que abriu; o Zunda DJ espera até 5 minutos."));
    QPointer<PainelSpotify> vivo(this);
    cliente_.entrar([vivo](const spotify::Resultado<bool>& r) {
        if (!vivo) return;
        if (!r.ok()) return vivo->pintarSpotify(q(r.erro()));
        const std::string cofre = vivo->ligacoes_.avisoDoCofre ? vivo->ligacoes_.avisoDoCofre() : std::string();
        vivo->pintarSpotify(QStringLiteral("Conectado.") +
                            (cofre.empty() ? QString() : QStringLiteral(" ") + q(cofre)));
        // The browser has the focus: come back to the front, to this panel and the new account's playlists.
        vivo->window()->raise();
        vivo->window()->activateWindow();
        vivo->playlists_.clear();
        vivo->lista_->clear();
        if (!vivo->isVisible() && vivo->ligacoes_.abrirPainel) {
            vivo->ligacoes_.abrirPainel();  // opening reads the (now empty) list
        } else {
            vivo->listarPlaylists();
        }
    });
}

void PainelSpotify::sair() {
    cliente_.sair();
    ++pedido_;
    playlists_.clear();
    lista_->clear();
    pintarSpotify(QStringLiteral("Desconectado."));
}

void PainelSpotify::aoAbrir() {
    pintarSpotify();
    if (playlists_.empty()) listarPlaylists();
}

void PainelSpotify::listarPlaylists() {
    if (!cliente_.conectado()) return;
    aviso(QStringLiteral("Lendo suas playlists..."));
    const int pedido = ++pedido_;
    QPointer<PainelSpotify> vivo(this);
    cliente_.playlists([vivo, pedido](spotify::Resultado<std::vector<spotify::Playlist>> r) {
        if (!vivo || pedido != vivo->pedido_) return;
        if (!r.ok()) return vivo->aviso(q(r.erro()));
        vivo->playlists_ = std::move(r.valor());
        vivo->lista_->clear();
        for (const auto& p : vivo->playlists_) {
            auto* item = new QListWidgetItem(q(p.name), vivo->lista_);
            item->setData(kPapelId, q(p.id));
            item->setData(kPapelTotal, p.total ? QString::number(*p.total) : QString());
            item->setToolTip(q(p.name));
        }
        vivo->aviso(vivo->playlists_.size() == 1
                        ? QStringLiteral("1 playlist. Escolha-a.")
                        : QStringLiteral("%1 playlists. Escolha uma.").arg(vivo->playlists_.size()));
    });
}

void PainelSpotify::escolher(const spotify::Playlist& p) {
    aviso(QStringLiteral("Lendo \"%1\"...").arg(q(p.name)));
    const int pedido = ++pedido_;
    QPointer<PainelSpotify> vivo(this);
    cliente_.faixas(p.id, [vivo, pedido, p](spotify::Resultado<std::vector<spotify::FaixaDoSpotify>> r) {
        if (!vivo || pedido != vivo->pedido_) return;
        if (!r.ok()) return vivo->aviso(q(r.erro()));
        if (r.valor().empty()) {
            // An empty answer for a playlist of someone else's is the service's rule, not an empty playlist.
            vivo->mostrarPlaylist(p.name, {});
            return vivo->aviso(p.id == spotify::kIdCurtidas ? QStringLiteral("Nenhuma música curtida no Spotify.")
                                                            : QString(spotify::textos::kPlaylistDeOutraPessoa));
        }
        vivo->mostrarPlaylist(p.name, r.valor());
        vivo->aviso(QString());
    });
}

void PainelSpotify::mostrarPlaylist(const std::string& nome, const std::vector<spotify::FaixaDoSpotify>& faixas) {
    nomePlaylist_ = nome;
    cruzado_ = spotify::cruzar(
        faixas, ligacoes_.colecao ? ligacoes_.colecao() : std::vector<std::shared_ptr<library::Faixa>>{});
    pintarCruzado();
}

void PainelSpotify::pintarCruzado() {
    resultado_->setVisible(!cruzado_.empty());
    if (cruzado_.empty()) {
        faixas_->clear();
        return;
    }
    std::size_t tenho = 0;
    QString linhas;
    for (const auto& c : cruzado_) {
        QString linha;
        if (c.tenho) {
            ++tenho;
            linha = QStringLiteral("<span style=\"color:%1;font-weight:bold\">tenho</span> ")
                        .arg(QLatin1String(cor::kVerde));
        } else {
            linha = QStringLiteral("<span style=\"color:%1;font-weight:bold\">falta</span> ")
                        .arg(QLatin1String(cor::kLaranja));
        }
        linha += esc(spotify::juntarArtistas(c)) + QStringLiteral(" · ") + esc(c.titulo);
        if (c.tenho) {
            linha += QStringLiteral(" <span style=\"color:%1\">= %2</span>")
                         .arg(QLatin1String(cor::kApagado), esc(c.tenho->titulo));
        } else {
            const auto onde = spotify::ondeComprar(c);
            linha += QStringLiteral(" <a href=\"%1\">Beatport</a> <a href=\"%2\">Bandcamp</a>")
                         .arg(q(onde.beatport).toHtmlEscaped(), q(onde.bandcamp).toHtmlEscaped());
        }
        linhas += QStringLiteral("<div>") + linha + QStringLiteral("</div>");
    }
    resumo_->setText(QStringLiteral("<b>%1</b>: você tem <b style=\"color:%2\">%3</b> de %4.")
                         .arg(esc(nomePlaylist_), QLatin1String(cor::kVerde))
                         .arg(tenho)
                         .arg(cruzado_.size()));
    pendrive_->setVisible(tenho > 0);
    compras_->setVisible(tenho < cruzado_.size());
    faixas_->setHtml(linhas);
}

void PainelSpotify::baixarCompras() {
    if (!ligacoes_.escolherOndeSalvar) return;
    const QString destino = ligacoes_.escolherOndeSalvar(q(spotify::nomeDaListaDeCompras(nomePlaylist_)));
    if (destino.isEmpty()) return;
    const std::string bytes = spotify::listaDeCompras(cruzado_);
    QFile f(destino);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !f.flush()) {
        return aviso(QStringLiteral("Não gravei %1: %2").arg(destino, f.errorString()));
    }
    f.close();
    aviso(QStringLiteral("Lista do que falta salva em %1.").arg(destino));
}

}  // namespace zunda::app
