#include "market/apoio_mercado.h"

namespace {

// Stops the shared server at the end of the tests, before the Qt application
// object it was started under goes away.
class PararServidor : public ::testing::Environment {
public:
    void TearDown() override { ourivel::teste::ComServidor::parar_servidor(); }
};

const auto* const g_parar = ::testing::AddGlobalTestEnvironment(new PararServidor);

}  // namespace
