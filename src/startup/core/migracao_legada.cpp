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
#include <optional>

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
        if (migrar_usuarios_db()) ler_usuarios_proprios();
        migrar_financeiros_por_nome();
        // Without legacy users there is nothing more to do. The run still
        // ends with its closing line: a log that stops short reads as a
        // start that broke off.
        if (m_proprios.leitura.lido() && m_proprios.tabelas.contains(QStringLiteral("usuarios")))
            migrar_financeiros_dos_usuarios();
        else if (!m_proprios.leitura.erro.isEmpty() && m_proprios.leitura.estado != LeituraBanco::Estado::Ausente)
            throw Erro(m_proprios.leitura.erro);
        escrever_relatorio_caminhos();
        _log_migracao(QStringLiteral("Migração/verificação finalizada."));
    }

    bool precisa_busca_profunda() {
        ler_usuarios_proprios();
        const LeituraBanco& usuarios = m_proprios.leitura;
        if (!usuarios.lido()) {
            anotar_falha_leitura(caminho_usuarios_db(), usuarios.erro);
            return true;
        }
        if (usuarios.quantidade == 0) return true;
        if (!m_proprios.falha_arquivos.isEmpty()) {
            // An accounts table that cannot be read says nothing about the
            // files: look for them.
            anotar_falha_leitura(caminho_usuarios_db(), m_proprios.falha_arquivos);
            return true;
        }
        if (!m_proprios.tabelas.contains(QStringLiteral("acessos")) &&
            !m_proprios.tabelas.contains(QStringLiteral("usuarios")))
            return true;
        for (const QString& arquivo : std::as_const(m_proprios.arquivos)) {
            const LeituraBanco& registros = existencia_de(arquivo);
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
        const LeituraBanco atual = existencia_de(destino);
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
    // True when the data folder's database was replaced.
    bool migrar_usuarios_db() {
        const QString proprio = caminho_usuarios_db();
        const LeituraBanco& atual = m_proprios.leitura;
        if (!atual.erro.isEmpty()) anotar_falha_leitura(proprio, atual.erro);
        if (!atual.vazio()) return false;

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
        if (!melhor) return false;
        try {
            substituir(melhor->caminho, proprio);
        } catch (const Erro& falha) {
            _log_migracao(QStringLiteral("Falha ao copiar usuarios.db ") + nativo(melhor->caminho) +
                          QStringLiteral(" -> ") + nativo(proprio) + QStringLiteral(": ") + falha.mensagem());
            return false;
        }
        _log_migracao(QStringLiteral("usuarios.db migrado: ") + nativo(melhor->caminho) + QStringLiteral(" -> ") +
                      nativo(proprio));
        return true;
    }

    void migrar_financeiros_por_nome() {
        for (const QString& pasta : m_pastas) {
            QStringList nomes;
            const QString falha = listar_pasta(pasta, [&nomes](const EntradaPasta& entrada) {
                // Links are taken too: what a quick folder holds is offered whatever it is.
                if (entrada.tipo != EntradaPasta::Tipo::Arquivo && entrada.tipo != EntradaPasta::Tipo::Link) return;
                if (!termina_em_db(entrada.nome)) return;
                const QString nome = de_nome_fs(entrada.nome);
                if (nome_banco_financeiro(nome)) nomes << nome;
            });
            if (!falha.isEmpty()) {
                _log_migracao(QStringLiteral("Falha ao ler pasta ") + nativo(pasta) + QStringLiteral(": ") + falha);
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
        std::vector<QStringList> linhas;
        {
            // Read first without a writer's connection: an installation whose
            // paths are all in place (every start but the first) writes nothing.
            LeitorLegado leitor(caminho_usuarios_db(), m_opcoes.espera_leitura_ms);
            linhas = leitor.linhas("SELECT id, username, db_path FROM usuarios", 3);
        }
        struct Novo {
            qint64 id;
            QString db_path;
        };
        std::vector<Novo> novos;
        QStringList pastas = m_pastas;
        pastas << pasta_dados_app();
        for (const QStringList& linha : linhas) {
            const QString& username = linha[1];
            const QString& guardado = linha[2];
            const QString destino = caminho_banco_usuario(username);
            if (!financeiro_do_usuario(guardado, username, destino, pastas)) continue;
            if (guardado != destino) novos.push_back({linha[0].toLongLong(), destino});
        }
        if (novos.empty()) return;
        db::Conexao usuarios(caminho_usuarios_db());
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
        const LeituraBanco& atual = existencia_de(destino);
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
        m_existencia.remove(chave_arquivo(destino));
    }

    // The record count of a file, and whether it has records at all (each
    // table only asked for one row), read once per start: the same files are
    // looked at by several steps.
    LeituraBanco registros_de(const QString& caminho) { return lido_uma_vez(m_registros, caminho, false); }
    LeituraBanco existencia_de(const QString& caminho) { return lido_uma_vez(m_existencia, caminho, true); }

    LeituraBanco lido_uma_vez(QHash<QString, LeituraBanco>& lidos, const QString& caminho, bool so_existencia) {
        const QString chave = chave_arquivo(caminho);
        const auto lida = lidos.constFind(chave);
        if (lida != lidos.constEnd()) return *lida;
        const LeituraBanco leitura = ler_registros_financeiro(caminho, so_existencia, m_opcoes.espera_leitura_ms);
        lidos.insert(chave, leitura);
        return leitura;
    }

    // The data folder's users database in one read: its users, its tables,
    // and the finance files its accounts (or, with only legacy users, its
    // users) use.
    void ler_usuarios_proprios() {
        m_proprios = {};
        m_proprios.leitura =
            ler_banco_legado(caminho_usuarios_db(), m_opcoes.espera_leitura_ms, [this](LeitorLegado& l) {
                m_proprios.tabelas = l.tabelas();
                const qint64 usuarios = contar_usuarios(l);
                try {
                    if (l.tem_tabela("acessos")) {
                        for (const QStringList& linha :
                             l.linhas("SELECT DISTINCT c.db_path FROM contas c JOIN acessos a ON a.conta_id = c.id"))
                            m_proprios.arquivos << linha[0];
                    } else if (l.tem_tabela("usuarios")) {
                        for (const QStringList& linha : l.linhas("SELECT username FROM usuarios"))
                            m_proprios.arquivos << caminho_banco_usuario(linha[0]);
                    }
                } catch (const FalhaLeituraLegado& falha) {
                    m_proprios.falha_arquivos = falha.mensagem();
                }
                return usuarios;
            });
    }

    struct UsuariosProprios {
        LeituraBanco leitura;  // the users count
        QStringList tabelas;
        QStringList arquivos;
        QString falha_arquivos;  // why the accounts' files could not be read
    };

    void anotar_falha_leitura(const QString& caminho, const QString& erro) {
        if (erro.isEmpty() || m_falhas_anotadas.contains(caminho)) return;
        m_falhas_anotadas.insert(caminho);
        _log_migracao(QStringLiteral("Falha ao ler banco ") + nativo(caminho) + QStringLiteral(": ") + erro);
    }

    const OpcoesMigracao& m_opcoes;
    QStringList m_pastas;
    UsuariosProprios m_proprios;
    QHash<QString, LeituraBanco> m_registros;
    QHash<QString, LeituraBanco> m_existencia;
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
