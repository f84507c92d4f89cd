#include "Xml.XmlToExcel.h"

#include "Comum.FileUtils.h"
#include "Comum.Mensagens.h"
#include "Comum.Regional.h"
#include "Xml.XmlToExcel.Leitura.h"
#include "Xml.XmlToExcel.Planilha.h"
#include "uFuncoesUteis.h"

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
        candidato.replace_filename(caminho.stem().string() + "_" + std::to_string(numero) + caminho.extension().string());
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

bool TXmlToExel::importarXML(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao)
{
    FProgressoImportacao = aProgressStatus ? aProgressStatus : &FProgressoNulo;
    FtxtStatusImportacao = atxtStatusImportacao ? atxtStatusImportacao : &FStatusNulo;
    const auto arquivos =
        TFileUtils::New()
            ->SelecionarArquivos({TOpcaoArquivo::ofAllowMultiSelect, TOpcaoArquivo::ofFileMustExist},
                                 FExtensaoArquivoImportacao)
            .ToStringList(TAtributoArquivo::aCaminho);
    if (arquivos.empty())
        return false;
    if (!prepararImportacao())
        return false;
    if (!lerArquivosXml(arquivos))
        return false;
    return gerarExcel();
}

bool TXmlToExel::prepararImportacao()
{
    const auto tipo = static_cast<TTipoConfigXml>(FTipoXML);
    const auto carregador = FFontes.CarregarLayout(tipo);
    // Rows of an earlier run point into the layout about to be replaced.
    FListaXml = std::make_unique<TListaXml>();
    FConfig = carregador ? carregador->GetConfig() : nullptr;
    if (!FConfig) {
        mensagemAlerta("Nenhum layout de XML \"" + nomeTipoConfigXml(tipo) +
                       "\" foi carregado das configurações; a importação foi cancelada.");
        return false;
    }
    FNomeArquivoExcel = "XML_" + parteNomeArquivo(FConfig->NOME) + "_" + dataHoraArquivo() + ".xlsx";
    return true;
}

bool TXmlToExel::lerArquivosXml(const std::vector<std::string>& aArquivos)
{
    if (aArquivos.empty())
        return false;
    FExcelFileName = caminhoSaida(FFontes.PastaSaida, aArquivos.front(), FNomeArquivoExcel);
    TLeitorXml leitor(*FConfig, *FListaXml, *FProgressoImportacao, *FtxtStatusImportacao);
    return leitor.lerArquivosXml(aArquivos);
}

void TXmlToExel::mostrarStatus(const std::string& aTexto)
{
    FtxtStatusImportacao->setTexto(aTexto);
    interfaceUsuario().processarEventos();
}

bool TXmlToExel::gerarExcel()
{
    const auto& xmls = FListaXml->Xmls;
    if (xmls.empty()) {
        mensagemAlerta("Nenhum dos arquivos selecionados contém um documento XML; a planilha não foi gerada.");
        return false;
    }
    const auto& primeiraLinha = xmls.front()->Linhas.front().Colunas;
    const int largura = static_cast<int>(primeiraLinha.size());
    if (largura == 0) {
        mensagemAlerta("O layout de XML \"" + FConfig->NOME +
                       "\" não gerou nenhuma coluna para o primeiro documento; a planilha não foi gerada.");
        return false;
    }

    const auto documentos = static_cast<int64_t>(xmls.size());
    FProgressoImportacao->setMaximo(documentos);
    FProgressoImportacao->setValor(0);
    mostrarStatus("Movendo para planilha do Excel [ 1 de " + std::to_string(documentos) + "]...");

    const auto excel = FFontes.CriarExcel();
    excel->AddWorkBook().AddSheet("xml");
    escreverPlanilhaXml(*excel, *FListaXml, *FProgressoImportacao, *FtxtStatusImportacao);
    excel->setSheetAutoFit();

    const std::filesystem::path destino(FExcelFileName);
    FExcelFileName = selecionarPastaSalvarExcel(destino.parent_path().string(), destino.filename().string());
    if (FExcelFileName.empty()) {
        mensagemAlerta("Nenhuma pasta selecionada para gerar o excel.");
        return false;
    }
    FExcelFileName = caminhoLivre(FExcelFileName);
    mostrarStatus("Salvando Excel...");
    return excel->Save(FExcelFileName, xlOpenXMLWorkbook);
}

} // namespace corvane
