#pragma once
// HTTPS through libcurl set up one way for the service client and the updater: https only (redirects
// too), TLS 1.2 exactly, the server's certificate and host name verified against the system's
// certificates and, besides them, those of the PEM file the setting ArquivoCA names.
#include <curl/curl.h>

#include <string>

namespace corvane {

class TTlsCurl {
public:
    // Reads the setting ArquivoCA once; empty trusts the system's certificates alone.
    TTlsCurl();
    // Sets aCurl up. libcurl calls back into this object as each connection opens: it must outlive
    // the transfer. A file ArquivoCA that does not load fails the transfer with
    // CURLE_SSL_CACERT_BADFILE.
    void aplicar(CURL* aCurl) const;

private:
    std::string FArquivoCA;
};

} // namespace corvane
