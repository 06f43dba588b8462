#pragma once
#include <QFile>
#include <QString>

#include "kvl/DPrintLog.h"

namespace PyrandelTest {

// Everything the log facility wrote to its file since the reader was made.
class CLogReader
{
public:
    CLogReader()
        : m_nStart(QFile(Path()).size())
    {
    }
    QString Text() const
    {
        QFile file(Path());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        file.seek(m_nStart);
        return QString::fromUtf8(file.readAll());
    }

private:
    static QString Path() { return QString::fromStdString(kvl::DPrintLog::instance()->GetLogFile()); }
    qint64 m_nStart;
};

} // namespace PyrandelTest
