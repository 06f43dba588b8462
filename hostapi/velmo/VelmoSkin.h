#pragma once
#include <QString>

namespace Velmo {

// Path of a file of the current skin: <skin root>/<folder>/<file>. An empty file gives the folder's path
// with a trailing '/', to which callers append a file name. The skin root is, in order: the root set with
// SetSkinRoot, the PYRANDEL_SKIN_DIR environment variable, "skin" beside the running program, "skin" in the
// working folder, and last the skin the host library was built with; the first that exists wins.
QString GetSkinPath(const QString& strFolder, const QString& strFile);
void SetSkinRoot(const QString& strRoot);
QString GetSkinRoot();

// Reads a style sheet file (UTF-8); false, with the text left untouched, when it cannot be read. Relative
// url(...) references in the sheet are resolved against the sheet's own folder, so a skin can name its
// images next to it wherever it is installed.
bool loadStyleSheet(const QString& strPath, QString& strText);

} // namespace Velmo
