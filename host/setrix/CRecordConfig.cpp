/*
 * Builds the record settings from [Record] on each call through the shared reader; each value
 * falls back independently to RecordSettingInfo's default.
 */
#include "setrix/CRecordConfig.h"

namespace Setrix {

namespace {
const char* const kSection = "Record";
} // namespace

CRecordConfig::CRecordConfig(std::shared_ptr<const CLocalcfgReader> pReader)
    : m_pReader(std::move(pReader))
{
}

int CRecordConfig::GetRecordSettingInfo(RecordSettingInfo& info)
{
    const std::shared_ptr<const Common::CIniFile> pIni = m_pReader->Read();
    const Common::CIniFile& ini = *pIni;
    const RecordSettingInfo defaults;
    info.strRecordPath = CLocalcfgReader::TextValue(ini, kSection, "path", defaults.strRecordPath);
    // The upper bound is 24 × 60 = 1440 minutes, at most one day per file; 0 is accepted.
    info.nRecordFileMinutes = CLocalcfgReader::IntValue(ini, kSection, "fileMinutes", defaults.nRecordFileMinutes, 0,
                                                        24 * 60);
    info.nNameRule = CLocalcfgReader::IntValue(ini, kSection, "nameRule", defaults.nNameRule, 0, 3);
    return 0;
}

} // namespace Setrix
