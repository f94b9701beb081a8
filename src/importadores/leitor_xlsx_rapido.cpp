// The fast scanner of worksheet cells. QXmlStreamReader decodes the whole
// part into UTF-16 and builds a token object for every tag and attribute,
// which on a sheet of 50,000 rows was most of the workbook's reading time.
// This scanner walks the UTF-8 bytes once and decodes only the cell texts.
//
// It reads a deliberately narrow subset of XML, the one spreadsheet programs
// write, and gives way to the QXmlStreamReader path on anything else (or
// anything it is not sure of), so what it accepts it reads exactly as that
// path does; the differential tests and fuzz target hold it to that. Every
// read is bounds-checked, nesting is followed on an explicit stack (never by
// recursion), and giving way is an exception private to this file, thrown at
// most once per part.
#include "importadores/leitor_xlsx_interno.h"

#include <cstring>
#include <string_view>

namespace ourivel::importadores::interno {

namespace {

struct Ceder {};

// Far more than any spreadsheet program writes on one element, or declares
// in scope at once.
constexpr size_t ATRIBUTOS_MAXIMOS = 64;
constexpr size_t DECLARACOES_MAXIMAS = 64;
// Sheets nest a few levels; a deeper part is no plain sheet.
constexpr size_t PROFUNDIDADE_MAXIMA = 256;

[[noreturn]] void ceder() {
    throw Ceder{};
}

bool eh_espaco(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool inicio_de_nome(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool parte_de_nome(char c) {
    return inicio_de_nome(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Whether the bytes are UTF-8 holding only characters XML allows (no
// controls but tab, line feed and carriage return, no U+FFFE or U+FFFF).
// Checked once over the whole part, so that the scanner itself can trust
// every byte it reads and the stream reader, whatever it would say about a
// bad byte past the point where the cells end, is asked instead.
bool bytes_aceitos(const unsigned char* p, const unsigned char* fim) {
    constexpr quint64 ALTOS = 0x8080808080808080ULL;
    constexpr quint64 UNS = 0x0101010101010101ULL;
    while (p < fim) {
        if (fim - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            // Eight printable ASCII bytes at once: none high, none below 0x20.
            if (((w & ALTOS) | ((w - UNS * 0x20) & ~w & ALTOS)) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        int n;
        char32_t u;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            u = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            u = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            u = c & 0x07;
        } else {
            return false;
        }
        if (fim - p <= n) return false;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            u = (u << 6) | (p[k] & 0x3F);
        }
        // Overlong forms, surrogates, past U+10FFFF, and the two non-characters.
        if ((n == 2 && u < 0x800) || (n == 3 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u <= 0xDFFF) ||
            u == 0xFFFE || u == 0xFFFF)
            return false;
        p += n + 1;
    }
    return true;
}

bool caractere_xml(char32_t u) {
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

// A qualified name inside the part: prefix and local part.
struct Nome {
    std::string_view qualificado;
    std::string_view prefixo;  // empty without one
    std::string_view local;
};

struct Atributo {
    Nome nome;
    std::string_view valor;  // raw, references not yet resolved
};

struct Declaracao {
    std::string_view prefixo;
    size_t profundidade;  // of the element that declares it
};

class Varredor {
public:
    Varredor(QByteArrayView xml, const ContextoAba& contexto, const QString& nome)
        : m_p(xml.data()), m_fim(xml.data() + xml.size()), m_montador(contexto, nome) {}

    Aba ler() {
        prologo();
        // Everything up to the first <sheetData>, wherever it is, is only
        // checked; the cells are read from there to its end.
        for (;;) {
            const Marca marca = proxima_marca(false);
            if (marca == Marca::nada) continue;
            if (marca == Marca::fim) {
                if (m_pilha.empty()) return depois_da_raiz();
                continue;
            }
            const bool vazio = marca == Marca::inicio_vazio;
            if (m_elemento.local == "sheetData") {
                if (!vazio) dados();
                return m_montador.concluir();
            }
            if (!vazio)
                empilhar();
            else if (m_pilha.empty())
                return depois_da_raiz();  // an empty root
        }
    }

private:
    enum class Marca { nada, fim, inicio, inicio_vazio };

    // The next piece of mixed content: character data (checked and passed
    // over) or a comment outside cells gives `nada`, an end tag `fim` (its
    // element already closed), a start tag `inicio` or `inicio_vazio` (read
    // into m_elemento, not yet pushed). CDATA and processing instructions,
    // and comments inside cells, give way.
    Marca proxima_marca(bool em_celula) {
        if (m_p >= m_fim) ceder();
        if (*m_p != '<') {
            texto(nullptr, em_celula);
            return Marca::nada;
        }
        if (comeca("</")) {
            fim_de_elemento();
            return Marca::fim;
        }
        if (comeca("<!") || comeca("<?")) {
            if (em_celula) ceder();
            comentario_fora_de_celula();
            return Marca::nada;
        }
        return inicio_de_elemento() ? Marca::inicio_vazio : Marca::inicio;
    }

    bool comeca(std::string_view s) const {
        return size_t(m_fim - m_p) >= s.size() && std::memcmp(m_p, s.data(), s.size()) == 0;
    }

    void pular_espacos() {
        while (m_p < m_fim && eh_espaco(*m_p)) ++m_p;
    }

    // Whitespace between the elements of a cell. Line ends inside cells are
    // left to the stream reader, which normalises them.
    void pular_espacos_de_celula() {
        while (m_p < m_fim && eh_espaco(*m_p)) {
            if (*m_p == '\r') ceder();
            ++m_p;
        }
    }

    void esperar(std::string_view s) {
        if (!comeca(s)) ceder();
        m_p += s.size();
    }

    // Optional byte-order mark and XML declaration (UTF-8 only), then
    // whitespace and comments up to the root element.
    void prologo() {
        if (comeca("\xEF\xBB\xBF")) m_p += 3;
        if (comeca("<?xml") && m_p + 5 < m_fim && eh_espaco(m_p[5])) {
            m_p += 5;
            pular_espacos();
            esperar("version");
            const std::string_view versao = valor_de_declaracao();
            if (versao != "1.0") ceder();
            bool espaco = pular_espacos_contando();
            if (comeca("encoding")) {
                if (!espaco) ceder();
                m_p += 8;
                const std::string_view codificacao = valor_de_declaracao();
                if (codificacao.size() != 5 || (codificacao[0] | 0x20) != 'u' || (codificacao[1] | 0x20) != 't' ||
                    (codificacao[2] | 0x20) != 'f' || codificacao[3] != '-' || codificacao[4] != '8')
                    ceder();
                espaco = pular_espacos_contando();
            }
            if (comeca("standalone")) {
                if (!espaco) ceder();
                m_p += 10;
                const std::string_view s = valor_de_declaracao();
                if (s != "yes" && s != "no") ceder();
                pular_espacos();
            }
            esperar("?>");
        }
        for (;;) {
            pular_espacos();
            if (m_p >= m_fim || *m_p != '<') ceder();
            if (!comentario_fora_de_celula()) return;
        }
    }

    bool pular_espacos_contando() {
        const char* antes = m_p;
        pular_espacos();
        return m_p != antes;
    }

    // `= "` before an attribute's value, in either quotes: the quote.
    char abrir_valor() {
        pular_espacos();
        esperar("=");
        pular_espacos();
        if (m_p >= m_fim || (*m_p != '"' && *m_p != '\'')) ceder();
        return *m_p++;
    }

    // `= "value"` of the declaration, plain ASCII without references.
    std::string_view valor_de_declaracao() {
        const char aspa = abrir_valor();
        const char* inicio = m_p;
        while (m_p < m_fim && *m_p != aspa) {
            if (!parte_de_nome(*m_p)) ceder();
            ++m_p;
        }
        if (m_p >= m_fim) ceder();
        return {inicio, size_t(m_p++ - inicio)};
    }

    // A comment where comments may stand (outside cells): true when one was
    // passed; CDATA, document types and processing instructions give way.
    bool comentario_fora_de_celula() {
        if (!comeca("<!") && !comeca("<?")) return false;
        if (!comeca("<!--")) ceder();
        m_p += 4;
        for (;;) {
            if (m_fim - m_p < 3) ceder();
            if (m_p[0] == '-' && m_p[1] == '-') {
                if (m_p[2] != '>') ceder();  // "--" inside a comment
                m_p += 3;
                return true;
            }
            ++m_p;
        }
    }

    // After the root's end only whitespace and comments may follow.
    Aba depois_da_raiz() {
        for (;;) {
            pular_espacos();
            if (m_p >= m_fim) return m_montador.concluir();
            if (*m_p != '<' || !comentario_fora_de_celula()) ceder();
        }
    }

    Nome nome() {
        const char* inicio = m_p;
        const char* dois_pontos = nullptr;
        if (m_p >= m_fim || !inicio_de_nome(*m_p)) ceder();
        ++m_p;
        while (m_p < m_fim) {
            if (parte_de_nome(*m_p)) {
                ++m_p;
            } else if (*m_p == ':' && !dois_pontos && m_p + 1 < m_fim && inicio_de_nome(m_p[1])) {
                dois_pontos = m_p;
                m_p += 2;
            } else {
                break;
            }
        }
        Nome n;
        n.qualificado = {inicio, size_t(m_p - inicio)};
        if (dois_pontos) {
            n.prefixo = {inicio, size_t(dois_pontos - inicio)};
            n.local = {dois_pontos + 1, size_t(m_p - dois_pontos - 1)};
        } else {
            n.local = n.qualificado;
        }
        return n;
    }

    // A start tag at '<'; its name and attributes go to m_elemento and
    // m_atributos, its namespace declarations onto the stack. True when it is
    // an empty element (its declarations are then already gone again).
    bool inicio_de_elemento() {
        ++m_p;
        m_elemento = nome();
        m_atributos.clear();
        bool vazio = false;
        for (;;) {
            const bool espaco = pular_espacos_contando();
            if (m_p >= m_fim) ceder();
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (comeca("/>")) {
                m_p += 2;
                vazio = true;
                break;
            }
            if (!espaco) ceder();
            Atributo a;
            a.nome = nome();
            const char aspa = abrir_valor();
            const char* inicio = m_p;
            while (m_p < m_fim && *m_p != aspa) {
                const char c = *m_p;
                // Attribute values are normalised by the stream reader
                // (whitespace controls become spaces): not worth matching.
                if (c == '<' || c == '\t' || c == '\n' || c == '\r') ceder();
                if (c == '&')
                    referencia(nullptr, true);
                else
                    ++m_p;
            }
            if (m_p >= m_fim) ceder();
            a.valor = {inicio, size_t(m_p++ - inicio)};
            // Repeats are looked for pair by pair, namespaces in a list: a
            // hostile part must not make either quadratic.
            if (m_atributos.size() >= ATRIBUTOS_MAXIMOS) ceder();
            m_atributos.push_back(a);
        }
        const size_t profundidade = m_pilha.size() + 1;
        for (size_t i = 0; i < m_atributos.size(); ++i) {
            const Nome& n = m_atributos[i].nome;
            for (size_t j = 0; j < i; ++j)
                if (m_atributos[j].nome.local == n.local) ceder();  // repeated, or a clash across prefixes
            if (n.prefixo == "xmlns") {
                if (n.local == "xml" || n.local == "xmlns" || m_atributos[i].valor.empty()) ceder();
                if (m_declaracoes.size() >= DECLARACOES_MAXIMAS) ceder();
                m_declaracoes.push_back({n.local, profundidade});
            }
        }
        if (!m_elemento.prefixo.empty() && !declarado(m_elemento.prefixo)) ceder();
        for (const Atributo& a : m_atributos) {
            const std::string_view p = a.nome.prefixo;
            if (!p.empty() && p != "xmlns" && p != "xml" && !declarado(p)) ceder();
        }
        if (vazio) descartar_declaracoes(profundidade);
        return vazio;
    }

    bool declarado(std::string_view prefixo) const {
        if (prefixo == "xmlns" || prefixo == "xml") return false;  // never an element's prefix
        for (const Declaracao& d : m_declaracoes)
            if (d.prefixo == prefixo) return true;
        return false;
    }

    void descartar_declaracoes(size_t profundidade) {
        while (!m_declaracoes.empty() && m_declaracoes.back().profundidade >= profundidade) m_declaracoes.pop_back();
    }

    void empilhar() {
        if (m_pilha.size() >= PROFUNDIDADE_MAXIMA) ceder();
        m_pilha.push_back(m_elemento.qualificado);
    }

    // An end tag at "</", which must close the innermost open element.
    void fim_de_elemento() {
        m_p += 2;
        const Nome n = nome();
        pular_espacos();
        esperar(">");
        if (m_pilha.empty() || m_pilha.back() != n.qualificado) ceder();
        descartar_declaracoes(m_pilha.size());
        m_pilha.pop_back();
    }

    // Resolves one reference at '&' (the five predefined entities, decimal
    // and hexadecimal character references to XML characters), appending
    // its character to `destino` when given.
    void referencia(QString* destino, bool em_atributo) {
        ++m_p;
        const char* inicio = m_p;
        while (m_p < m_fim && *m_p != ';' && m_p - inicio < 12) ++m_p;
        if (m_p >= m_fim || *m_p != ';') ceder();
        const std::string_view r(inicio, size_t(m_p - inicio));
        ++m_p;
        char32_t u = 0;
        if (r == "lt")
            u = '<';
        else if (r == "gt")
            u = '>';
        else if (r == "amp")
            u = '&';
        else if (r == "quot")
            u = '"';
        else if (r == "apos")
            u = '\'';
        else if (r.size() >= 2 && r[0] == '#') {
            const bool hex = r[1] == 'x';
            const std::string_view d = r.substr(hex ? 2 : 1);
            if (d.empty() || d.size() > 8) ceder();
            for (const char c : d) {
                int v;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                else
                    ceder();
                u = u * (hex ? 16 : 10) + char32_t(v);
                if (u > 0x10FFFF) ceder();
            }
            if (!caractere_xml(u) || (em_atributo && u < 0x20)) ceder();
        } else {
            ceder();
        }
        if (!destino) return;
        if (u >= 0x10000) {
            destino->append(QChar(char16_t(0xD800 + ((u - 0x10000) >> 10))));
            destino->append(QChar(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF))));
        } else {
            destino->append(QChar(char16_t(u)));
        }
    }

    // Character data up to the next '<' (or the end), checked and, when
    // `destino` is given, decoded and appended to it. In a cell a carriage
    // return gives way (the stream reader normalises line ends).
    void texto(QString* destino, bool em_celula) {
        while (m_p < m_fim && *m_p != '<') {
            const char* inicio = m_p;
            while (m_p < m_fim) {
                const char c = *m_p;
                if (c == '<' || c == '&' || c == '\r' || c == ']') break;
                ++m_p;
            }
            if (destino) acrescentar_utf8(*destino, inicio, m_p);
            if (m_p >= m_fim) return;
            const char c = *m_p;
            if (c == '<') return;
            if (c == '&') {
                referencia(destino, false);
            } else if (c == '\r') {
                if (em_celula) ceder();
                ++m_p;
            } else {  // ']': "]]>" may not stand in character data
                if (comeca("]]>")) ceder();
                if (destino) destino->append(QChar(u']'));
                ++m_p;
            }
        }
    }

    // UTF-8 already checked by bytes_aceitos.
    static void acrescentar_utf8(QString& destino, const char* p, const char* fim) {
        if (p == fim) return;
        const qsizetype antes = destino.size();
        destino.resize(antes + (fim - p));
        char16_t* d = reinterpret_cast<char16_t*>(destino.data()) + antes;
        char16_t* const inicio = d;
        while (p < fim) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                *d++ = c;
                ++p;
            } else if (c < 0xE0) {
                *d++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
            } else if (c < 0xF0) {
                *d++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                p += 3;
            } else {
                const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                                   (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
                *d++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
                *d++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
                p += 4;
            }
        }
        destino.resize(antes + (d - inicio));
    }

    // The value of an attribute with its references resolved, in a buffer
    // reused from attribute to attribute.
    QStringView valor(const Atributo& a) {
        m_valor.resize(0);
        const char* guardado = m_p;
        m_p = a.valor.data();
        const char* fim = m_p + a.valor.size();
        while (m_p < fim) {
            const char* inicio = m_p;
            while (m_p < fim && *m_p != '&') ++m_p;
            acrescentar_utf8(m_valor, inicio, m_p);
            if (m_p < fim) referencia(&m_valor, true);
        }
        m_p = guardado;
        return m_valor;
    }

    // Inside <sheetData>: rows only, with whitespace and comments between.
    void dados() {
        empilhar();
        for (;;) {
            pular_espacos();
            if (m_p >= m_fim || *m_p != '<') ceder();
            if (comeca("</")) {
                fim_de_elemento();  // can only be </sheetData>
                return;
            }
            if (comentario_fora_de_celula()) continue;
            const bool vazio = inicio_de_elemento();
            if (m_elemento.local != "row") ceder();
            std::string_view r;
            for (const Atributo& a : m_atributos)
                if (a.nome.qualificado == "r") r = a.valor;
            if (r.empty()) {
                m_montador.abrir_linha(QStringView());
            } else {
                Atributo a;
                a.valor = r;
                m_montador.abrir_linha(valor(a));
            }
            if (vazio) {
                m_montador.fechar_linha();
                continue;
            }
            empilhar();
            if (!linha()) return;
        }
    }

    // Inside <row>: cells only. False when the sheet was truncated.
    bool linha() {
        for (;;) {
            pular_espacos();
            if (m_p >= m_fim || *m_p != '<') ceder();
            if (comeca("</")) {
                fim_de_elemento();
                m_montador.fechar_linha();
                return true;
            }
            if (comentario_fora_de_celula()) continue;
            const bool vazio = inicio_de_elemento();
            if (m_elemento.local != "c") ceder();
            if (!celula(vazio)) return false;
        }
    }

    // One <c>, its start tag just read.
    bool celula(bool vazio) {
        AtributosCelula atributos;
        int coluna = m_montador.proxima_coluna();
        for (const Atributo& a : m_atributos) {
            // Namespace declarations are no attributes to the stream reader.
            if (a.nome.prefixo == "xmlns") continue;
            const std::string_view l = a.nome.local;
            const QStringView local = l == "t" ? QStringView(u"t") : l == "s" ? QStringView(u"s") : QStringView(u"r");
            if (l == "t" || l == "s" || l == "r") aplicar_atributo_celula(local, valor(a), atributos, coluna);
        }
        m_v.resize(0);
        bool tem_inline = false;
        if (!vazio) {
            empilhar();
            const size_t profundidade = m_pilha.size();
            for (;;) {
                pular_espacos_de_celula();
                if (m_p >= m_fim || *m_p != '<') ceder();
                if (comeca("</")) {
                    fim_de_elemento();
                    if (m_pilha.size() < profundidade) break;
                    continue;
                }
                if (comeca("<!") || comeca("<?")) ceder();
                const bool filho_vazio = inicio_de_elemento();
                const std::string_view l = m_elemento.local;
                if (l == "v" || l == "f") {
                    if (!filho_vazio) texto_puro(l == "v" ? &m_v : nullptr);
                } else if (l == "is") {
                    if (!filho_vazio) {
                        m_inline = texto_rico();
                    } else {
                        m_inline = concluir_texto_rico(QString());
                    }
                    tem_inline = true;
                } else {
                    ceder();
                }
            }
        }
        return m_montador.celula(atributos, coluna, m_v, tem_inline ? &m_inline : nullptr);
    }

    // The text of an element that holds nothing else (<v>, <f>, <t>), up to
    // and with its end tag.
    void texto_puro(QString* destino) {
        empilhar();
        texto(destino, true);
        if (!comeca("</")) ceder();
        fim_de_elemento();
    }

    // An <is> just opened: its own <t> or the <t> of its runs, without
    // phonetic guides, as ParteXml::texto_rico gathers them.
    QString texto_rico() {
        QString texto_is;
        empilhar();
        const size_t profundidade = m_pilha.size();
        size_t profundidade_rph = 0;  // inside a phonetic guide while non-zero
        for (;;) {
            const Marca marca = proxima_marca(true);
            if (marca == Marca::nada) continue;
            if (marca == Marca::fim) {
                if (profundidade_rph && m_pilha.size() < profundidade_rph) profundidade_rph = 0;
                if (m_pilha.size() < profundidade) break;
                continue;
            }
            const bool vazio = marca == Marca::inicio_vazio;
            if (profundidade_rph == 0 && m_elemento.local == "t") {
                m_pedaco.resize(0);
                if (!vazio) texto_puro(&m_pedaco);
                acrescentar_texto_rico(texto_is, m_pedaco);
            } else if (!vazio) {
                empilhar();
                if (profundidade_rph == 0 && m_elemento.local == "rPh") profundidade_rph = m_pilha.size();
            }
        }
        return concluir_texto_rico(std::move(texto_is));
    }

    const char* m_p;
    const char* const m_fim;
    MontadorAba m_montador;
    Nome m_elemento;
    std::vector<Atributo> m_atributos;
    std::vector<std::string_view> m_pilha;  // qualified names of the open elements
    std::vector<Declaracao> m_declaracoes;
    QString m_valor;
    QString m_v;
    QString m_inline;
    QString m_pedaco;
};

}  // namespace

std::optional<Aba> ler_aba_rapido(QByteArrayView xml, const ContextoAba& contexto, const QString& nome) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(xml.data());
    if (!bytes_aceitos(bytes, bytes + xml.size())) return std::nullopt;
    const qint64 celulas_antes = contexto.celulas;
    try {
        return Varredor(xml, contexto, nome).ler();
    } catch (const Ceder&) {
        // The stream reader reads the part again from its start and decides.
        contexto.celulas = celulas_antes;
        return std::nullopt;
    }
}

}  // namespace ourivel::importadores::interno
