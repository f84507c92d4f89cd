#pragma once
// The main window: one borderless window whose pages are the hidden tabs of
// tcPrincipal. The home page holds the side menu; the import pages run the
// conversions on a worker, one at a time; the account pages (sign-up, e-mail validation, login) live in
// tcControleCliente on tabCadastro; the customer-data page shows the local
// customer record and refreshes the configuration from the service.
#include "Comum.ThreadUtils.h"
#include "Estilo.h"
#include "Importacao.Andamento.h"
#include "Importacao.AreaStatus.h"
#include "Importacao.Resultado.h"
#include "sped/SPED.Efd.Excel.h"
#include "sped/SPED.Efd.Txt.h"
#include "xml/Xml.XmlToExcel.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSizeGrip;
class QStackedWidget;
class QToolButton;

namespace corvane::gui {

class TLogo;
class TMenuLateral;
class TPaginaCruzar;
class TPaginaValidar;
class TPaginasConta;

// The conversion running on a worker: its page's status area, its progress and stop, the runner
// that runs it, and what the window does once it has ended (a confirmed "Voltar" or "Sair").
struct TConversaoJanela {
    explicit TConversaoJanela(TAreaStatus& aStatus);
    TAreaStatus& Status;
    TAndamentoJanela Andamento;
    std::shared_ptr<IThreadUtils> Runner;
    std::function<void()> Depois;
};

class TfrmMenuPrincipal : public QWidget {
public:
    explicit TfrmMenuPrincipal(QWidget* aPai = nullptr);
    ~TfrmMenuPrincipal() override;

    // Its full size where the screen's free area aDisponivel has room, smaller on small screens;
    // centred in that area.
    void ajustarATela(const QRect& aDisponivel);

    // Home page with the menu collapsed and no top bar (start-up, "Voltar", after
    // login or sign-up).
    void MostrarHome();
    // The sign-up page of the account pages, without the top bar.
    void MostrarCadastro();

    // aSoltos: files dropped on the window, converted without asking for files.
    void ExecutarImportacaoTxt(TTipoImportacaoEfdTXT aTipo, std::vector<std::string> aSoltos = {});
    void ExecutarImportacaoExcel(TTipoImportacaoEfdExcel aTipo, std::vector<std::string> aSoltos = {});
    void ExecutarImportacaoXml(TTipoXML aTipo);
    bool importando() const { return FConversao != nullptr; }
    // "Cancelar": the running conversion stops at its next check and removes what it began.
    void cancelarImportacao();
    // Files dropped on the window: on home or on an import page, converted by their detected kind
    // (on home the matching import page opens); anything else is refused with the reason.
    void soltarArquivos(const std::vector<std::string>& aArquivos);

    // "Validar SPED": the files chosen (or aSoltos, dropped on its page) checked on a worker, the
    // findings into the page's table. "Salvar planilha" writes them as a workbook in a folder asked for.
    void ExecutarValidacao(std::vector<std::string> aSoltos = {});
    void SalvarPlanilhaAchados();
    // "Cruzar XML × SPED": the page's EFD and XML cross-checked on a worker, the summary onto the page.
    void ExecutarCruzamento();

    // Fills the customer-data page from the local customer record.
    void CarregarDadosCadastrais();
    // "Atualizar": the configuration refresh through the runner, then the page refilled and the
    // version check, on the user-interface thread.
    void AtualizarConfiguracao();
    // "Sair da conta": once confirmed, the local customer record goes and the login page opens.
    void SairDaConta();
    // True when an update was accepted and the updater started (the program then ends).
    bool VerificarVersao();
    // The version check of start-up, on a worker and silent unless there is a new version to offer.
    void verificarVersaoAoIniciar();
    // Opens the product web site (a deployment setting) in the default browser.
    void abrirSite();

    // Pages.
    QStackedWidget* tcPrincipal;
    QWidget* tabHome;
    QWidget* tabImportarTXT;
    QWidget* tabImportarExcel;
    QWidget* tabImportarXml;
    TPaginaValidar* tabValidar;
    TPaginaCruzar* tabCruzar;
    QWidget* tabCadastro;
    QWidget* tabDadosCadastrais;
    // Account sub-pages, filled by the account module.
    QStackedWidget* tcControleCliente;
    QWidget* tabDadosCadastro;
    QWidget* tabValidarEmail;
    QWidget* tabLogin;
    // Their controls and the sign-up, e-mail validation and login flows.
    TPaginasConta* paginasConta;
    // Customer-data sub-pages.
    QStackedWidget* tcDadosCadastrais;
    QWidget* tabDadosUsuario;

    // Navigation.
    TMenuLateral* mvMenuPrincipal;
    QWidget* layoutHome;
    QToolButton* btnHome;
    QToolButton* SpeedButton1;
    // The frameless window's own close control and resize corner.
    QToolButton* btnFechar;
    QSizeGrip* gripTamanho;

    // Import pages: buttons in the order of the page, and the status areas.
    std::vector<QPushButton*> botoesImportacaoTxt;
    std::vector<QPushButton*> botoesImportacaoExcel;
    std::vector<QPushButton*> botoesImportacaoXml;
    TAreaStatus statusTxt;
    TAreaStatus statusExcel;
    TAreaStatus statusXml;

    // Customer-data page.
    QLineEdit* edtDadosCpfCnpj;
    QLineEdit* edtDadosEmail;
    QLineEdit* edtDadosNome;
    QLineEdit* edtDadosTelefone;
    QLineEdit* edtDadosVersaoConfig;
    QPushButton* btnDadosAtualizarConfig;
    QPushButton* btnSairConta;
    QLabel* txtDadosVersaoSistema;
    QLabel* Text11;

    // The success dialog of the last completed import while it is open.
    QPointer<TDialogoResultado> dlgResultado;

    // The runner of the running configuration refresh, replaced at each click of "Atualizar".
    std::shared_ptr<IThreadUtils> TAtualizar;

protected:
    void paintEvent(QPaintEvent* aEvento) override;
    void resizeEvent(QResizeEvent* aEvento) override;
    void mousePressEvent(QMouseEvent* aEvento) override;
    void mouseMoveEvent(QMouseEvent* aEvento) override;
    void mouseReleaseEvent(QMouseEvent* aEvento) override;
    void dragEnterEvent(QDragEnterEvent* aEvento) override;
    void dropEvent(QDropEvent* aEvento) override;
    // During a conversion, closing asks first; confirmed, the window closes once it has stopped.
    void closeEvent(QCloseEvent* aEvento) override;

private:
    void montarBarraTopo();
    // Places what is laid out by hand (home page, top bar, corner buttons) for the current size.
    void dispor();
    void disporHome();
    void montarPaginaHome();
    QWidget* montarPaginaImportacao(const QString& aNome, const QString& aTitulo,
                                    const std::vector<std::pair<QString, std::vector<QString>>>& aGrupos,
                                    std::vector<QPushButton*>& aBotoes, TAreaStatus& aStatus,
                                    const QString& aNomeStatus, const QString& aNomeProgresso,
                                    const QString& aNomeTexto);
    void montarPaginasImportacao();
    void montarPaginaCadastro();
    void montarPaginaDadosCadastrais();
    void ligarNavegacao();
    void ligarImportacoes();
    void montarPaginasVerificacao();
    void ligarVerificacoes();
    // Dropped on the pages "Validar SPED" and "Cruzar XML × SPED"; false when the page is neither.
    bool soltarEmVerificacao(const std::vector<std::string>& aArquivos);
    void ligarDadosCadastrais();
    void paginaAlterada(int aIndice);
    void iniciar();

    // The part of an import that runs on the worker: the conversion, and what it wrote for the window.
    using TConversao = std::function<TResultadoImportacao(const TAndamento&)>;
    // Runs aConverter through executarNoWorker, then shows its result or its error.
    void iniciarConversao(TAreaStatus& aStatus, TConversao aConverter);
    // Shows aStatus with its "Cancelar" and runs aTrabalho on a worker through the runner; once it
    // has ended, on the user-interface thread, the status area is cleared and aConcluir gets the
    // worker's error, if any; a cancelled run calls nothing.
    void executarNoWorker(TAreaStatus& aStatus, std::function<void(const TAndamento&)> aTrabalho,
                          std::function<void(const std::exception_ptr&)> aConcluir);
    // The same, with the worker's error shown the window's usual way and aSucesso run otherwise.
    void executarNoWorker(TAreaStatus& aStatus, std::function<void(const TAndamento&)> aTrabalho,
                          std::function<void()> aSucesso);
    void concluirConversao(const std::exception_ptr& aErro,
                           const std::function<void(const std::exception_ptr&)>& aConcluir);
    // True when no conversion runs. Otherwise asks whether to cancel it and, confirmed, cancels it
    // and runs aDepois once it has stopped.
    bool semConversao(std::function<void()> aDepois);
    // Stops a running conversion and waits for its worker (the window is going).
    void encerrarConversao();
    void mostrarResultado(const TResultadoImportacao& aResultado);
    void setImportando(bool aImportando);
    void setVerificacoesOcupadas(bool aOcupadas);

    TLogo* imgLogo = nullptr;
    std::unique_ptr<TConversaoJanela> FConversao;
    // Window dragging by hand where the platform does not move the window itself.
    bool FArrastando = false;
    QPoint FInicioArraste;
};

} // namespace corvane::gui
