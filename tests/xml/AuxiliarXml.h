#pragma once
// Helpers of the XML import tests: layouts from JSON text, rows as compact text, recorded progress.
#include "app/Comum.InterfaceUsuario.h"
#include "config/Xml.Config.Model.h"
#include "xml/Xml.XmlToExcel.Linhas.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::teste {

// A layout read from the JSON text of one layout object.
std::unique_ptr<TLayout> layoutDeTexto(const std::string& aJson);

// A JSON layout document holding aLayoutJson as its only layout.
std::string documentoLayouts(const std::string& aLayoutJson);

// "nNF=12 | det=#1 | vICMS=∅": header=value per column; ∅ is null, # marks an occurrence counter.
std::string textoLinha(const TLinhaXml& aLinha);

class TProgressoGravado final : public IBarraProgresso, public ITextoStatus {
public:
    void setMaximo(int64_t aMaximo) override { Maximos.push_back(aMaximo); }
    void setValor(int64_t aValor) override { Valores.push_back(aValor); }
    void setVisivel(bool aVisivel) override { Visivel = aVisivel; }
    void setTexto(const std::string& aTexto) override { Textos.push_back(aTexto); }

    std::vector<int64_t> Maximos;
    std::vector<int64_t> Valores;
    std::vector<std::string> Textos;
    bool Visivel = false;
};

} // namespace corvane::teste
