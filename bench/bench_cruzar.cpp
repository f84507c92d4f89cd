// bench-cruzar: cross-checks generated EFD and XML sides of N documents each (default 10,000 and
// 100,000: the ratio of the times shows whether matching is linear) and prints, per size, the time
// of the run and its peak memory (VmHWM, reset before the run).
//   bench-cruzar [--documentos 10000,100000] [--pasta /tmp/bench-cruzar] [--layout layouts/sped-layouts.json]
// Of the documents, 1 in 100 is only in the XML, 1 in 100 only in the EFD, 1 in 20 differs in its value
// and ICMS base (two divergences), and 1 in 10 is a CT-e; the rest agree.
#include "config/SPED.Config.h"
#include "cruzamento/Cruzamento.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <sstream>

namespace {

using namespace corvane;
namespace fs = std::filesystem;

// Returns the process's peak resident memory in MB. It reads the "VmHWM:" line of
// /proc/self/status, whose value is in kB, and divides it by 1024. The rest of that line, such as
// " 52344 kB", goes to std::stod, which skips the leading blanks and stops at the unit. If the
// line is never found, the result is 0.
double picoMemoriaMb()
{
    double kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind("VmHWM:", 0) == 0)
            kb = std::stod(linha.substr(6));
    return kb / 1024.0;
}

// Trims the heap first, so that memory freed by the previous step goes back to the system. Only
// then does writing "5" to clear_refs reset the kernel's high-water mark, so the new mark starts
// from the smaller resident size.
void zerarPico()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Builds a 44-digit access key from a 43-digit prefix plus a check digit. The prefix is the fixed
// digits, aCnpj (14 digits), the model, "001", aNumero padded to 9 digits, "1", and aNumero modulo
// 100000000 padded to 8. Each n therefore gets its own key on both sides.
std::string chave(const std::string& aCnpj, const char* aModelo, int64_t aNumero)
{
    // 64 bytes hold the 43 digits and the terminator, with room to spare if a number ever needs
    // more than 9 digits.
    char prefixo[64];
    std::snprintf(prefixo, sizeof prefixo, "3525%s%s%s001%09lld1%08lld", "01", aCnpj.c_str(), aModelo,
                  static_cast<long long>(aNumero), static_cast<long long>(aNumero % 100000000));
    std::string k = prefixo;
    int soma = 0, peso = 2;
    // Walks the digits from the rightmost one, with weights 2, 3, …, 9 and then back to 2.
    for (std::size_t i = k.size(); i-- > 0;) {
        soma += (k[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // A remainder of 0 or 1 gives check digit 0; any other gives 11 minus the remainder. For
    // example, a sum of 105 leaves remainder 6, so the digit is 5.
    const int resto = soma % 11;
    return k + std::to_string(resto < 2 ? 0 : 11 - resto);
}

// The same two CNPJs are written into the EFD lines and into every XML, so the sides differ only
// where the document number says they should.
const std::string empresa = "11222333000181";
const std::string cliente = "33444555000166";

// Formats with two decimals and swaps the point for aDecimal: 101.0 becomes "101,00" for the EFD
// and "101.00" for the XML.
std::string valor(double aValor, char aDecimal)
{
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.2f", aValor);
    for (char* c = texto; *c; ++c)
        if (*c == '.')
            *c = aDecimal;
    return texto;
}

// The EFD and the folder of XML (1,000 files per subfolder) of aDocumentos documents.
void gerar(const fs::path& aPasta, int64_t aDocumentos)
{
    // Empties the folder first, so that files from an earlier, larger size do not remain in the
    // folder handed to the cross-check.
    fs::remove_all(aPasta);
    fs::create_directories(aPasta / "xml");
    // Opened in binary mode so that every "\r\n" reaches the file unchanged.
    std::ofstream efd(aPasta / "efd.txt", std::ios::binary);
    // The 0990 count of 4 is the four block-0 lines written here: 0000, 0001, 0150 and 0990.
    efd << "|0000|019|0|01012025|31012025|EMPRESA|" << empresa << "||SP|110042490114|3550308|||A|1|\r\n"
        << "|0001|0|\r\n|0150|C1|CLIENTE|1058|" << cliente << "||||||||\r\n|0990|4|\r\n|C001|0|\r\n";
    // D100 lines are collected in memory, because block C is written straight to the file during
    // the loop and block D has to follow C990.
    std::ostringstream blocoD;
    for (int64_t n = 1; n <= aDocumentos; ++n) {
        const bool cte = n % 10 == 0;
        const std::string k = chave(empresa, cte ? "57" : "55", n);
        // The document's value is 100 plus n modulo 1000, so n = 1234 is worth 334.00.
        const double doc = 100.0 + static_cast<double>(n % 1000);
        // Every 20th document carries 1 more in its XML (vBC and vNF, or vTPrest and vBC), while
        // the NF-e's vProd keeps the EFD value.
        const double noXml = n % 20 == 0 ? doc + 1 : doc;
        // Documents with n modulo 100 equal to 1 (1, 101, 201, …) are left out of the EFD, so they
        // exist only in the XML. None of them is a multiple of 10, so none is a CT-e.
        if (n % 100 != 1) {
            const std::string v = valor(doc, ',');
            if (cte)
                blocoD << "|D100|1|0|C1|57|00|1||" << n << "|" << k << "|15012025|15012025|0||" << v << "|0|1|" << v
                       << "|" << v << "|0,00|0|||3550308|3550308|\r\n";
            else
                efd << "|C100|1|0|C1|55|00|1|" << n << "|" << k << "|15012025|15012025|" << v << "|0|0,00|0|" << v
                    << "|0|0,00|0|0|" << v << "|0,00|0,00|0,00|0,00|0,00|0,00|0|0|\r\n";
        }
        // Documents with n modulo 100 equal to 2 get no XML, so they exist only in the EFD.
        if (n % 100 == 2)
            continue;
        // 1,000 files per subfolder, named n / 1000: n = 1 to 999 go to "0", and 1000 to 1999 go
        // to "1".
        const fs::path sub = aPasta / "xml" / std::to_string(n / 1000);
        // A subfolder is created at n = 1 and at each multiple of 1000, the first number it
        // receives. The skip above never falls on either, so no subfolder is left uncreated.
        if (n % 1000 == 0 || n == 1)
            fs::create_directories(sub);
        std::ofstream xml(sub / (std::to_string(n) + ".xml"), std::ios::binary);
        const std::string v = valor(noXml, '.');
        if (cte)
            xml << "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe" << k
                << "\"><ide><mod>57</mod><serie>1</serie><nCT>" << n << "</nCT><dhEmi>2025-01-15T10:00:00-03:00</dhEmi>"
                << "<toma3><toma>3</toma></toma3></ide><emit><CNPJ>" << empresa << "</CNPJ></emit><dest><CNPJ>"
                << cliente << "</CNPJ></dest><vPrest><vTPrest>" << v << "</vTPrest></vPrest><imp><ICMS><ICMS00><vBC>"
                << v << "</vBC><vICMS>0.00</vICMS></ICMS00></ICMS></imp></infCte></CTe><protCTe><infProt><cStat>100"
                << "</cStat></infProt></protCTe></cteProc>\n";
        else
            xml << "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" << k
                << "\"><ide><mod>55</mod><serie>1</serie><nNF>" << n << "</nNF><dhEmi>2025-01-15T10:00:00-03:00</dhEmi>"
                << "</ide><emit><CNPJ>" << empresa << "</CNPJ></emit><dest><CNPJ>" << cliente << "</CNPJ></dest>"
                << "<det nItem=\"1\"><prod><cProd>1</cProd></prod></det><total><ICMSTot><vBC>" << v << "</vBC>"
                << "<vICMS>0.00</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>" << valor(doc, '.') << "</vProd>"
                << "<vFrete>0.00</vFrete><vDesc>0.00</vDesc><vIPI>0.00</vIPI><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                << "<vNF>" << v << "</vNF></ICMSTot></total></infNFe></NFe><protNFe><infProt><cStat>100</cStat>"
                << "</infProt></protNFe></nfeProc>\n";
    }
    efd << "|C990|0|\r\n|D001|0|\r\n" << blocoD.str() << "|D990|0|\r\n|9001|0|\r\n|9990|2|\r\n|9999|0|\r\n";
}

} // namespace

// Options come in pairs. An unknown option is ignored, and so is a final option that has no value
// after it.
int main(int argc, char** argv)
{
    std::string tamanhos = "10000,100000";
    fs::path pasta = fs::temp_directory_path() / "bench-cruzar";
    std::string layout = CORVANE_SOURCE_DIR "/layouts/sped-layouts.json";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcao = argv[i];
        if (opcao == "--documentos")
            tamanhos = argv[i + 1];
        else if (opcao == "--pasta")
            pasta = argv[i + 1];
        else if (opcao == "--layout")
            layout = argv[i + 1];
    }
    // The layout file is read once. The loader below keeps its own copy of the text and parses it
    // each time it is asked.
    const std::string json = lerArquivoTexto(layout);
    std::istringstream lista(tamanhos);
    double segundosAnterior = 0;
    int64_t documentosAnterior = 0;
    // Each size runs on its own. std::stoll throws on an item that is not a number, and nothing
    // here catches it.
    for (std::string item; std::getline(lista, item, ',');) {
        const int64_t documentos = std::stoll(item);
        // The files for this size are regenerated, replacing those of the previous size.
        gerar(pasta, documentos);
        cruzamento::TOpcoesCruzamento opcoes;
        opcoes.Sped = {(pasta / "efd.txt").string()};
        opcoes.Xml = {(pasta / "xml").string()};
        opcoes.PastaSaida = pasta.string();
        opcoes.CarregarLayout = [json](TTipoConfig aTipo) { return TSpedConfig::NewDeTexto(aTipo, json); };
        // The mark is reset before "antes" is read, so "antes" shows what the process already
        // holds and the later reading adds the cross-check's own peak.
        zerarPico();
        const double antes = picoMemoriaMb();
        // Only the cross-check is timed; generating the files is left out.
        const auto inicio = std::chrono::steady_clock::now();
        const auto resultado = cruzamento::cruzarXmlSped(opcoes);
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        const double pico = picoMemoriaMb();
        const auto& r = resultado.Resumo;
        std::printf("%lld documentos por lado: EFD %lld, XML %lld, conferidos %lld, divergências %lld, só XML %lld, "
                    "só EFD %lld\n  %.2f s (%.0f documentos/s), pico de memória %.1f MB (antes %.1f MB)\n",
                    static_cast<long long>(documentos), static_cast<long long>(r.DocumentosSped),
                    static_cast<long long>(r.DocumentosXml), static_cast<long long>(r.Conferidos),
                    static_cast<long long>(r.Divergencias), static_cast<long long>(r.SomenteXml),
                    static_cast<long long>(r.SomenteSped), segundos, static_cast<double>(documentos) / segundos, pico,
                    antes);
        // From the second size on, prints the ratios. For example, 0.5 s for 10,000 documents and
        // 5.2 s for 100,000 prints 10.40x for 10.0x the documents.
        if (documentosAnterior > 0)
            std::printf("  tempo %.2fx o de %lld documentos, para %.1fx os documentos\n", segundos / segundosAnterior,
                        static_cast<long long>(documentosAnterior),
                        static_cast<double>(documentos) / static_cast<double>(documentosAnterior));
        segundosAnterior = segundos;
        documentosAnterior = documentos;
    }
    // The folder is removed once, after every size has run.
    fs::remove_all(pasta);
    return 0;
}
