#include "app/paineis/PainelControladora.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ControladoraDoPrograma.h"
#include "app/Estilo.h"
#include "app/JanelaPrincipal.h"
#include "app/paineis/MonitorMidi.h"
#include "app/paineis/TabelaDeAprender.h"
#include "controller/ImportarMapa.h"
#include "controller/TextosDoPainel.h"
#include "engine/SaidaDeSom.h"

namespace zunda::app {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* titulo(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(QStringLiteral("<b>%1</b>").arg(texto.toHtmlEscaped()), pai);
    l->setContentsMargins(0, 8, 0, 0);
    return l;
}

// A selector as wide as the panel, however long its options are.
QComboBox* seletor(const char* id, QWidget* pai) {
    auto* c = new QComboBox(pai);
    c->setObjectName(id);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

// Reads and imports a mapping file; on the file worker.
void lerMapa(const QString& arquivo, std::optional<controller::MapaImportado>& mapa, QString& erro) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não consegui ler %1: %2").arg(QFileInfo(arquivo).fileName(), f.errorString());
        return;
    }
    try {
        // Refused by its size before it is read, and never read past the largest
        // mapping whatever the size says (a device, a FIFO or /dev/zero says 0).
        controller::conferirTamanhoDoMapa(static_cast<std::uintmax_t>(std::max<qint64>(0, f.size())));
        constexpr auto kLimite = static_cast<qint64>(controller::kMaxBytesDoMapa) + 1;
        QByteArray texto;
        while (texto.size() < kLimite) {
            const QByteArray bloco = f.read(kLimite - texto.size());
            if (bloco.isEmpty()) break;
            texto += bloco;
        }
        controller::conferirTamanhoDoMapa(static_cast<std::uintmax_t>(texto.size()));
        mapa = controller::importarMapa(QFileInfo(arquivo).fileName().toStdString(), texto.toStdString());
    } catch (const controller::ErroDeMapa& e) {
        erro = QString::fromUtf8(e.what());
    }
}

}  // namespace

PainelControladora::PainelControladora(ControladoraDoPrograma& controladora, engine::SaidaDeSom& saida,
                                       Ligacoes ligacoes, QWidget* pai)
    : QWidget(pai), controladora_(controladora), saida_(saida), ligacoes_(std::move(ligacoes)) {
    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName("rolagemCtl");
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->viewport()->setAutoFillBackground(false);
    fora->addWidget(rolagem);
    auto* conteudo = new QWidget(rolagem);
    conteudo->setObjectName("conteudoCtl");
    conteudo->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 6, 0);
    v->setSpacing(6);

    v->addWidget(titulo(QStringLiteral("Portas"), conteudo));
    portas_ = rotulo(QString(), nullptr, conteudo);
    portas_->setObjectName("portas");
    portas_->setTextFormat(Qt::RichText);
    v->addWidget(portas_);
    conectar_ = botao("bConectar", QStringLiteral("Conectar pelo MIDI"), conteudo);
    adicionarClasse(conectar_, "forte");
    v->addWidget(conectar_, 0, Qt::AlignLeft);
    aviso_ = rotulo(QString(), "aviso", conteudo);
    aviso_->setObjectName("avisoCtl");
    aviso_->setTextFormat(Qt::PlainText);  // port names, file names and the importer's words
    v->addWidget(aviso_);

    v->addWidget(titulo(QStringLiteral("Mapa em uso"), conteudo));
    mapa_ = seletor("mapa", conteudo);
    v->addWidget(mapa_);
    auto* botoes = new QHBoxLayout;
    auto* importar = botao("bImportarMapa", QStringLiteral("Importar mapeamento"), conteudo);
    auto* exportar = botao("bExportarMapa", QStringLiteral("Salvar mapa (.json)"), conteudo);
    botoes->addWidget(importar);
    botoes->addWidget(exportar);
    botoes->addStretch(1);
    v->addLayout(botoes);
    v->addWidget(rotulo(QStringLiteral("Aceita mapa do Mixxx (.midi.xml) e do Zunda DJ (.json). Os de fábrica "
                                       "reconhecem a controladora pelo nome e entram sozinhos."),
                        "apagado", conteudo));

    v->addWidget(titulo(QStringLiteral("Saída de som"), conteudo));
    saidaDeSom_ = seletor("saida", conteudo);
    saidaDeSom_->addItem(QStringLiteral("2 canais: só master"), 2);
    saidaDeSom_->addItem(QStringLiteral("4 canais: master 1-2, fone 3-4 (placa da controladora)"), 4);
    saidaDeSom_->addItem(QStringLiteral("Fone dividido: master na esquerda, fone na direita (2 canais)"),
                         engine::MotorDeAudio::kDividido);
    v->addWidget(saidaDeSom_);
    interface_ = seletor("interface", conteudo);
    interface_->addItem(QStringLiteral("Interface: automática (ALSA, depois PulseAudio)"), QString());
    interface_->addItem(QStringLiteral("Interface: ALSA"), QStringLiteral("alsa"));
    interface_->addItem(QStringLiteral("Interface: PulseAudio / PipeWire"), QStringLiteral("pulse"));
    interface_->addItem(QStringLiteral("Interface: JACK"), QStringLiteral("jack"));
    v->addWidget(interface_);
    periodo_ = seletor("periodo", conteudo);
    for (int quadros : {64, 128, 256, 512, 1024})
        periodo_->addItem(QStringLiteral("Período: %1 quadros").arg(quadros), quadros);
    v->addWidget(periodo_);
    keylock_ = seletor("keylock", conteudo);
    keylock_->addItem(QStringLiteral("Keylock: alta qualidade"), static_cast<int>(engine::KeylockQualidade::Alta));
    keylock_->addItem(QStringLiteral("Keylock: rápido"), static_cast<int>(engine::KeylockQualidade::Rapido));
    v->addWidget(keylock_);
    ganho_ = seletor("ganho", conteudo);
    ganho_->addItem(QStringLiteral("Ganho automático: TRIM pela loudness da faixa"), 1);
    ganho_->addItem(QStringLiteral("Ganho automático: desligado"), 0);
    v->addWidget(ganho_);
    keylock_->setVisible(static_cast<bool>(ligacoes_.lerSom));
    ganho_->setVisible(static_cast<bool>(ligacoes_.lerSom));

    v->addWidget(titulo(QStringLiteral("Monitor MIDI"), conteudo));
    monitor_ = new MonitorMidi(conteudo);
    v->addWidget(monitor_);

    v->addWidget(titulo(QStringLiteral("Aprender (LEARN)"), conteudo));
    aprender_ = new TabelaDeAprender(conteudo);
    v->addWidget(aprender_);
    v->addStretch(1);
    rolagem->setWidget(conteudo);

    controller::Controladora& ctrl = controladora_.ctrl();
    auto ouvir = [&](const char* evento, std::function<void()> f) {
        ouvintes_.push_back(ctrl.on(evento, std::move(f)));
    };
    ouvir("portas", [this] { pintarControladora(); });
    ouvir("mapa", [this] { pintarControladora(); });
    ouvir("midi", [this, &ctrl] { monitor_->mostrar(ctrl.log()); });
    ouvir("aprendendo", [this, &ctrl] {
        avisar(QStringLiteral("Mexa no controle para: %1").arg(q(ctrl.aprendendo() ? ctrl.aprendendo()->acao : "")));
        pintarControladora();
    });
    ouvir("aprendeu", [this, &ctrl] {
        QString texto = QStringLiteral("Aprendido: %1").arg(q(ctrl.ultimoAprendido()->acao));
        if (!ctrl.erroAoGuardar().empty())
            texto += QStringLiteral(" (não consegui guardar: %1)").arg(q(ctrl.erroAoGuardar()));
        avisar(texto);
        pintarControladora();
    });
    controller::ConexaoDaControladora& conexao = controladora_.conexao();
    ouvintesDaConexao_.push_back(conexao.on("conectou", [this, &ctrl, &conexao] {
        // A controller plugged in or out is news for the pill, not for the notice.
        if (conexao.pedida()) {
            avisar(ctrl.portas().empty() ? QStringLiteral("MIDI ligado. Plugue a controladora.")
                                         : QStringLiteral("Conectado."));
        }
        pintarControladora();
    }));
    ouvintesDaConexao_.push_back(conexao.on("falhou", [this, &conexao] {
        avisar(q(conexao.erro()));
        pintarControladora();
    }));

    connect(conectar_, &QPushButton::clicked, this, [this] { conectar(); });
    connect(importar, &QPushButton::clicked, this, [this] { this->importar(); });
    connect(exportar, &QPushButton::clicked, this, [this] { this->exportar(); });
    connect(mapa_, &QComboBox::activated, this, [this, &ctrl](int i) {
        const auto todos = ctrl.todos();
        const int indice = mapa_->itemData(i).toInt();
        // The chosen mapping serves the current port whether its names match or not.
        if (indice >= 0 && indice < static_cast<int>(todos.size())) ctrl.usar(todos[indice], ctrl.porta());
    });
    connect(saidaDeSom_, &QComboBox::activated, this, [this](int i) {
        saida_.rotear(saidaDeSom_->itemData(i).toInt());
        pintarSaida();
    });
    const auto trocarPlaca = [this] {
        const platform::OpcoesDaPlaca o{interface_->currentData().toString().toStdString(),
                                        periodo_->currentData().toInt()};
        const std::string erro = saida_.trocarPlaca(o);
        if (!erro.empty()) avisar(QStringLiteral("Placa de som: ") + q(erro));
        // Remembered even when the card would not open now: the DJ may plug it in.
        if (ligacoes_.lerSom && ligacoes_.mudarSom) {
            engine::AjustesDeSom a = ligacoes_.lerSom();
            a.placa = o;
            ligacoes_.mudarSom(a);
        }
        pintarSaida();
    };
    connect(interface_, &QComboBox::activated, this, trocarPlaca);
    connect(periodo_, &QComboBox::activated, this, trocarPlaca);
    const auto mudarSom = [this] {
        if (!ligacoes_.lerSom || !ligacoes_.mudarSom) return;
        engine::AjustesDeSom a = ligacoes_.lerSom();
        a.keylock = static_cast<engine::KeylockQualidade>(keylock_->currentData().toInt());
        a.ganhoAutomatico = ganho_->currentData().toInt() != 0;
        ligacoes_.mudarSom(a);
        pintarSaida();
    };
    connect(keylock_, &QComboBox::activated, this, mudarSom);
    connect(ganho_, &QComboBox::activated, this, mudarSom);
    connect(aprender_, &TabelaDeAprender::aprender, this, [this, &ctrl](int linha) {
        const controller::AcaoAprendivel& a = aprender_->modelo().acao(linha);
        // Buttons learn as buttons; anything else takes the type the message shows.
        ctrl.aprender(a.id, a.tipo == controller::kBotao ? std::optional<std::string>(a.tipo) : std::nullopt);
    });

    pintarControladora();
    pintarSaida();
}

PainelControladora::~PainelControladora() {
    for (const auto token : ouvintes_)
        controladora_.ctrl().off(token);
    for (const auto token : ouvintesDaConexao_)
        controladora_.conexao().off(token);
}

QString PainelControladora::aviso() const {
    return aviso_->text();
}

void PainelControladora::avisar(const QString& texto) {
    aviso_->setText(texto);
}

void PainelControladora::pintarControladora() {
    pintarPilula();
    pintarPortas();
    pintarMapas();
    const controller::Controladora& ctrl = controladora_.ctrl();
    aprender_->modelo().mostrar(ctrl.mapa(), ctrl.aprendendo() ? q(ctrl.aprendendo()->acao) : QString());
}

void PainelControladora::pintarPilula() {
    if (!ligacoes_.pilula) return;
    const controller::Pilula p = controller::textoDaPilula(controladora_.ctrl());
    ligacoes_.pilula->setText(q(p.texto));
    if (p.ok) {
        adicionarClasse(ligacoes_.pilula, "ok");
    } else {
        removerClasse(ligacoes_.pilula, "ok");
    }
}

void PainelControladora::pintarPortas() {
    const auto& portas = controladora_.ctrl().portas();
    if (portas.empty()) {
        portas_->setText(QStringLiteral("nenhuma porta MIDI"));
        adicionarClasse(portas_, "apagado");
        return;
    }
    removerClasse(portas_, "apagado");
    QString html;
    for (const controller::PortaMidi& p : portas) {
        html += QStringLiteral("<div>%1").arg(q(p.name).toHtmlEscaped());
        if (!p.manufacturer.empty())
            html += QStringLiteral(" <small style=\"color:%1\">%2</small>")
                        .arg(QLatin1String(cor::kApagado), q(p.manufacturer).toHtmlEscaped());
        html += QStringLiteral("</div>");
    }
    portas_->setText(html);
}

void PainelControladora::pintarMapas() {
    const controller::Controladora& ctrl = controladora_.ctrl();
    const auto todos = ctrl.todos();
    const QSignalBlocker calado(mapa_);
    mapa_->clear();
    for (std::size_t i = 0; i < todos.size(); ++i) {
        mapa_->addItem(q(controller::textoDaOpcao(*todos[i])), static_cast<int>(i));
        if (todos[i] == ctrl.mapa()) mapa_->setCurrentIndex(static_cast<int>(i));
    }
    if (!ctrl.mapa()) mapa_->setCurrentIndex(-1);
}

void PainelControladora::pintarSaida() {
    // Four outputs only where the device has them.
    if (auto* m = qobject_cast<QStandardItemModel*>(saidaDeSom_->model())) {
        m->item(1)->setEnabled(saida_.canaisDoDispositivo() >= 4);
        m->item(2)->setEnabled(saida_.canaisDoDispositivo() >= 2);
    }
    saidaDeSom_->setCurrentIndex(std::max(0, saidaDeSom_->findData(saida_.modoSaida())));
    interface_->setCurrentIndex(
        std::max(0, interface_->findData(QString::fromStdString(saida_.opcoesDaPlaca().interface))));
    periodo_->setCurrentIndex(std::max(0, periodo_->findData(saida_.opcoesDaPlaca().periodo)));
    if (ligacoes_.lerSom) {
        const engine::AjustesDeSom a = ligacoes_.lerSom();
        keylock_->setCurrentIndex(std::max(0, keylock_->findData(static_cast<int>(a.keylock))));
        ganho_->setCurrentIndex(a.ganhoAutomatico ? 0 : 1);
    }
    if (ligacoes_.mostrarSaida) ligacoes_.mostrarSaida(q(saida_.textoDaPilula()));
}

void PainelControladora::conectar() {
    avisar(QStringLiteral("Conectando..."));
    controladora_.conexao().conectar();
}

void PainelControladora::importar() {
    const QString arquivo = ligacoes_.escolherMapa ? ligacoes_.escolherMapa() : QString();
    if (arquivo.isEmpty()) return;
    avisar(QStringLiteral("Lendo %1...").arg(QFileInfo(arquivo).fileName()));
    // The panel outlives its worker's jobs (the worker is joined first), and
    // an answer still queued when it goes is dropped with it.
    arquivos_.enviar([this, arquivo] {
        std::optional<controller::MapaImportado> mapa;
        QString erro;
        lerMapa(arquivo, mapa, erro);
        QMetaObject::invokeMethod(
            this, [this, arquivo, mapa = std::move(mapa), erro] { aoImportar(arquivo, mapa, erro); },
            Qt::QueuedConnection);
    });
}

void PainelControladora::aoImportar(const QString&, std::optional<controller::MapaImportado> mapa,
                                    const QString& erro) {
    if (!mapa) {
        avisar(erro);
        return;
    }
    controller::Controladora& ctrl = controladora_.ctrl();
    const std::size_t fora = mapa->fora.size();
    const controller::Mapa* importado = ctrl.adicionarImportado(std::move(mapa->mapa));
    ctrl.usar(importado, ctrl.porta());
    avisar(q(controller::avisoDeImportacao(importado->controles.size(), fora)));
}

void PainelControladora::exportar() {
    const controller::Mapa* mapa = controladora_.ctrl().mapa();
    if (!mapa || !ligacoes_.escolherOndeSalvar) return;
    const QString arquivo = ligacoes_.escolherOndeSalvar(q(controller::nomeParaExportar(mapa->nome)));
    if (arquivo.isEmpty()) return;
    const QByteArray texto = QByteArray::fromStdString(controller::textoParaExportar(*mapa));
    arquivos_.enviar([this, arquivo, texto] {
        // Whole or not at all: a half-written mapping is worse than none.
        QSaveFile f(arquivo);
        QString resultado;
        if (f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size() && f.commit()) {
            resultado = QStringLiteral("Mapa salvo em %1.").arg(arquivo);
        } else {
            resultado = QStringLiteral("Não consegui salvar %1: %2").arg(arquivo, f.errorString());
        }
        QMetaObject::invokeMethod(
            this, [this, resultado] { avisar(resultado); }, Qt::QueuedConnection);
    });
}

}  // namespace zunda::app
