#pragma once
// The background runner: a window operation that talks to the service runs its
// body on one worker thread under the busy overlay; at the end the overlay goes
// and exactly one outcome dialog (or none) is shown on the user-interface
// thread.
#include "Loading.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

class QThread;
class QWidget;

namespace corvane::gui {

class IThreadUtils {
public:
    virtual ~IThreadUtils() = default;
    virtual IThreadUtils& SetLoad(std::unique_ptr<TLoading> aLoad) = 0;
    // Puts the overlay over Frm with msg at once (user-interface thread).
    virtual IThreadUtils& SetLoad(QWidget* Frm, const std::string& msg) = 0;
    virtual IThreadUtils& SetMensagemAlerta(const std::string& aMessagem) = 0;
    virtual IThreadUtils& SetMensagemExcecao(const std::string& aMessagem) = 0;
    virtual IThreadUtils& SetMensagemSucesso(const std::string& aMessagem) = 0;
    // Replaces the outcome dialogs: aConclusao runs on the user-interface thread once the body has
    // ended, with its error (null when it returned).
    virtual IThreadUtils& SetConclusao(std::function<void(const std::exception_ptr&)> aConclusao) = 0;
    // Starts aThreadProc on a new worker thread; the runner keeps itself alive
    // until its completion step has run.
    virtual void ExecutarThread(std::function<void()> aThreadProc) = 0;
    // Runs AThreadProc on the user-interface thread and waits for it; an error it
    // raises is raised again here. On the user-interface thread it runs at once.
    virtual void Synchronize(const std::function<void()>& AThreadProc) = 0;
    // Blocks until the worker has ended (its completion step still runs later, queued). For a
    // window that goes while its worker runs; the body must not be waiting in Synchronize.
    virtual void Aguardar() = 0;
};

class TThreadUtils final : public IThreadUtils, public std::enable_shared_from_this<TThreadUtils> {
public:
    static std::shared_ptr<IThreadUtils> New();
    ~TThreadUtils() override;

    IThreadUtils& SetLoad(std::unique_ptr<TLoading> aLoad) override;
    IThreadUtils& SetLoad(QWidget* Frm, const std::string& msg) override;
    IThreadUtils& SetMensagemAlerta(const std::string& aMessagem) override;
    IThreadUtils& SetMensagemExcecao(const std::string& aMessagem) override;
    IThreadUtils& SetMensagemSucesso(const std::string& aMessagem) override;
    IThreadUtils& SetConclusao(std::function<void(const std::exception_ptr&)> aConclusao) override;
    void ExecutarThread(std::function<void()> aThreadProc) override;
    void Synchronize(const std::function<void()>& AThreadProc) override;
    void Aguardar() override;

private:
    TThreadUtils() = default;
    // Runs on the user-interface thread once the worker's procedure has returned
    // or failed.
    void concluir();

    QThread* FThread = nullptr;
    std::string FMensagemAlerta;
    std::string FMensagemExcecao;
    std::string FMensagemSucesso;
    std::function<void(const std::exception_ptr&)> FConclusao;
    std::unique_ptr<TLoading> FLoad;
    // Written by the worker before it ends, read by the completion step after.
    std::exception_ptr FErro;
};

// The text of an error caught as std::exception_ptr.
std::string mensagemDoErro(const std::exception_ptr& aErro);

} // namespace corvane::gui
