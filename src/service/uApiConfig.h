#pragma once
// Where the vendor's service is and how the program authenticates to it. From the deployment
// settings (Corvane.ini, section [Corvane]): HostServico, the service's "https://host[:port]"
// (the path "/Api-Corvane" is fixed), and SenhaApiBasic, the Basic-authentication password.
#include <memory>
#include <string>

namespace corvane {

class iApiConfig {
public:
    virtual ~iApiConfig() = default;
    virtual std::string GetBaseUrl() const = 0;
    virtual std::string GetUsuarioApiBasic() const = 0;
    virtual std::string GetSenhaApiBasic() const = 0;
    // True when both equal the configured values (letter case counts); compared in constant time.
    virtual bool ValidaUsuarioApiBasic(const std::string& AUsername, const std::string& APassword) const = 0;
};

class TApiConfig final : public iApiConfig {
public:
    // Raises ECorvane when HostServico or SenhaApiBasic is not configured.
    static std::shared_ptr<iApiConfig> New();

    std::string GetBaseUrl() const override { return FBaseUrl; }
    std::string GetUsuarioApiBasic() const override { return FUsuarioApiBasic; }
    std::string GetSenhaApiBasic() const override { return FSenhaApiBasic; }
    bool ValidaUsuarioApiBasic(const std::string& AUsername, const std::string& APassword) const override;

private:
    TApiConfig();

    std::string FBaseUrl;
    std::string FUsuarioApiBasic;
    std::string FSenhaApiBasic;
};

// Equality of two texts in a time that does not depend on where they differ.
bool textosIguaisTempoConstante(const std::string& a, const std::string& b);

} // namespace corvane
