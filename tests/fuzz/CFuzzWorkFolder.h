#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A working folder of the fuzz targets that read files: each input is written as the file under test, and the
// folder is emptied after it (the bad copies a reader set aside included), so inputs do not meet.
class CFuzzWorkFolder
{
public:
    // strName in the folder holding the input; aborts when it cannot be written (the run would prove nothing).
    QString Write(const QString& strName, const uint8_t* pData, size_t nSize) const
    {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(pData), static_cast<qint64>(nSize))
                   != static_cast<qint64>(nSize))
            std::abort();
        return strPath;
    }
    void Clear() const
    {
        for (const QString& strName : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(strName));
    }

private:
    // In memory where the system has it: the writers sync their files, which a disk makes slow for a fuzzer.
    static QString Template()
    {
        return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pyrandel-fuzz-XXXXXX")
                                                         : QDir::tempPath() + QStringLiteral("/pyrandel-fuzz-XXXXXX");
    }

    QTemporaryDir m_dir{Template()};
};
