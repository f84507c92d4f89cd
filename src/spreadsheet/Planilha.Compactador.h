#pragma once
// XML text deflated on a second thread into a temporary file while the caller formats the next
// buffer: a part of any size in a few buffers of memory.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::planilha {

// Deflated bytes (one piece of a stream, ended by a sync flush) and what they inflate to.
struct TPedacoDeflate {
    uint32_t Crc = 0;
    uint64_t Tamanho = 0;
    uint64_t Compactado = 0;
};

class TCompactador {
public:
    // The deflated text goes to aArquivo, created here.
    TCompactador(const std::filesystem::path& aArquivo, int aNivel);
    ~TCompactador();
    TCompactador(const TCompactador&) = delete;
    TCompactador& operator=(const TCompactador&) = delete;

    // The text is appended here; the same string object for the writer's whole life.
    std::string& buffer() { return FBuffer; }
    // Hands the buffer over once it is full.
    void talvezEntregar()
    {
        if (FBuffer.size() >= TamanhoBuffer)
            entregar();
    }

    // Ends the stream: the file then holds all of it, and the buffers and the deflate state are
    // released. Raises ECorvane when it could not be written.
    TPedacoDeflate terminar();
    bool terminado() const { return FTerminado; }
    const std::filesystem::path& caminho() const { return FCaminho; }

    static constexpr size_t TamanhoBuffer = 1 << 20;

private:
    void entregar();
    void compactar();
    void gravarCompactado(bool aFinal);
    void liberar();

    std::FILE* FArquivo = nullptr;
    std::filesystem::path FCaminho;
    std::string FBuffer;
    bool FTerminado = false;

    // Shared with the deflating thread.
    std::mutex FTrava;
    std::condition_variable FMudou;
    std::deque<std::string> FFila;
    std::vector<std::string> FLivres;
    bool FFim = false;
    std::exception_ptr FErro;
    std::thread FThread;

    // The deflating thread's own.
    void* FFluxo = nullptr;
    TPedacoDeflate FPedaco;
    std::vector<unsigned char> FSaida;
};

} // namespace corvane::planilha
