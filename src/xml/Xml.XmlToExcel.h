#pragma once
// The XML import: XML files of one document kind are flattened by the kind's layout and written
// as one worksheet "xml" of a new workbook, saved by default beside the first file. Each document
// goes to the sheet as soon as it is read and is released before the next file.
#include "Comum.ExcelUtils.h"
#include "Comum.InterfaceUsuario.h"
#include "Xml.Config.Model.h"
#include "Xml.Fontes.h"
#include "Xml.XmlToExcel.Linhas.h"
#include "Xml.XmlToExcel.Planilha.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane {

enum class TTipoXML { scNFE = 0, scCTE = 1, scNFSE = 2 };

class IXmlToExcel {
public:
    virtual ~IXmlToExcel() = default;
    // Asks for the files, reads them and saves the workbook; true when a workbook was saved.
    // Null controls are replaced by sinks that show nothing.
    virtual bool importarXML(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) = 0;
    // Full path of the workbook, once settled by importarXML.
    virtual const std::string& getExcelFileName() const = 0;
};

class TXmlToExel final : public IXmlToExcel {
public:
    static std::shared_ptr<IXmlToExcel> New(TTipoXML aTipoXML, TFontesXml aFontes = {});

    bool importarXML(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) override;
    const std::string& getExcelFileName() const override { return FExcelFileName; }

private:
    TXmlToExel(TTipoXML aTipoXML, TFontesXml aFontes);
    bool prepararImportacao();
    bool lerArquivosXml(const std::vector<std::string>& aArquivos);
    void escreverDocumento(TXml& aXml, int64_t aNumeroArquivo, int64_t aTotalArquivos);
    bool gerarExcel();
    void mostrarStatus(const std::string& aTexto);

    IBarraProgresso* FProgressoImportacao = nullptr;
    ITextoStatus* FtxtStatusImportacao = nullptr;
    TTipoXML FTipoXML;
    std::string FExtensaoArquivoImportacao = "Arquivos Xml|*.xml";
    std::string FExcelFileName;
    std::string FNomeArquivoExcel;
    // Declared before FListaXml, so destroyed after it: the rows point into this layout.
    std::unique_ptr<TLayout> FConfig;
    std::unique_ptr<TListaXml> FListaXml;
    int64_t FDocumentos = 0;
    // Created with the first document that has a column.
    std::shared_ptr<IExcelUtils> FExcel;
    std::unique_ptr<TPlanilhaXml> FPlanilha;
    bool FLinhasExcedidas = false;
    TFontesXml FFontes;
    TBarraProgressoNula FProgressoNulo;
    TTextoStatusNulo FStatusNulo;
};

// aCaminho when no file has that name yet; otherwise the first free name with "_2", "_3", ...
// before the extension, so that an earlier workbook saved in the same second is not replaced.
std::string caminhoLivre(const std::string& aCaminho);

} // namespace corvane
