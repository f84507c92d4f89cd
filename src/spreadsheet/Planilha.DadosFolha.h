#pragma once
// The rows of one worksheet (its <sheetData> body) formatted straight into memory and deflated on
// a second thread into a temporary file, while the next rows are formatted: memory stays a few
// buffers whatever the sheet's size.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace corvane::planilha {

// Deflated bytes (one piece of a stream, ended by a sync flush) and what they inflate to.
struct TPedacoDeflate {
    uint32_t Crc = 0;
    uint64_t Tamanho = 0;
    uint64_t Compactado = 0;
};

class TDadosFolha {
public:
    // The deflated body goes to aArquivo, created here.
    TDadosFolha(const std::filesystem::path& aArquivo, int aNivel);
    ~TDadosFolha();
    TDadosFolha(const TDadosFolha&) = delete;
    TDadosFolha& operator=(const TDadosFolha&) = delete;

    // Cells in row order, columns increasing within a row (from 1); aEstilo is the cell format's
    // index, 0 for the default. Texts are UTF-8.
    void texto(int64_t aLinha, int aColuna, std::string_view aTexto, int aEstilo);
    void numero(int64_t aLinha, int aColuna, double aNumero, int aEstilo);
    void vazia(int64_t aLinha, int aColuna, int aEstilo);

    // Ends the body: the file then holds all of it, and the buffers and the deflate state are
    // released. Raises ECorvane when it could not be written.
    TPedacoDeflate terminar();
    bool terminado() const { return FTerminado; }
    const std::filesystem::path& caminho() const { return FCaminho; }

    // The cells' bounding box; empty while no cell was written.
    bool vazio() const { return FMaiorLinha == 0; }
    int64_t menorLinha() const { return FMenorLinha; }
    int64_t maiorLinha() const { return FMaiorLinha; }
    int menorColuna() const { return FMenorColuna; }
    int maiorColuna() const { return FMaiorColuna; }

private:
    void abrirCelula(int64_t aLinha, int aColuna, int aEstilo);
    void entregar();
    void compactar();
    void gravarCompactado(bool aFinal);
    void liberar();

    std::FILE* FArquivo = nullptr;
    std::filesystem::path FCaminho;
    std::string FBuffer;
    std::vector<std::string> FColunas;
    // The open row's number and each style's attribute, as text: formatted once, not per cell.
    std::string FNumeroLinha;
    std::vector<std::string> FEstilos;
    int64_t FLinhaAberta = 0;
    int FUltimaColuna = 0;
    int64_t FMenorLinha = 0;
    int64_t FMaiorLinha = 0;
    int FMenorColuna = 0;
    int FMaiorColuna = 0;
    bool FTerminado = false;

    // Shared with the deflating thread.
    std::mutex FTrava;
    std::condition_variable FMudou;
    std::deque<std::string> FFila;
    std::vector<std::string> FLivres;
    bool FFim = false;
    std::exception_ptr FErro;
    std::thread FCompactador;

    // The deflating thread's own.
    void* FFluxo = nullptr;
    TPedacoDeflate FPedaco;
    std::vector<unsigned char> FSaida;
};

} // namespace corvane::planilha
