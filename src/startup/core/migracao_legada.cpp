#include "startup/core/migracao_legada.h"

#include "common/erro.h"
#include "common/sqlite.h"
#include "local/caminhos.h"
#include "local/privacidade.h"
#include "startup/core/arquivo_erro.h"
#include "startup/core/caminho_fs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace ourivel {

namespace {

const QString NOME_USUARIOS_DB = QStringLiteral("usuarios.db");

QString nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

QString juntar(const QString& pasta, const QString& nome) {
    return QDir::cleanPath(pasta + QLatin1Char('/') + nome);
}

// The file's identity for "the same file": where it really lies when it
// exists (a folder of the list may be a link to another), else its path.
QString chave_arquivo(const QString& caminho) {
    const QFileInfo info(caminho);
    const QString canonico = info.canonicalFilePath();
    return canonico.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonico;
}

bool existe_ou_link(const QString& caminho) {
    const QFileInfo info(caminho);
    return info.exists() || info.isSymLink();
}

// The last part of a stored path, whichever system wrote it: a users
// database brought from Windows holds backslashes.
QString nome_no_caminho(const QString& caminho) {
    const qsizetype barra = std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    return caminho.mid(barra + 1);
}

void criar_pastas_dados() {
    for (const QString& pasta : {pasta_dados_app(), pasta_recuperacao(), pasta_perfis()})
        if (!criar_pasta_privada(pasta) || !QFileInfo(pasta).isDir())
            throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
}

// How an offer of a finance database ended.
enum class Oferta {
    Copiado,
    MesmoArquivo,
    OrigemAusente,
    DestinoComDados,  // the destination is kept: it holds records, or it is in use
    Falhou,
};

class Migracao {
public:
    explicit Migracao(const OpcoesMigracao& opcoes) : m_opcoes(opcoes) {}

    void executar() {
        criar_pastas_dados();
        _log_migracao(QStringLiteral("Iniciando verificação/migração de dados."));
        const bool profunda = precisa_busca_profunda();
        m_pastas = pastas(profunda);
        _log_migracao(QStringLiteral("Pastas verificadas: %1 | busca profunda: %2")
                          .arg(m_pastas.size())
                          .arg(profunda ? QStringLiteral("True") : QStringLiteral("False")));
        migrar_usuarios_db();
        migrar_financeiros_por_nome();

        // Without legacy users there is nothing more to do. The run still
        // ends with its closing line: a log that stops short reads as a
        // start that broke off.
        const QString proprio = caminho_usuarios_db();
        if (QFileInfo::exists(proprio) &&
            !ler_textos_banco(proprio, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'usuarios'",
                              m_opcoes.espera_leitura_ms)
                 .isEmpty())
            migrar_financeiros_dos_usuarios();
        escrever_relatorio_caminhos();
        _log_migracao(QStringLiteral("Migração/verificação finalizada."));
    }

    bool precisa_busca_profunda() {
        const QString proprio = caminho_usuarios_db();
        const LeituraBanco usuarios = ler_usuarios_db(proprio, m_opcoes.espera_leitura_ms);
        if (!usuarios.lido()) {
            anotar_falha_leitura(proprio, usuarios.erro);
            return true;
        }
        if (usuarios.quantidade == 0) return true;
        QStringList arquivos;
        try {
            const QStringList tabelas = ler_textos_banco(proprio, "SELECT name FROM sqlite_master WHERE type = 'table'",
                                                         m_opcoes.espera_leitura_ms);
            if (tabelas.contains(QStringLiteral("acessos"))) {
                arquivos = ler_textos_banco(
                    proprio, "SELECT DISTINCT c.db_path FROM contas c JOIN acessos a ON a.conta_id = c.id",
                    m_opcoes.espera_leitura_ms);
            } else if (tabelas.contains(QStringLiteral("usuarios"))) {
                for (const QString& nome :
                     ler_textos_banco(proprio, "SELECT username FROM usuarios", m_opcoes.espera_leitura_ms))
                    arquivos << caminho_banco_usuario(nome);
            } else {
                return true;
            }
        } catch (const Erro& falha) {
            // An accounts table that cannot be read says nothing about the
            // files: look for them.
            anotar_falha_leitura(proprio, falha.mensagem());
            return true;
        }
        for (const QString& arquivo : arquivos) {
            const LeituraBanco registros = ler_registros_financeiro(arquivo, true, m_opcoes.espera_leitura_ms);
            if (!registros.lido() || registros.quantidade == 0) return true;
        }
        return false;
    }

    QStringList pastas(bool profunda) {
        const QStringList basicas = _pastas_busca_basicas();
        if (!profunda) return basicas;

        const QStringList raizes = _raizes_busca_profunda(basicas);
        std::atomic<bool> parar{false};
        ResultadoBusca resultado;
        const std::function<void()> busca = [&] {
            resultado = _buscar_dbs_recursivo(raizes, m_opcoes.limites, &parar);
        };
        if (m_opcoes.executor)
            m_opcoes.executor(busca, parar);
        else
            busca();

        for (const QString& falha : resultado.falhas) _log_migracao(QStringLiteral("Falha ao ler pasta ") + falha);
        if (resultado.falhas_omitidas > 0)
            _log_migracao(QStringLiteral("Falha ao ler mais %1 pasta(s).").arg(resultado.falhas_omitidas));
        if (resultado.interrompida) _log_migracao(QStringLiteral("Busca recursiva interrompida com \"Pular\"."));
        if (resultado.tempo_esgotado)
            _log_migracao(QStringLiteral("Busca recursiva parou no limite de %1 s.")
                              .arg(QString::number(m_opcoes.limites.tempo.count() / 1000.0)));
        _log_migracao(
            QStringLiteral("Busca recursiva encontrou %1 arquivo(s) de banco.").arg(resultado.arquivos.size()));

        QStringList todas = basicas;
        QSet<QString> vistas(basicas.begin(), basicas.end());
        for (const QString& arquivo : resultado.arquivos) {
            const QString pasta = QDir::cleanPath(QFileInfo(arquivo).absolutePath());
            if (vistas.contains(pasta)) continue;
            vistas.insert(pasta);
            todas << pasta;
        }
        return todas;
    }

    Oferta oferecer_financeiro(const QString& origem, const QString& destino) {
        const QFileInfo info_origem(origem);
        if (!info_origem.isFile()) {
            if (info_origem.isSymLink()) anotar_falha_leitura(origem, QStringLiteral("link simbólico quebrado"));
            return Oferta::OrigemAusente;
        }
        if (chave_arquivo(origem) == chave_arquivo(destino)) return Oferta::MesmoArquivo;
        const auto falhou = [&](const QString& motivo) {
            _log_migracao(QStringLiteral("Falha ao copiar banco financeiro ") + nativo(origem) +
                          QStringLiteral(" -> ") + nativo(destino) + QStringLiteral(": ") + motivo);
            return Oferta::Falhou;
        };
        const LeituraBanco atual = ler_registros_financeiro(destino, true, m_opcoes.espera_leitura_ms);
        if (!atual.vazio()) {
            // A destination in use may be another window's live file.
            if (!atual.lido()) falhou(QStringLiteral("o arquivo atual não pôde ser lido, ") + atual.erro);
            return Oferta::DestinoComDados;
        }
        const LeituraBanco registros = registros_de(origem);
        if (!registros.lido()) return falhou(registros.erro);
        try {
            substituir(origem, destino);
        } catch (const Erro& falha) {
            return falhou(falha.mensagem());
        }
        _log_migracao(QStringLiteral("Banco financeiro migrado: ") + nativo(origem) + QStringLiteral(" -> ") +
                      nativo(destino) + QStringLiteral(" | registros ") + QString::number(registros.quantidade));
        return Oferta::Copiado;
    }

private:
    // Step of the users database: only a data folder whose own database is
    // missing or holds nobody takes one from elsewhere. One with people in it
    // is never replaced, whatever an old copy left somewhere holds: that
    // would bring deleted people and old passwords back.
    void migrar_usuarios_db() {
        const QString proprio = caminho_usuarios_db();
        const LeituraBanco atual = ler_usuarios_db(proprio, m_opcoes.espera_leitura_ms);
        if (!atual.erro.isEmpty()) anotar_falha_leitura(proprio, atual.erro);
        if (!atual.vazio()) return;

        struct Candidato {
            QString caminho;
            qint64 usuarios = 0;
            QDateTime modificado;
        };
        std::optional<Candidato> melhor;
        const QString chave_propria = chave_arquivo(proprio);
        for (const QString& pasta : m_pastas) {
            const QString caminho = juntar(pasta, NOME_USUARIOS_DB);
            if (!existe_ou_link(caminho) || chave_arquivo(caminho) == chave_propria) continue;
            const LeituraBanco leitura = ler_usuarios_db(caminho, m_opcoes.espera_leitura_ms);
            if (!leitura.lido()) {
                anotar_falha_leitura(caminho, leitura.erro);
                continue;
            }
            // Nothing to gain from a database without users.
            if (leitura.quantidade == 0) continue;
            const QDateTime modificado = QFileInfo(caminho).lastModified();
            if (!melhor || leitura.quantidade > melhor->usuarios ||
                (leitura.quantidade == melhor->usuarios && modificado > melhor->modificado))
                melhor = Candidato{caminho, leitura.quantidade, modificado};
        }
        if (!melhor) return;
        try {
            substituir(melhor->caminho, proprio);
            _log_migracao(QStringLiteral("usuarios.db migrado: ") + nativo(melhor->caminho) + QStringLiteral(" -> ") +
                          nativo(proprio));
        } catch (const Erro& falha) {
            _log_migracao(QStringLiteral("Falha ao copiar usuarios.db ") + nativo(melhor->caminho) +
                          QStringLiteral(" -> ") + nativo(proprio) + QStringLiteral(": ") + falha.mensagem());
        }
    }

    void migrar_financeiros_por_nome() {
        for (const QString& pasta : m_pastas) {
            QStringList nomes;
            std::error_code erro;
            std::filesystem::directory_iterator entrada(para_caminho_fs(pasta), erro);
            for (const std::filesystem::directory_iterator fim; !erro && entrada != fim; entrada.increment(erro)) {
                const QString nome = de_caminho_fs(entrada->path().filename());
                if (nome_banco_financeiro(nome)) nomes << nome;
            }
            if (erro) {
                _log_migracao(QStringLiteral("Falha ao ler pasta ") + nativo(pasta) + QStringLiteral(": ") +
                              QString::fromLocal8Bit(erro.message()));
                continue;
            }
            // Listing order is the file system's; the same folder gives the same order on every start.
            nomes.sort();
            for (const QString& nome : nomes) oferecer_financeiro(juntar(pasta, nome), juntar(pasta_dados_app(), nome));
        }
    }

    // The finance file of every legacy user: the best copy found comes into
    // the data folder under the user's cleaned name, and the user's stored
    // path follows it there.
    void migrar_financeiros_dos_usuarios() {
        db::Conexao usuarios(caminho_usuarios_db());
        struct Novo {
            qint64 id;
            QString db_path;
        };
        std::vector<Novo> novos;
        QStringList pastas = m_pastas;
        pastas << pasta_dados_app();
        for (const db::Linha& linha : usuarios.consultar(QStringLiteral("SELECT * FROM usuarios"))) {
            const QString username = linha.texto_se_existir(QStringLiteral("username"));
            const QString guardado = linha.texto_se_existir(QStringLiteral("db_path"));
            const QString destino = caminho_banco_usuario(username);
            if (!financeiro_do_usuario(guardado, username, destino, pastas)) continue;
            if (guardado != destino) novos.push_back({linha.inteiro_se_existir(QStringLiteral("id")), destino});
        }
        if (novos.empty()) return;
        db::Transacao transacao(usuarios);
        for (const Novo& novo : novos)
            usuarios.executar(QStringLiteral("UPDATE usuarios SET db_path = ? WHERE id = ?"), {novo.db_path, novo.id});
        transacao.confirmar();
    }

    // Brings one legacy user's finance file in; false when the copy failed,
    // and the stored path must then keep leading to the data.
    bool financeiro_do_usuario(const QString& guardado, const QString& username, const QString& destino,
                               const QStringList& pastas) {
        // A destination holding records is kept whoever would win, so the
        // candidates need not even be read.
        const LeituraBanco atual = ler_registros_financeiro(destino, true, m_opcoes.espera_leitura_ms);
        if (atual.lido() && atual.quantidade > 0) return true;

        QStringList candidatos;
        if (!guardado.isEmpty()) candidatos << guardado;
        const QString nome_guardado = guardado.isEmpty() ? QFileInfo(destino).fileName() : nome_no_caminho(guardado);
        const QString nome_limpo =
            QStringLiteral("financeiro_") + limpar_nome_arquivo(username) + QStringLiteral(".db");
        for (const QString& pasta : pastas) {
            if (!nome_guardado.isEmpty()) candidatos << juntar(pasta, nome_guardado);
            candidatos << juntar(pasta, nome_limpo);
        }
        candidatos << destino;

        std::optional<QString> vencedor;
        qint64 mais_registros = -1;
        bool algum_ilegivel = false;
        QSet<QString> vistos;
        for (const QString& candidato : candidatos) {
            if (!existe_ou_link(candidato)) continue;
            const QString chave = chave_arquivo(candidato);
            if (vistos.contains(chave)) continue;
            vistos.insert(chave);
            const LeituraBanco leitura = registros_de(candidato);
            if (!leitura.lido()) {
                anotar_falha_leitura(candidato, leitura.erro);
                algum_ilegivel = algum_ilegivel || leitura.estado != LeituraBanco::Estado::Ausente;
                continue;
            }
            if (leitura.quantidade > mais_registros) {
                vencedor = candidato;
                mais_registros = leitura.quantidade;
            }
        }
        // Nothing to bring anywhere: the new path is as good as the old one.
        // A file that exists but could not be read may hold the data, and
        // the old path is then the only way back to it.
        if (!vencedor) return !algum_ilegivel;
        return oferecer_financeiro(*vencedor, destino) != Oferta::Falhou;
    }

    // Replaces `destino` in the data folder by a copy of `origem`, backing
    // the current file up first: nothing is replaced without its backup.
    // (A current file with an interrupted write in its journal never gets
    // here: it cannot be read, so it is never taken for empty.) Throws Erro.
    void substituir(const QString& origem, const QString& destino) {
        if (QFileInfo::exists(destino) && _fazer_backup(destino).isEmpty())
            throw Erro(QStringLiteral("sem backup do arquivo atual, nada foi substituído"));
        copiar_banco(origem, destino, m_opcoes.espera_leitura_ms);
        m_registros.remove(chave_arquivo(destino));
    }

    // The full record count of a candidate, read once per start.
    LeituraBanco registros_de(const QString& caminho) {
        const QString chave = chave_arquivo(caminho);
        const auto lida = m_registros.constFind(chave);
        if (lida != m_registros.constEnd()) return *lida;
        const LeituraBanco leitura = ler_registros_financeiro(caminho, false, m_opcoes.espera_leitura_ms);
        m_registros.insert(chave, leitura);
        return leitura;
    }

    void anotar_falha_leitura(const QString& caminho, const QString& erro) {
        if (erro.isEmpty() || m_falhas_anotadas.contains(caminho)) return;
        m_falhas_anotadas.insert(caminho);
        _log_migracao(QStringLiteral("Falha ao ler banco ") + nativo(caminho) + QStringLiteral(": ") + erro);
    }

    const OpcoesMigracao& m_opcoes;
    QStringList m_pastas;
    QHash<QString, LeituraBanco> m_registros;
    QSet<QString> m_falhas_anotadas;
};

}  // namespace

bool _precisa_busca_profunda(int espera_leitura_ms) {
    OpcoesMigracao opcoes;
    opcoes.espera_leitura_ms = espera_leitura_ms;
    return Migracao(opcoes).precisa_busca_profunda();
}

QStringList _pastas_busca_legado(bool profundidade, const OpcoesMigracao& opcoes) {
    return Migracao(opcoes).pastas(profundidade);
}

bool _copiar_banco_financeiro_melhor(const QString& origem, const QString& destino, int espera_leitura_ms) {
    OpcoesMigracao opcoes;
    opcoes.espera_leitura_ms = espera_leitura_ms;
    const Oferta oferta = Migracao(opcoes).oferecer_financeiro(origem, destino);
    return oferta == Oferta::Copiado || oferta == Oferta::MesmoArquivo;
}

void preparar_dados_locais(const OpcoesMigracao& opcoes) {
    try {
        Migracao(opcoes).executar();
    } catch (...) {
        _log_migracao(QStringLiteral("Erro geral na migração: ") + mensagem_da_excecao(std::current_exception()));
    }
}

}  // namespace ourivel
