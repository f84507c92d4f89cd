#pragma once
// The main window: one borderless window whose pages are the hidden tabs of
// tcPrincipal. The home page holds the side menu; the import pages start the
// importers; the account pages (sign-up, e-mail validation, login) live in
// tcControleCliente on tabCadastro; the customer-data page shows the local
// customer record and refreshes the configuration from the service.
#include "Comum.ThreadUtils.h"
#include "Estilo.h"
#include "Importacao.Porta.h"
#include "Importacao.Resultado.h"
#include "SPED.Efd.Excel.h"
#include "SPED.Efd.Txt.h"
#include "Xml.XmlToExcel.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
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
class TPaginasConta;

// The status area at the bottom of an import page.
struct TAreaStatus {
    QWidget* Layout = nullptr;
    QProgressBar* Progresso = nullptr;
    QLabel* Texto = nullptr;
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
    // Files dropped on the window: on home or on an import page, converted by their detected kind
    // (on home the matching import page opens); anything else is refused with the reason.
    void soltarArquivos(const std::vector<std::string>& aArquivos);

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
    void ligarDadosCadastrais();
    void paginaAlterada(int aIndice);
    void iniciar();

    // One import run: status area shown, the files checked by aVerificar as they are chosen (or
    // taken from aSoltos), importer called, status area hidden, the result shown.
    using TImportacao = std::function<std::optional<TResultadoImportacao>(IBarraProgresso*, ITextoStatus*)>;
    void executarImportacao(TAreaStatus& aStatus, const TImportacao& aImportar, const TVerificacaoArquivos& aVerificar,
                            std::vector<std::string> aSoltos);
    void mostrarResultado(const TResultadoImportacao& aResultado);
    void setImportando(bool aImportando);

    TLogo* imgLogo = nullptr;
    bool FImportando = false;
    // Window dragging by hand where the platform does not move the window itself.
    bool FArrastando = false;
    QPoint FInicioArraste;
};

} // namespace corvane::gui
