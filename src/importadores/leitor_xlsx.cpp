#include "importadores/leitor_xlsx.h"

namespace ourivel::importadores {

struct LeitorXlsx::Dados {
    std::vector<QString> nomes;
};

LeitorXlsx::LeitorXlsx(const QString&, const OpcoesXlsx&) : m(new Dados) {
    throw ErroXlsx(QStringLiteral("leitura de planilhas ainda indisponível"));
}
LeitorXlsx::~LeitorXlsx() = default;
QStringList LeitorXlsx::nomes_abas() const {
    return {};
}
bool LeitorXlsx::data_1904() const {
    return false;
}
Aba LeitorXlsx::ler_aba(int) {
    return {};
}
Planilha LeitorXlsx::ler_tudo() {
    return {};
}
Planilha ler_xlsx(const QString& caminho, const OpcoesXlsx& opcoes) {
    return LeitorXlsx(caminho, opcoes).ler_tudo();
}
QDate Celula::data() const {
    return {};
}
QDateTime Celula::data_hora() const {
    return {};
}
QTime Celula::hora() const {
    return {};
}
QVariant Celula::valor() const {
    return {};
}
QString Celula::como_texto() const {
    return texto;
}
const Celula* Linha::celula(int) const {
    return nullptr;
}
QVariant Linha::valor(int) const {
    return {};
}
QString Linha::texto(int) const {
    return {};
}
const Linha* Aba::linha(int) const {
    return nullptr;
}
TipoCelula tipo_formato_numero(int, const QString&) {
    return TipoCelula::numero;
}
std::optional<double> dias_desde_1899_de_serial(double, bool) {
    return std::nullopt;
}
std::optional<int> coluna_de_referencia(QStringView, int*) {
    return std::nullopt;
}

}  // namespace ourivel::importadores
