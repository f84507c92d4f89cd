#include "Comum.ThreadUtils.h"

#include "app/Comum.Mensagens.h"
#include "app/uFuncoesUteis.h"
#include "service/Comum.RestUtils.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace corvane::gui {

std::string mensagemDoErro(const std::exception_ptr& aErro)
{
    try {
        std::rethrow_exception(aErro);
    } catch (const std::exception& erro) {
        return erro.what();
    } catch (...) {
        return "Erro desconhecido.";
    }
}

namespace {

bool semConexao(const std::exception_ptr& aErro)
{
    try {
        std::rethrow_exception(aErro);
    } catch (const ERestUtils&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::shared_ptr<IThreadUtils> TThreadUtils::New()
{
    return std::shared_ptr<TThreadUtils>(new TThreadUtils());
}

TThreadUtils::~TThreadUtils()
{
    if (FLoad)
        TLoading::Hide();
}

IThreadUtils& TThreadUtils::SetLoad(std::unique_ptr<TLoading> aLoad)
{
    FLoad = std::move(aLoad);
    return *this;
}

IThreadUtils& TThreadUtils::SetLoad(QWidget* Frm, const std::string& msg)
{
    FLoad = std::make_unique<TLoading>();
    TLoading::Show(Frm, QString::fromStdString(msg));
    return *this;
}

IThreadUtils& TThreadUtils::SetMensagemAlerta(const std::string& aMessagem)
{
    FMensagemAlerta = aMessagem;
    return *this;
}

IThreadUtils& TThreadUtils::SetMensagemExcecao(const std::string& aMessagem)
{
    FMensagemExcecao = aMessagem;
    return *this;
}

IThreadUtils& TThreadUtils::SetMensagemSucesso(const std::string& aMessagem)
{
    FMensagemSucesso = aMessagem;
    return *this;
}

IThreadUtils& TThreadUtils::SetConclusao(std::function<void(const std::exception_ptr&)> aConclusao)
{
    FConclusao = std::move(aConclusao);
    return *this;
}

void TThreadUtils::ExecutarThread(std::function<void()> aThreadProc)
{
    // The worker holds the runner: it outlives the caller's reference until the
    // completion step.
    auto eu = shared_from_this();
    FThread = QThread::create([eu, procedimento = std::move(aThreadProc)] {
        try {
            procedimento();
        } catch (...) {
            eu->FErro = std::current_exception();
        }
    });
    // Queued to the user-interface thread, where qApp lives.
    QObject::connect(FThread, &QThread::finished, qApp, [eu] {
        // A local share: the dialogs below run event loops in which the thread
        // object may go.
        const auto runner = eu;
        QThread* fio = std::exchange(runner->FThread, nullptr);
        runner->concluir();
        fio->deleteLater();
    });
    FThread->start();
}

void TThreadUtils::Synchronize(const std::function<void()>& AThreadProc)
{
    if (QThread::currentThread() == qApp->thread()) {
        if (AThreadProc)
            AThreadProc();
        return;
    }
    std::exception_ptr erro;
    QMetaObject::invokeMethod(
        qApp,
        [&AThreadProc, &erro] {
            try {
                if (AThreadProc)
                    AThreadProc();
            } catch (...) {
                erro = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (erro)
        std::rethrow_exception(erro);
}

void TThreadUtils::Aguardar()
{
    if (FThread)
        FThread->wait();
}

void TThreadUtils::concluir()
{
    if (FLoad) {
        TLoading::Hide();
        FLoad.reset();
    }
    if (FConclusao) {
        const auto conclusao = std::move(FConclusao);
        conclusao(std::exchange(FErro, nullptr));
        return;
    }
    if (FErro) {
        const std::exception_ptr erro = std::exchange(FErro, nullptr);
        const std::string mensagem = mensagemDoErro(erro);
        gravarLog(mensagem);
        if (semConexao(erro))
            mensagemAlerta(kMensagemSemConexao);
        else if (!FMensagemExcecao.empty())
            mensagemAlerta(FMensagemExcecao);
        else
            mensagemErro(mensagem);
    } else if (!FMensagemAlerta.empty()) {
        mensagemAlerta(FMensagemAlerta);
    } else if (!FMensagemSucesso.empty()) {
        mensagemSucesso(FMensagemSucesso);
    }
}

} // namespace corvane::gui
