// The fuzz targets without libFuzzer: each argument (a file, or a folder of saved cases) is run once
// through the target, so the ordinary build replays every case of the corpus.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aDados, size_t aTamanho);

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> casos;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path entrada(argv[i]);
        if (std::filesystem::is_directory(entrada)) {
            for (const auto& item : std::filesystem::directory_iterator(entrada))
                if (item.is_regular_file())
                    casos.push_back(item.path());
        } else {
            casos.push_back(entrada);
        }
    }
    std::sort(casos.begin(), casos.end());
    if (casos.empty()) {
        std::fprintf(stderr, "Nenhum caso a repetir.\n");
        return 1;
    }
    for (const auto& caso : casos) {
        std::ifstream arquivo(caso, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s\n", caso.filename().c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu casos repetidos sem falha.\n", casos.size());
    return 0;
}
