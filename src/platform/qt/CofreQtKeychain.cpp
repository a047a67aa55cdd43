#include "platform/qt/CofreQtKeychain.h"

#include <qt6keychain/keychain.h>

namespace zunda::platform {

namespace {

template <class Job>
Job* novoJob(const QString& servico, const std::string& nome) {
    auto* job = new Job(servico);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // a plain settings file is not a keyring
    job->setKey(QString::fromStdString(nome));
    return job;
}

}  // namespace

void CofreQtKeychain::ler(const std::string& nome, AoLer aoLer) {
    auto* job = novoJob<QKeychain::ReadPasswordJob>(servico_, nome);
    QObject::connect(job, &QKeychain::Job::finished, [aoLer](QKeychain::Job* j) {
        if (j->error() == QKeychain::EntryNotFound) return aoLer(std::nullopt, {});
        if (j->error() != QKeychain::NoError) return aoLer(std::nullopt, j->errorString().toStdString());
        aoLer(static_cast<QKeychain::ReadPasswordJob*>(j)->textData().toStdString(), {});
    });
    job->start();
}

void CofreQtKeychain::gravar(const std::string& nome, const std::string& valor, AoGravar aoGravar) {
    auto* job = novoJob<QKeychain::WritePasswordJob>(servico_, nome);
    job->setTextData(QString::fromStdString(valor));
    QObject::connect(job, &QKeychain::Job::finished, [aoGravar](QKeychain::Job* j) {
        if (aoGravar) aoGravar(j->error() == QKeychain::NoError ? std::string() : j->errorString().toStdString());
    });
    job->start();
}

void CofreQtKeychain::apagar(const std::string& nome, AoGravar aoGravar) {
    auto* job = novoJob<QKeychain::DeletePasswordJob>(servico_, nome);
    QObject::connect(job, &QKeychain::Job::finished, [aoGravar](QKeychain::Job* j) {
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        if (aoGravar) aoGravar(ok ? std::string() : j->errorString().toStdString());
    });
    job->start();
}

}  // namespace zunda::platform
