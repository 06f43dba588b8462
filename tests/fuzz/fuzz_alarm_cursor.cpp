// Any alarm cursor file: it loads or is set aside, never crashes; a loaded cursor resumes only from a message
// id that is not negative, and a cursor saved afterwards loads back as it was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>

#include "CFuzzWorkFolder.h"

#include "ui/CAlarmCursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const CFuzzWorkFolder s_folder;
    const QString strPath = s_folder.Write("PyrandelAlarmCursor.json", pData, nSize);

    const PyrandelUI::CAlarmCursor cursorFile(strPath);
    PyrandelUI::CAlarmCursor::Cursor_t kept;
    if (cursorFile.Load(kept)) {
        if (PyrandelUI::CAlarmCursor::ResumeFrom(kept, kept.strPlatform, kept.strUser, kept.nSavedAt) < -1)
            std::abort();
        if (!cursorFile.Save(kept))
            std::abort();
        PyrandelUI::CAlarmCursor::Cursor_t again;
        if (!cursorFile.Load(again) || again.strPlatform != kept.strPlatform || again.strUser != kept.strUser
            || again.nMsgId != kept.nMsgId || again.nSavedAt != kept.nSavedAt)
            std::abort();
    } else if (QFile::exists(strPath) && nSize > 0) {
        std::abort(); // a file that cannot be used does not stay in the cursor's place
    }
    s_folder.Clear();
    return 0;
}
