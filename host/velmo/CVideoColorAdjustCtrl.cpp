/*
 * Builds a small floating panel with four sliders (brightness, contrast, saturation, hue), each
 * running from 0 to 100 and starting at kNeutral, with a number label beside each. A user drag
 * reaches OnSliderMoved, which refreshes the labels and emits all four values at once.
 * SetColorValue moves the sliders with their signals blocked, so values pushed in from outside
 * never echo back as a change signal.
 */
#include "velmo/CVideoColorAdjustCtrl.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace Velmo {

CVideoColorAdjustCtrl::CVideoColorAdjustCtrl(QWidget* pParent)
    : QFrame(pParent)
{
    setObjectName("CVideoColorAdjustCtrl");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet("#CVideoColorAdjustCtrl { background-color: #2b2f36; border: 1px solid #3a3f47; }"
                  "QLabel { color: #e6e9ee; }");
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(10, 8, 10, 8);
    pLayout->setHorizontalSpacing(8);

    auto* pTitle = new QLabel(tr("Video Adjust"), this);
    pTitle->setObjectName("m_labelTitle");
    auto* pClose = new QToolButton(this);
    pClose->setObjectName("m_btnClose");
    pClose->setText(QStringLiteral("\u00d7"));
    pClose->setAutoRaise(true);
    // The close button only hides the panel, so it keeps its values when it is shown again.
    connect(pClose, SIGNAL(clicked()), this, SLOT(hide()));
    pLayout->addWidget(pTitle, 0, 0, 1, 2);
    pLayout->addWidget(pClose, 0, 2, Qt::AlignRight);

    const QString listName[4] = {tr("Brightness"), tr("Contrast"), tr("Saturation"), tr("Hue")};
    const char* const listObject[4] = {"m_sliderBrightness", "m_sliderContrast", "m_sliderSaturation", "m_sliderHue"};
    // Index 0 to 3 means brightness, contrast, saturation, hue; GetColorValue, SetColorValue and
    // GetSlider all rely on this order.
    for (int i = 0; i < 4; ++i) {
        m_pSlider[i] = new QSlider(Qt::Horizontal, this);
        m_pSlider[i]->setObjectName(listObject[i]);
        // QSlider clamps values to this range, so SetColorValue(150, …) shows 100 for brightness.
        m_pSlider[i]->setRange(0, 100);
        m_pSlider[i]->setValue(kNeutral);
        m_pSlider[i]->setMinimumWidth(140);
        m_pValue[i] = new QLabel(this);
        m_pValue[i]->setMinimumWidth(24);
        pLayout->addWidget(new QLabel(listName[i], this), i + 1, 0);
        pLayout->addWidget(m_pSlider[i], i + 1, 1);
        pLayout->addWidget(m_pValue[i], i + 1, 2);
        // The slot is connected after setValue, so setting up the sliders emits nothing;
        // UpdateLabels below fills the labels once.
        connect(m_pSlider[i], SIGNAL(valueChanged(int)), this, SLOT(OnSliderMoved()));
    }
    auto* pDefault = new QPushButton(tr("Default"), this);
    pDefault->setObjectName("m_btnDefault");
    connect(pDefault, SIGNAL(clicked()), this, SLOT(OnDefault()));
    pLayout->addWidget(pDefault, 5, 1, Qt::AlignRight);
    UpdateLabels();
    adjustSize();
}

CVideoColorAdjustCtrl::~CVideoColorAdjustCtrl() = default;

void CVideoColorAdjustCtrl::SetColorValue(int nBrightness, int nContrast, int nSaturation, int nHue)
{
    const int values[4] = {nBrightness, nContrast, nSaturation, nHue};
    for (int i = 0; i < 4; ++i) {
        // Blocking valueChanged keeps OnSliderMoved from firing; the labels are refreshed once
        // after the loop instead.
        const QSignalBlocker blocker(m_pSlider[i]);
        m_pSlider[i]->setValue(values[i]);
    }
    UpdateLabels();
}

void CVideoColorAdjustCtrl::GetColorValue(int& nBrightness, int& nContrast, int& nSaturation, int& nHue) const
{
    nBrightness = m_pSlider[0]->value();
    nContrast = m_pSlider[1]->value();
    nSaturation = m_pSlider[2]->value();
    nHue = m_pSlider[3]->value();
}

QSlider* CVideoColorAdjustCtrl::GetSlider(int nIndex) const
{
    // An index outside 0 to 3 yields null.
    return nIndex >= 0 && nIndex < 4 ? m_pSlider[nIndex] : nullptr;
}

void CVideoColorAdjustCtrl::OnSliderMoved()
{
    UpdateLabels();
    int b = 0, c = 0, s = 0, h = 0;
    GetColorValue(b, c, s, h);
    // A single signal carries all four values, even when only one slider moved.
    emit SignalColorValueChange(b, c, s, h);
}

void CVideoColorAdjustCtrl::OnDefault()
{
    SetColorValue(kNeutral, kNeutral, kNeutral, kNeutral);
    // SetColorValue stays silent, so the reset is reported here explicitly, as one signal rather
    // than four.
    emit SignalColorValueChange(kNeutral, kNeutral, kNeutral, kNeutral);
}

void CVideoColorAdjustCtrl::UpdateLabels()
{
    for (int i = 0; i < 4; ++i)
        m_pValue[i]->setText(QString::number(m_pSlider[i]->value()));
}

} // namespace Velmo
