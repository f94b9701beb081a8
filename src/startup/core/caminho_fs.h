#pragma once

#include <QString>

#include <filesystem>

// Paths between Qt and std::filesystem, whose directory walk and rename serve
// the legacy search and copies: the walk tells links from folders without a
// second look at each entry, and the rename replaces an existing file, which
// QFile::rename refuses to do.
namespace ourivel {

std::filesystem::path para_caminho_fs(const QString& caminho);
QString de_caminho_fs(const std::filesystem::path& caminho);

// Renames `origem` over `destino`, replacing it in one step. Empty on
// success, else the system's reason.
QString renomear_sobre(const QString& origem, const QString& destino);

}  // namespace ourivel
