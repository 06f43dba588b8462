#pragma once
#include "rurav/KvDialog.h"
#include "vocel/TalkTypes.h"

class QComboBox;

namespace Velmo {

// The talk parameter prompt: the operator picks the sample rate, the bits per sample and the audio
// format a talk asks the device for. Run modally; exec() gives 1 when the operator accepts. GUI thread.
class QTalkMediaTranDlg : public RuRAV::KvDialog
{
    Q_OBJECT
public:
    explicit QTalkMediaTranDlg(QWidget* pParent = nullptr);
    ~QTalkMediaTranDlg() override;

    // Fills the choices; a value the lists do not hold is added to them. bLocked shows them read-only.
    void SetMediaInfo(Lvw::Talk_Sample_Rate_e eRate, Lvw::Talk_Bits_e eBits, Lvw::Audio_Type_e eType, bool bLocked);
    void GetMediaInfo(Lvw::Talk_Sample_Rate_e& eRate, Lvw::Talk_Bits_e& eBits, Lvw::Audio_Type_e& eType) const;

private:
    QComboBox* m_pComboRate;
    QComboBox* m_pComboBits;
    QComboBox* m_pComboType;
};

} // namespace Velmo
