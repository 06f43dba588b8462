#include "rurav/KvDir.h"

#include <QDir>

namespace RuRAV {

QString KvDir::GetCurrentPath()
{
    // The client starts in its working folder and never changes it, so the process's current folder is it.
    return QDir::currentPath();
}

} // namespace RuRAV
