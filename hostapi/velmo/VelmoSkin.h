#pragma once
#include <QString>

namespace Velmo {

// Path of a file of the current skin: <skin root>/<folder>/<file>. An empty file gives the folder's path
// with a trailing '/', to which callers append a file name. The skin root is, in order: the
// PYRANDEL_SKIN_DIR environment variable, "skin" beside the running program, "skin" in the working folder.
QString GetSkinPath(const QString& strFolder, const QString& strFile);
void SetSkinRoot(const QString& strRoot);
QString GetSkinRoot();

// Reads a style sheet file (UTF-8); false, with the text left untouched, when it cannot be read.
bool loadStyleSheet(const QString& strPath, QString& strText);

} // namespace Velmo
