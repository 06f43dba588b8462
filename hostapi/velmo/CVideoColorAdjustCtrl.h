#pragma once
#include <QFrame>

class QLabel;
class QSlider;

namespace Velmo {

// The client's colour adjustment panel of a video cell: brightness, contrast, saturation and hue, each 0 to
// 100 with 50 leaving the picture as it is, a "Default" button that puts all four back to 50 and a close
// button. Moving a slider emits SignalColorValueChange with all four values; SetColorValue does not.
// GUI thread only.
class CVideoColorAdjustCtrl : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kNeutral = 50;

    explicit CVideoColorAdjustCtrl(QWidget* pParent = nullptr);
    ~CVideoColorAdjustCtrl() override;

    void SetColorValue(int nBrightness, int nContrast, int nSaturation, int nHue);
    void GetColorValue(int& nBrightness, int& nContrast, int& nSaturation, int& nHue) const;
    // The slider of one value (0 brightness, 1 contrast, 2 saturation, 3 hue), for tests.
    QSlider* GetSlider(int nIndex) const;

signals:
    void SignalColorValueChange(int nBrightness, int nContrast, int nSaturation, int nHue);

private slots:
    void OnSliderMoved();
    void OnDefault();

private:
    void UpdateLabels();

    QSlider* m_pSlider[4] = {};
    QLabel* m_pValue[4] = {};
};

} // namespace Velmo
