#include "common/CIniFileCache.h"

#include <map>
#include <mutex>

#include "common/CWorkFolderFile.h"

namespace Common {

namespace {

struct Slot_t
{
    WorkFileStamp_t stamp;
    bool bSettled = false;
    bool bRead = false;
    std::shared_ptr<const CIniFile> pIni;
};

std::mutex& TableMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// Paths of the few settings files a process reads; entries are never dropped.
std::map<QString, Slot_t>& Table()
{
    static std::map<QString, Slot_t> s_table;
    return s_table;
}

void ReadInto(const CWorkFolderFile& file, Slot_t& slot)
{
    const WorkFileStamp_t before = file.Stamp();
    QByteArray bytes;
    const CWorkFolderFile::Read_e eRead = file.ReadOrSetAside(bytes);
    bool bSetAside = eRead == CWorkFolderFile::Read_TooBig;
    auto pIni = std::make_shared<CIniFile>();
    slot.bRead = false;
    if (eRead == CWorkFolderFile::Read_Ok) {
        if (CWorkFolderFile::IsText(bytes)) {
            pIni->LoadText(bytes.toStdString());
            slot.bRead = true;
        } else {
            file.SetAside(QStringLiteral("is not an INI file (it holds binary data)"));
            bSetAside = true;
        }
    }
    slot.pIni = std::move(pIni);
    const WorkFileStamp_t after = file.Stamp();
    slot.stamp = after;
    // A file that changed while it was read is read again next time; one set aside is now absent (or stays,
    // when it could not be renamed) and is not read again until it changes.
    slot.bSettled = (bSetAside || before == after) && CWorkFolderFile::IsSettled(after);
}

} // namespace

std::shared_ptr<const CIniFile> CIniFileCache::Get(const QString& strPath, bool* pbRead)
{
    const CWorkFolderFile file(strPath, kMaxFileBytes);
    std::lock_guard<std::mutex> lock(TableMutex());
    Slot_t& slot = Table()[strPath];
    if (!slot.pIni || !slot.bSettled || file.Stamp() != slot.stamp)
        ReadInto(file, slot);
    if (pbRead != nullptr)
        *pbRead = slot.bRead;
    return slot.pIni;
}

} // namespace Common
