#include "xml/Xml.XmlToExcel.h"

#include "app/Comum.Erros.h"
#include "app/Comum.FileUtils.h"
#include "app/Comum.Mensagens.h"
#include "app/Comum.Regional.h"
#include "app/uFuncoesUteis.h"
#include "spreadsheet/Planilha.Comum.h"
#include "xml/Xml.XmlToExcel.Leitura.h"

#include <filesystem>

namespace corvane {
std::string caminhoLivre(const std::string& aCaminho)
{
    const std::filesystem::path caminho(aCaminho);
    std::error_code erro;
    if (!std::filesystem::exists(caminho, erro))
        return aCaminho;
    for (int numero = 2;; ++numero) {
        auto candidato = caminho;
        candidato.replace_filename(caminho.stem().string() + "_" + std::to_string(numero) +
                                   caminho.extension().string());
        if (!std::filesystem::exists(candidato, erro))
            return candidato.string();
    }
}

TXmlToExel::TXmlToExel(TTipoXML aTipoXML, TFontesXml aFontes)
    : FTipoXML(aTipoXML), FListaXml(std::make_unique<TListaXml>()), FFontes(std::move(aFontes))
{
}

std::shared_ptr<IXmlToExcel> TXmlToExel::New(TTipoXML aTipoXML, TFontesXml aFontes)
{
    return std::shared_ptr<IXmlToExcel>(new TXmlToExel(aTipoXML, std::move(aFontes)));
}

std::vector<std::string> TXmlToExel::escolherArquivos()
{
    const auto arquivos = TFileUtils::New()
                              ->SelecionarArquivos({TOpcaoArquivo::ofAllowMultiSelect, TOpcaoArquivo::ofFileMustExist},
                                                   FExtensaoArquivoImportacao)
                              .ToStringList(TAtributoArquivo::aCaminho);
    if (arquivos.empty() || !escolherPastaSaida(arquivos))
        return {};
    return arquivos;
}

bool TXmlToExel::escolherPastaSaida(const std::vector<std::string>& aArquivos)
{
    // Asked before the files are read, not after minutes of work.
    const std::string pasta = selecionarPastaSalvarExcel(pastaSaida(FFontes.PastaSaida, aArquivos.front()), "");
    if (pasta.empty()) {
        mensagemAlerta("Nenhuma pasta selecionada para gerar o excel.");
        return false;
    }
    FFontes.PastaSaida = pasta;
    return true;
}

bool TXmlToExel::importarXML(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao)
{
    const auto arquivos = escolherArquivos();
    if (arquivos.empty())
        return false;
    const TAndamento andamento(aProgressStatus, atxtStatusImportacao);
    const auto resultado = converter(arquivos, andamento);
    for (const auto& aviso : resultado.Avisos)
        mensagemAlerta(aviso);
    return !resultado.Gravados.empty();
}

TResultadoConversao TXmlToExel::converter(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento)
{
    FAndamento = &aAndamento;
    FProgressoImportacao = &aAndamento.barra();
    FtxtStatusImportacao = &aAndamento.status();
    FAvisos.clear();
    if (aArquivos.empty())
        throw EUso("Nenhum arquivo XML informado.");
    const std::string pasta = pastaSaida(FFontes.PastaSaida, aArquivos.front());
    if (!temPermissaoPasta(pasta))
        throw EEntradaSaida("Não é possível gravar a planilha na pasta \"" + pasta + "\".");
    prepararImportacao();
    // The workbook, unsaved, goes with its component (and its temporary folder with it).
    struct TLiberar {
        TXmlToExel& FImportacao;
        ~TLiberar()
        {
            FImportacao.FPlanilha.reset();
            FImportacao.FExcel.reset();
        }
    } liberar{*this};
    lerArquivosXml(aArquivos);
    TResultadoConversao resultado;
    if (gerarExcel())
        resultado.Gravados.push_back(FExcelFileName);
    aAndamento.verificar(resultado.Gravados);
    resultado.Avisos = std::move(FAvisos);
    return resultado;
}

void TXmlToExel::prepararImportacao()
{
    const auto tipo = static_cast<TTipoConfigXml>(FTipoXML);
    const auto carregador = FFontes.CarregarLayout(tipo);
    // Rows of an earlier run point into the layout about to be replaced.
    FPlanilha.reset();
    FExcel.reset();
    FListaXml = std::make_unique<TListaXml>();
    FDocumentos = 0;
    FLinhasExcedidas = false;
    FConfig = carregador ? carregador->GetConfig() : nullptr;
    if (!FConfig)
        throw ELayout("Nenhum layout de XML \"" + nomeTipoConfigXml(tipo) +
                      "\" foi carregado das configurações; a importação foi cancelada.");
    FNomeArquivoExcel = "XML_" + parteNomeArquivo(FConfig->NOME) + "_" + dataHoraArquivo() + ".xlsx";
}

void TXmlToExel::lerArquivosXml(const std::vector<std::string>& aArquivos)
{
    FExcelFileName = caminhoSaida(FFontes.PastaSaida, aArquivos.front(), FNomeArquivoExcel);
    TLeitorXml leitor(*FConfig, *FListaXml, *FAndamento);
    const auto total = static_cast<int64_t>(aArquivos.size());
    leitor.lerArquivosXml(aArquivos,
                          [this, total](TXml& aXml, int64_t aNumero) { escreverDocumento(aXml, aNumero, total); });
}

void TXmlToExel::mostrarStatus(const std::string& aTexto)
{
    FtxtStatusImportacao->setTexto(aTexto);
    FAndamento->verificar();
}

// What ends the import without a workbook (no column in the first document, more rows than a
// sheet holds) is reported once every file has been read, so that a file that is not
// well-formed further on is still the error the user sees.
void TXmlToExel::escreverDocumento(TXml& aXml, int64_t aNumeroArquivo, int64_t aTotalArquivos)
{
    if (++FDocumentos == 1) {
        if (aXml.Linhas.front().Colunas.empty())
            return;
        mostrarStatus("Movendo para planilha do Excel [ 1 de " + std::to_string(aTotalArquivos) + "]...");
        FExcel = FFontes.CriarExcel();
        FExcel->AddWorkBook().AddSheet("xml");
        FPlanilha = std::make_unique<TPlanilhaXml>(*FExcel, *FAndamento, aTotalArquivos, planilha::MaximoLinhas);
    }
    if (!FPlanilha || FLinhasExcedidas)
        return;
    // The header row and every row read so far, this document's included.
    if (FListaXml->ContLinhas + 1 > planilha::MaximoLinhas) {
        FLinhasExcedidas = true;
        return;
    }
    FPlanilha->escreverDocumento(aXml, aNumeroArquivo);
}

bool TXmlToExel::gerarExcel()
{
    if (FDocumentos == 0) {
        FAvisos.push_back("Nenhum dos arquivos selecionados contém um documento XML; a planilha não foi gerada.");
        return false;
    }
    if (!FPlanilha) {
        FAvisos.push_back("O layout de XML \"" + FConfig->NOME +
                          "\" não gerou nenhuma coluna para o primeiro documento; a planilha não foi gerada.");
        return false;
    }
    // The words the sheet's range check used when the formats were set for all rows at the end.
    if (FLinhasExcedidas)
        throw EDadosEntrada("Faixa de células inválida: \"A2:A" + std::to_string(FListaXml->ContLinhas + 1) + "\".");
    FPlanilha->terminar();
    FExcel->setSheetAutoFit();

    FExcelFileName = caminhoLivre(FExcelFileName);
    mostrarStatus("Salvando Excel...");
    return FExcel->Save(FExcelFileName, xlOpenXMLWorkbook);
}

} // namespace corvane
