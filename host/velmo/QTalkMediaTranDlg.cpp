/*
 * An OK/Cancel dialog with three combo boxes for talk audio: sample rate, sample bits and audio
 * format. Each item carries its enum value as item data. SetMediaInfo selects the given values and
 * can lock the boxes against editing. GetMediaInfo reads the selected data back as enums, so a
 * value the dialog was given comes back unchanged unless the user picks another.
 */
#include "velmo/QTalkMediaTranDlg.h"

#include <QComboBox>
#include <QFormLayout>

namespace Velmo {

namespace {

// The item is found by its data, not its text. A value with no matching item is appended with
// strText as its label and then selected, so the dialog can still show and return values outside
// the built-in choices.
void Choose(QComboBox* pCombo, int nValue, const QString& strText)
{
    int nIndex = pCombo->findData(nValue);
    if (nIndex < 0) {
        pCombo->addItem(strText, nValue);
        nIndex = pCombo->count() - 1;
    }
    pCombo->setCurrentIndex(nIndex);
}

} // namespace

QTalkMediaTranDlg::QTalkMediaTranDlg(QWidget* pParent)
    : RuRAV::KvDialog(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pParent)
    , m_pComboRate(new QComboBox())
    , m_pComboBits(new QComboBox())
    , m_pComboType(new QComboBox())
{
    setObjectName(QStringLiteral("QTalkMediaTranDlg"));
    SetTitle(tr("Talk Parameter"));
    m_pComboRate->setObjectName(QStringLiteral("m_comboSampleRate"));
    m_pComboBits->setObjectName(QStringLiteral("m_comboSampleBits"));
    m_pComboType->setObjectName(QStringLiteral("m_comboAudioFormat"));
    m_pComboRate->addItem(QStringLiteral("8000"), Lvw::Talk_Sample_Rate_8000);
    m_pComboRate->addItem(QStringLiteral("16000"), Lvw::Talk_Sample_Rate_16000);
    m_pComboBits->addItem(QStringLiteral("8"), Lvw::Talk_Bits_8);
    m_pComboBits->addItem(QStringLiteral("16"), Lvw::Talk_Bits_16);
    m_pComboType->addItem(QStringLiteral("PCM"), Lvw::Audio_Type_PCM);
    m_pComboType->addItem(QStringLiteral("G711a"), Lvw::Audio_Type_G711A);
    m_pComboType->addItem(QStringLiteral("G711u"), Lvw::Audio_Type_G711U);
    auto* pLayout = new QFormLayout(GetCentralWidget());
    pLayout->addRow(tr("Sampling Frequency"), m_pComboRate);
    pLayout->addRow(tr("Sampling Bits"), m_pComboBits);
    pLayout->addRow(tr("Audio Format"), m_pComboType);
}

QTalkMediaTranDlg::~QTalkMediaTranDlg() = default;

void QTalkMediaTranDlg::SetMediaInfo(Lvw::Talk_Sample_Rate_e eRate, Lvw::Talk_Bits_e eBits, Lvw::Audio_Type_e eType,
                                     bool bLocked)
{
    // For a value missing from the list, the fallback label is simply the enum's number.
    Choose(m_pComboRate, eRate, QString::number(eRate));
    Choose(m_pComboBits, eBits, QString::number(eBits));
    Choose(m_pComboType, eType, QString::number(eType));
    // Locking disables all three boxes but keeps the chosen values visible, and GetMediaInfo still
    // returns them.
    for (QComboBox* pCombo : {m_pComboRate, m_pComboBits, m_pComboType})
        pCombo->setEnabled(!bLocked);
}

void QTalkMediaTranDlg::GetMediaInfo(Lvw::Talk_Sample_Rate_e& eRate, Lvw::Talk_Bits_e& eBits,
                                     Lvw::Audio_Type_e& eType) const
{
    // Each combo always holds items, so currentData is the enum value of the shown item.
    eRate = static_cast<Lvw::Talk_Sample_Rate_e>(m_pComboRate->currentData().toInt());
    eBits = static_cast<Lvw::Talk_Bits_e>(m_pComboBits->currentData().toInt());
    eType = static_cast<Lvw::Audio_Type_e>(m_pComboType->currentData().toInt());
}

} // namespace Velmo
