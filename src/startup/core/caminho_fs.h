#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>

// Paths and folder listings for the legacy search and copies, which look at
// many thousands of entries of a home folder: listings hand out each name in
// the system's own form, without a link being followed and without a
// conversion, so that nearly every entry costs nothing more than being read.
namespace ourivel {

std::filesystem::path para_caminho_fs(const QString& caminho);
QString de_caminho_fs(const std::filesystem::path& caminho);

using NomeFs = std::basic_string_view<std::filesystem::path::value_type>;
QString de_nome_fs(NomeFs nome);

// Renames `origem` over `destino`, replacing it in one step (QFile::rename
// refuses to). Empty on success, else the system's reason.
QString renomear_sobre(const QString& origem, const QString& destino);

struct EntradaPasta {
    enum class Tipo { Pasta, Arquivo, Link, Outro };
    NomeFs nome;  // valid only during the call
    Tipo tipo;
};

// Calls `visitar` for each entry of `pasta` ("." and ".." left out), with the
// entry's own type: a link is a Link, whatever it points to. Returns empty
// when the whole folder was read, else the system's reason (the entries read
// before the failure have been visited).
QString listar_pasta(const QString& pasta, const std::function<void(const EntradaPasta&)>& visitar);

// True when the name ends in ".db", in any case.
bool termina_em_db(NomeFs nome);

}  // namespace ourivel
