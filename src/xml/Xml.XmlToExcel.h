#pragma once
// The XML import: XML files of one document kind are flattened by the kind's layout and written
// as one worksheet "xml" of a new workbook, saved by default beside the first file. Each document
// goes to the sheet as soon as it is read and is released before the next file.
#include "app/Comum.Conversao.h"
#include "app/Comum.InterfaceUsuario.h"
#include "config/Xml.Config.Model.h"
#include "spreadsheet/Comum.ExcelUtils.h"
#include "xml/Xml.Fontes.h"
#include "xml/Xml.XmlToExcel.Linhas.h"
#include "xml/Xml.XmlToExcel.Planilha.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane {

enum class TTipoXML { scNFE = 0, scCTE = 1, scNFSE = 2 };

class IXmlToExcel {
public:
    virtual ~IXmlToExcel() = default;
    // Asks for the files and, when their folder cannot be written, for another; converts them and
    // shows the warnings. True when a workbook was saved. Null controls are replaced by sinks that
    // show nothing.
    virtual bool importarXML(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) = 0;
    // Full path of the workbook, once settled by importarXML.
    virtual const std::string& getExcelFileName() const = 0;
    // The dialogs of importarXML: the files, then, when their folder cannot be written, another
    // folder, which the next conversion writes into. Empty when the user gave up.
    virtual std::vector<std::string> escolherArquivos() = 0;
    // The second dialog alone, for files chosen another way. False when the user gave up.
    virtual bool escolherPastaSaida(const std::vector<std::string>& aArquivos) = 0;
    // The conversion itself, without dialogs: aArquivos into one workbook in the output folder (the
    // sources' PastaSaida, else the first file's folder). Raises ECorvane on failure and ECancelado
    // when stopped; either way no workbook and no temporary file is left.
    virtual TResultadoConversao converter(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento) = 0;
};

class TXmlToExel final : public IXmlToExcel {
public:
    static std::shared_ptr<IXmlToExcel> New(TTipoXML aTipoXML, TFontesXml aFontes = {});

    bool importarXML(IBarraProgresso* aProgressStatus, ITextoStatus* atxtStatusImportacao) override;
    const std::string& getExcelFileName() const override { return FExcelFileName; }
    std::vector<std::string> escolherArquivos() override;
    bool escolherPastaSaida(const std::vector<std::string>& aArquivos) override;
    TResultadoConversao converter(const std::vector<std::string>& aArquivos, const TAndamento& aAndamento) override;

private:
    TXmlToExel(TTipoXML aTipoXML, TFontesXml aFontes);
    void prepararImportacao();
    void lerArquivosXml(const std::vector<std::string>& aArquivos);
    void escreverDocumento(TXml& aXml, int64_t aNumeroArquivo, int64_t aTotalArquivos);
    bool gerarExcel();
    void mostrarStatus(const std::string& aTexto);

    IBarraProgresso* FProgressoImportacao = nullptr;
    ITextoStatus* FtxtStatusImportacao = nullptr;
    const TAndamento* FAndamento = nullptr;
    std::vector<std::string> FAvisos;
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
};

// aCaminho when no file has that name yet; otherwise the first free name with "_2", "_3", ...
// before the extension, so that an earlier workbook saved in the same second is not replaced.
std::string caminhoLivre(const std::string& aCaminho);

} // namespace corvane
